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
} // namespace PreferenceText
