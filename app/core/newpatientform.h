#pragma once
// The texts and layout rules of the new-patient form: the fields a new patient must have are
// painted yellow and their labels get "* ", and the Demographics page shows the instructions
// panel, which hides five controls while it is open (ToggleDemVisible).

#include <QString>
#include <QStringList>

namespace NewPatientForm {
inline const QString RequiredPrefix = QStringLiteral("* ");
inline const QString InstructionsHeading = QStringLiteral("New Patient Entry Instructions");
inline const QString ScheduleCaption = QStringLiteral("Suggested Daily Dosing");
inline const QString StandardComplexity = QStringLiteral("Standard");

inline QString RequiredLabel(const QString& caption) {
    return RequiredPrefix + caption;
}

// The read-only instructions, line by line.
inline QStringList InstructionLines() {
    return {
        QString(),
        QStringLiteral(
            "Items in Yellow & tagged with an asterisk (*) on each tab should be addressed."),
        QString(),
        QStringLiteral("Go to the Pt Preferences tab to enter background information and Special "),
        QStringLiteral("Instructions/Risks."),
        QString(),
        QStringLiteral(
            "To enter flow sheet data for this visit, complete the fields in the Enter "),
        QStringLiteral(
            "Information tab, including the warfarin pill strength/daily dosing.  Then proceed "),
        QStringLiteral("to Exit tab to finish the visit."),
        QString(),
        QStringLiteral(
            "Exit by choosing either 'Temp Save'  or 'Complete Visit'.  Temp Save will allow for "),
        QStringLiteral(
            "the information to be completed/changed at a later time; Complete Visits are "),
        QStringLiteral("finished flowsheet entries."),
        QString(),
        QStringLiteral(
            "From the EXIT tab you can print letters, order labs, and complete EVX data.  "),
        QStringLiteral("Note that lab orders must then be signed in Tollan."),
    };
}
} // namespace NewPatientForm
