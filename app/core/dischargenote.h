#pragma once
// The discharge note's reasons and the text "&View/Edit" writes for each: moved away (with the
// destination), the treatment agreement violated, discontinued by someone on a date for a
// reason, or another reason the user writes. Plain functions; refusals are warned through
// TopMessageBox.

#include <QString>
#include <QStringList>
#include <optional>

enum class TDischargeReason { None, Moved, Violated, DischargedBy, Other };

struct TDischargeInput {
    TDischargeReason Reason = TDischargeReason::None;
    QString ClinicName;
    QString Destination;     // "transferring management to:"
    QString DischargedBy;    // "D/C'd by"
    QString DateText;        // "on", a short date
    QStringList ReasonLines; // "for (specify):"
};

// What the reasons allow before any text is generated: a destination for "moved", the
// discharger and a reason for "D/C'd by", always for the violation; "other" is allowed once its
// text was generated.
bool DischargeSubmitAllowed(const TDischargeInput& input);

// `DischargeText` for the ticked reason; nullopt after the warning when a field it needs is
// blank or no reason is ticked. "Other" also warns that the reason is still to be written.
std::optional<QString> DischargeText(const TDischargeInput& input);

// With "other", an edited note may be submitted once it says something beyond the generated
// text (both without surrounding blanks).
bool OtherNoteSubmittable(const QString& editorText, const QString& dischargeText);

namespace DischargeNoteText {
inline const QString Caption = QStringLiteral("Anticoag Discharge Note:");
QString GroupCaption(const QString& clinicName);
inline const QString Heading =
    QStringLiteral("Select the appropriate checkbox for this D/C note. (Must select one)");
inline const QString Moved =
    QStringLiteral("Pt moved from service area; transferring management to:");
inline const QString Violated = QStringLiteral("Pt violated Anticoagulation Treatment Agreement");
inline const QString DischargedBy = QStringLiteral("D/C'd by");
inline const QString Other = QStringLiteral("other (Click View/Edit to specify)");
inline const QString ForSpecify = QStringLiteral("for (specify)");
inline const QString NoDestination =
    QStringLiteral("Please indicate where anticoagulation management will be transferred to.");
inline const QString NoDestinationCaption = QStringLiteral("Destination Needed");
inline const QString NoDischarger = QStringLiteral("Please add required information");
inline const QString NoDischargerCaption = QStringLiteral("Required Information Needed");
inline const QString OtherReason = QStringLiteral("Please add discharge reason to note.");
inline const QString OtherReasonCaption = QStringLiteral("Discharge Reason Needed");
inline const QString NoReason = QStringLiteral("Must check one of the options.");
inline const QString NoReasonCaption = QStringLiteral("Information Required");
} // namespace DischargeNoteText
