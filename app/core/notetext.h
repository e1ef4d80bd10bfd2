#pragma once
// The texts the program writes into the note editor for the intake note (first visit) and the
// interim note (any later visit): the document title, the editor's caption and the lines, from
// what the Exit page and the record hold. Plain functions; the window gathers the input, puts the
// lines into the editor and keeps the joined text to tell later whether the user edited it.

#include "clinicconfig.h"

#include <QString>
#include <QStringList>
#include <array>

struct TNoteInput {
    TClinicConfiguration Clinic; // name, coding, automatic indications, note titles
    // The indication as chosen: the text of the choice and its code.
    QString IndicationText, IndicationCode;
    // The risks memo and its "Include in Note?" box.
    QStringList Risks;
    bool IncludeRisks = true;
    QString Goal;
    QString Inr; // as the last-INR panel shows it
    QString HctValue, HctDate;
    bool HgbShown = false;
    // Either letter's "Include ... in Note?" box, and the letter's instructions (lines separated by
    // line breaks).
    bool IncludeLetterInstructions = false;
    QString LetterInstructions;
    // "Record total weekly dose" and the schedule as the day fields show it, Sunday first.
    bool RecordWeeklyDose = true;
    std::array<QString, 7> DayTablets, DayMg;
    QString WeekTabletsText, WeekMgText, StrengthText;
    // The visit's complication items: "MB:" + label for a major bleed, "C:" + text for a comment,
    // anything else as it stands.
    QStringList Complications;
    // Interim note only: the clinic was changed since the window opened, and the start date text.
    bool ClinicChanged = false;
    QString StartDateText;
    // Interim note only: what the dose suggestion offered and whether it was used, when one was
    // shown; empty otherwise.
    QString DoseSuggestion;
};

struct TNoteText {
    QString Title;        // the document title of the note
    QString Caption;      // the editor's label
    QString GroupCaption; // the note editor group's caption while the note is open
    QStringList Lines;
    // The editor's text: the lines joined by line feeds, as a plain-text editor holds them.
    QString Text() const { return Lines.join(QLatin1Char('\n')); }
};

TNoteText IntakeNoteText(const TNoteInput& input);
TNoteText InterimNoteText(const TNoteInput& input);

// A value left-padded with blanks to 6 characters; a longer value is not padded.
QString PadTo6(const QString& value);
// The clinic's name as the notes name it: " Clinic." follows unless the name has "CLINIC" in it
// (in any case).
QString NoteClinicName(const QString& clinicName);
// The indication after "Primary Indication: ", with the clinic's automatic primary and secondary
// indications; ends with a line break.
QString IndicationBlockAfterLabel(const TNoteInput& input);
// A text with line breaks as editor lines; a closing line break leaves an empty last line.
QStringList NoteLines(const QString& text);

namespace NoteText {
inline const QString IntakeCaption = QStringLiteral("Anticoagulation Start Note:");
inline const QString InterimCaption = QStringLiteral("Anticoagulation Clinic Note:");
inline const QString IntakeGroupCaption = QStringLiteral("Anticoagulation Clinic Start Note");
inline const QString InterimGroupCaption = QStringLiteral("Interim Progress Note");
} // namespace NoteText
