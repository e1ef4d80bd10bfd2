#pragma once
// What the last flowsheet entry hands to the visit entry when the record is loaded: the lab of
// the last entry (an outside lab fills the outside-lab page and brings it to the front), the
// starting weekly schedule (the last entry's daily milligrams and strength, or the suggested
// one tablet a day), and the entry to continue when one was saved temporarily.

#include "flowsheet.h"

#include <QString>
#include <QStringList>
#include <array>

struct TScheduleStart {
    // true: the last entry's milligrams ("Current Daily Dosing"); false: one tablet every day at
    // `PillStrength` ("Suggested Daily Dosing").
    bool FromLastEntry = false;
    std::array<QString, 7> DayMg; // Sunday first; "0" for an empty or negative piece
    QString LastDailyMg;          // piece 7 of the last entry, as filed
    double PillStrength = 5;
    // The strength before the strength field was last left: the last entry's when the schedule is
    // suggested for an existing patient, else 0.
    double PrevPillStrength = 0;
    QString PillStrengthText;     // selected in the strength choice by its text
    bool RecordWeeklyDose = true; // a new patient starts without it
    QString Caption() const;
    // The plain sum of DayMg, as the milligram total shows it at first.
    double WeekMg() const;
};

// The temporarily saved entry that the visit continues: the new-entry panel starts from it.
struct TContinuedEntry {
    int Index = -1;
    QString VisitCode;       // piece 13
    QStringList Comments;    // its comments, the last line (the disposition in progress) emptied
    bool OutsideLab = false; // its lab is not the clinic's own: the fields below fill the page
    QString Location, Phone, Fax;
    QString NewInr;    // piece 3
    QString DateDrawn; // the date of piece 1
    QString Notice;    // piece 8
    static inline const QString PanelCaption = QStringLiteral("Flow Sheet Entry in Progress:");
    static inline const QString IncompleteLabel = QStringLiteral("Incomplete Entry");
};

struct TFlowsheetHandOver {
    QString LabPhone, LabFax; // empty when the last entry names none
    QString OutsideLocation;  // empty for the clinic's own laboratory or no lab
    bool ShowOutsideLabPage = false;
    TScheduleStart Schedule;
    QString ContinuedVisitCode;   // piece 13 of the last entry
    int ContinuedEntryIndex = -1; // the entry to continue when the record says "TEMPSAVE"
    TContinuedEntry Continued;    // filled when ContinuedEntryIndex is set
};

// A strength as the strength choice lists it ("5", "2.5").
QString PillStrengthText(double mg);

TFlowsheetHandOver HandOverLastEntry(const TFlowsheet& flowsheet, double defaultPillStrength,
                                     bool newPatient, const QString& entryStatus);
