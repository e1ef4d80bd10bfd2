/*
 * Decides whether a discharge note can be submitted and generates its text from the chosen reason
 * and its fields. DischargeSubmitAllowed answers silently, while DischargeText applies the same
 * field tests but warns and returns nothing when one fails. For the reason "other" the generated
 * text is only a beginning, and OtherNoteSubmittable compares it with what the editor holds.
 */
#include "dischargenote.h"

#include "messagebox.h"

namespace {

void Warn(const QString& text, const QString& caption) {
    TopMessageBox(text, caption, MsgBox::IconWarning | MsgBox::Ok);
}

bool Blank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

bool DischargeSubmitAllowed(const TDischargeInput& in) {
    switch (in.Reason) {
    case TDischargeReason::Moved:
        return !Blank(in.Destination);
    case TDischargeReason::Violated:
        return true;
    case TDischargeReason::DischargedBy:
        // Joining the lines without a separator makes several blank lines count as one blank
        // reason. DischargeText repeats this test, and the two must stay alike, or a note could be
        // allowed whose text is then refused.
        return !Blank(in.DischargedBy) && !Blank(in.ReasonLines.join(QString()));
    case TDischargeReason::Other:
    case TDischargeReason::None:
        // "Other" is never allowed from the input alone, because the input holds no field for its
        // reason.
        break;
    }
    return false;
}

std::optional<QString> DischargeText(const TDischargeInput& in) {
    using namespace DischargeNoteText;
    switch (in.Reason) {
    case TDischargeReason::Moved:
        if (Blank(in.Destination)) {
            Warn(NoDestination, NoDestinationCaption);
            return std::nullopt;
        }
        return QStringLiteral("Patient has moved from the ") + in.ClinicName +
               QStringLiteral(" service area and will be transferring anticoagulation management "
                              "to ") +
               in.Destination;
    case TDischargeReason::Violated:
        return QStringLiteral(
            "Patient has not maintained conditions of Anticoagulation Treatment Agreement.  "
            "He/she has been notified that they have been discharged from this clinic, and will "
            "no longer receive warfarin from this facility.");
    case TDischargeReason::DischargedBy: {
        if (Blank(in.DischargedBy) || Blank(in.ReasonLines.join(QString()))) {
            Warn(NoDischarger, NoDischargerCaption);
            return std::nullopt;
        }
        QString reason;
        // The break comes before each line, so the reason starts below the sentence: the lines "a"
        // and "b" give "\r\na\r\nb", and the final break is added after the loop.
        for (const QString& line : in.ReasonLines)
            reason += QStringLiteral("\r\n") + line;
        return QStringLiteral("Anticoagulation discontinued on ") + in.DateText +
               QStringLiteral(" by ") + in.DischargedBy +
               QStringLiteral(" for the following reason: ") + reason + QStringLiteral("\r\n");
    }
    case TDischargeReason::Other:
        // Unlike the other warnings this one does not end in nullopt; the unfinished text is
        // returned for the user to complete.
        Warn(OtherReason, OtherReasonCaption);
        return QStringLiteral(
            "Patient discharged from Anticoagulation Clinic for the following reason(s): \r\n");
    case TDischargeReason::None:
        break;
    }
    // Reached when no reason is set, since the other cases return inside the switch.
    Warn(NoReason, NoReasonCaption);
    return std::nullopt;
}

bool OtherNoteSubmittable(const QString& editorText, const QString& dischargeText) {
    const QString text = editorText.trimmed();
    // Both sides are trimmed because the generated text ends with a blank and a line break. Adding
    // only blanks or empty lines at either end therefore does not count as an edit.
    return !text.isEmpty() && text != dischargeText.trimmed();
}

namespace DischargeNoteText {

QString GroupCaption(const QString& clinicName) {
    return QStringLiteral("D/C from ") + clinicName +
           QStringLiteral(" Anticoagulation Clinic note");
}

} // namespace DischargeNoteText
