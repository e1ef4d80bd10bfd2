/*
 * Works out, from the state of the preference boxes, the values to keep and the labels to show,
 * and returns them without touching a control. ApplyPreferences uses MessagePeopleLabel for the
 * people text. LeaveFieldWarning stands apart and decides whether a treatment field left blank
 * calls for a warning.
 */
#include "preferenceapply.h"

QString MessagePeopleLabel(const QStringList& lines) {
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The label would take a single "&" as a mnemonic.
        QString line = QString(lines[i]).replace(u'&', QStringLiteral("&&"));
        if (i < lines.size() - 1) {
            if (!line.endsWith(u',')) line += u',';
            line += u' ';
        } else {
            // The joining "&&" goes before the last of several names unless that name already
            // starts with "&"; the raw line is tested because the copy has its "&" doubled. "Ann"
            // and "Bob" give "Ann,  && Bob.".
            if (lines.size() > 1 && !lines[i].startsWith(u'&'))
                line = QStringLiteral(" && ") + line;
            if (!line.endsWith(u'.')) line += u'.';
        }
        joined += line;
    }
    return QStringLiteral("OK to leave anticoag message with ") + joined;
}

TPreferenceResult ApplyPreferences(const TPreferenceInput& in) {
    TPreferenceResult r;
    r.MorningMeds = in.MorningMeds ? 1 : 0;
    r.MessagePermission = in.MessageMachine ? 2 : 1;
    r.MessageMachineLabel =
        in.MessageMachine ? PreferenceText::MachineAllowed : PreferenceText::MachineRefused;
    // Discharged outranks complex, and complex outranks standard. With none of them set,
    // Complexity keeps the value the result was created with.
    if (in.Discharged)
        r.Complexity = 2;
    else if (in.Complex)
        r.Complexity = 1;
    else if (in.Standard)
        r.Complexity = 0;
    // The label follows the two boxes, not the Complexity chosen above; if both are set, the later
    // line shows it.
    if (in.Standard) r.ComplexLabelShown = false;
    if (in.Complex) r.ComplexLabelShown = true;
    r.SignedAgreement = in.SignedAgreement ? QStringLiteral("Y") : QStringLiteral("N");
    r.SignedAgreementLabel =
        in.SignedAgreement ? PreferenceText::Signed : PreferenceText::NotSigned;
    if (!in.MessagePeopleTicked) {
        r.ClearPeopleChanged = true;
    } else if (in.MessagePeople.isEmpty()) {
        // A tick without any people is taken back, whereas a list whose first line is empty only
        // raises the warning. The empty list must be tested first, because first() needs an
        // element.
        r.UntickPeople = true;
        r.ClearPeopleChanged = true;
    } else if (in.MessagePeople.first().isEmpty()) {
        r.PeopleWarning = true;
    } else {
        r.PeopleLabelShown = true;
        r.PeopleLabel = MessagePeopleLabel(in.MessagePeople);
    }
    return r;
}

std::optional<TFieldWarning> LeaveFieldWarning(TTreatmentField field, const QString& text,
                                               bool newPatient) {
    // Blanks alone count as empty.
    if (!text.trimmed().isEmpty()) return std::nullopt;
    switch (field) {
    case TTreatmentField::StartDate:
        return TFieldWarning{PreferenceText::StartDateRequired, PreferenceText::StartDateCaption};
    case TTreatmentField::OrientationDate:
        // Orientation date and duration are demanded of new patients only, the start date of every
        // patient.
        if (!newPatient) return std::nullopt;
        return TFieldWarning{PreferenceText::OrientationRequired,
                             PreferenceText::OrientationCaption};
    case TTreatmentField::Duration:
        if (!newPatient) return std::nullopt;
        return TFieldWarning{PreferenceText::DurationRequired, PreferenceText::DurationCaption};
    }
    return std::nullopt;
}
