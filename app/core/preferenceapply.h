#pragma once
// The "&Apply" command of the Pt Preferences page as far as it is not about widgets: the record
// values the page's boxes stand for and the texts of the top panel's labels that follow from
// them (answering machine, signed agreement, complexity, the people who may take a message).
// Plain values; the page gathers TPreferenceInput from its controls and shows the result.

#include <QString>
#include <QStringList>
#include <optional>

struct TPreferenceInput {
    bool MorningMeds = false;    // "Takes meds in A.M."
    bool MessageMachine = false; // permission to leave a message on the machine
    bool Standard = false, Complex = false;
    bool Discharged = false; // "d/c from clinic"
    bool SignedAgreement = false;
    bool MessagePeopleTicked = false;
    QStringList MessagePeople; // the memo's lines
};

struct TPreferenceResult {
    int MorningMeds = 0;
    int MessagePermission = 1;
    std::optional<int> Complexity; // nullopt: neither choice (the label stays as it is)
    QString SignedAgreement;       // "Y" or "N"
    QString MessageMachineLabel;   // lblMSG
    QString SignedAgreementLabel;  // lblSign
    std::optional<bool> ComplexLabelShown;
    // The people: the label text when permission is given and someone is named.
    bool PeopleLabelShown = false;
    QString PeopleLabel;        // lblPMsg, "&" doubled
    bool UntickPeople = false;  // ticked without a line: the box is unticked
    bool PeopleWarning = false; // the first line is empty: "Identify Person(s)"
    bool ClearPeopleChanged = false;
};

TPreferenceResult ApplyPreferences(const TPreferenceInput& input);

// "OK to leave anticoag message with " + the lines joined as a sentence.
QString MessagePeopleLabel(const QStringList& lines);

// The treatment fields that may not be left empty: the start date for every patient, the
// orientation date and the duration for a new one.
enum class TTreatmentField { StartDate, OrientationDate, Duration };
struct TFieldWarning {
    QString Text, Caption;
};
std::optional<TFieldWarning> LeaveFieldWarning(TTreatmentField field, const QString& text,
                                               bool newPatient);

// A key in the duration while it holds this many characters or more warns and cuts the text.
inline constexpr int DurationWarnLength = 29;
inline constexpr int DurationCutLength = 30;

namespace PreferenceText {
inline const QString MachineAllowed =
    QStringLiteral("OK to leave anticoag information on answering machine. ");
inline const QString MachineRefused =
    QStringLiteral("Pt has not given permission to leave anticoag messages on answering machine. ");
inline const QString Signed = QStringLiteral("Pt has a signed agreement.");
inline const QString NotSigned = QStringLiteral("NO signed agreement");
inline const QString PeopleCaption = QStringLiteral("Identify Person(s)");
inline const QString PeopleNeeded =
    QStringLiteral("Please enter person(s) allowed to take message");
inline const QString StartDateRequired = QStringLiteral(
    "You must supply a Start Date.\r\nPlease enter valid date (or \u201Cpending,\u201D "
    "\u201Crefused,\u201D or \u201Cunknown\u201D)...");
inline const QString StartDateCaption = QStringLiteral("Start Date Required");
inline const QString OrientationRequired = QStringLiteral(
    "Orientation Date is required for New Patients.\r\nPlease choose a valid date...");
inline const QString OrientationCaption = QStringLiteral("Orientation Date Required");
inline const QString DurationRequired = QStringLiteral(
    "Duration is required for New Patients.\r\nPlease enter valid number of days (or "
    "indefinite)...");
inline const QString DurationCaption = QStringLiteral("Duration Required");
inline const QString DurationLimit = QStringLiteral("Reached character limit");
inline const QString DurationLimitCaption = QStringLiteral("Long Duration");
inline const QString SaveExit =
    QStringLiteral("This will update heading information in the file and exit the program. No "
                   "flow sheet entry will be made. OK?");
inline const QString SaveExitCaption = QStringLiteral("Update Preferences & Exit");
} // namespace PreferenceText
