/*
 * Writes the intake and interim visit notes as lists of text lines from one TNoteInput. Each note
 * function writes its own opening, then AddRisks and AddVisitFigures append the shared sections in
 * printed order. The helpers for optional sections leave the list untouched when their section
 * does not apply, so their callers need no tests. Leading spaces and column widths are part of the
 * layout.
 */
#include "notetext.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The indication with its coding and code, as every form of the block ends.
QString CodedIndication(const TNoteInput& input) {
    return input.IndicationText + QStringLiteral(" (") + input.Clinic.CodingSystem() +
           QLatin1Char(' ') + input.IndicationCode + QLatin1Char(')') + LineBreak;
}

void AddRisks(QStringList& lines, const TNoteInput& input) {
    // Only the flag decides: with no risks listed, the heading is still written.
    if (!input.IncludeRisks) return;
    lines << QStringLiteral(" Secondary Indication(s)/Risks:");
    for (const QString& risk : input.Risks)
        lines << QStringLiteral("  ") + risk;
}

// The widths match the heading line in AddDosing. A three-letter label and six columns end
// Sunday's figure at column 9, where "Sun" ends; seven days reach column 45, and three spaces and
// six columns more end the total at 54, under "Tot". A label of another length would shift the
// whole row.
QString TableRow(const QString& label, const std::array<QString, 7>& days, const QString& week) {
    QString row = label;
    for (const QString& day : days)
        row += PadTo6(day);
    return row + QStringLiteral("   ") + PadTo6(week);
}

void AddDosing(QStringList& lines, const TNoteInput& input) {
    if (!input.RecordWeeklyDose) return;
    lines << QStringLiteral(" Total Weekly Dose: ") + input.WeekMgText + QStringLiteral(" mg.")
          << QStringLiteral(" ")
          << QStringLiteral("Current Dosing is (using a ") + input.StrengthText +
                 QStringLiteral(" mg tablet):")
          << QStringLiteral("      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot")
          << TableRow(QStringLiteral("tab"), input.DayTablets, input.WeekTabletsText)
          << TableRow(QStringLiteral("mgs"), input.DayMg, input.WeekMgText) << QStringLiteral(" ");
}

void AddComplications(QStringList& lines, const QStringList& items) {
    if (items.isEmpty()) return;
    const QString bleed = QStringLiteral("MB:"), comment = QStringLiteral("C:");
    lines << QStringLiteral("Complication(s):");
    // The heading goes above the items, so the list has to be searched for a bleed before the loop
    // writes anything.
    const bool anyBleed = std::any_of(items.begin(), items.end(),
                                      [&](const QString& i) { return i.startsWith(bleed); });
    if (anyBleed) lines << QStringLiteral("  Major Bleed(s):");
    QStringList comments;
    // Comments are held back until the other items are written. "MB:GI", "C:fell: twice" and
    // "Rash" give "GI" and "Rash" first, then "fell: twice" under "Comments:".
    for (const QString& item : items) {
        if (item.startsWith(bleed))
            lines << QStringLiteral("    ") + item.mid(bleed.size());
        else if (item.startsWith(comment))
            comments << item.mid(comment.size()); // only the marker goes: a colon in it stays
        else
            lines << QStringLiteral("  ") + item;
    }
    if (!comments.isEmpty()) {
        lines << QStringLiteral("  Comments:");
        for (const QString& text : comments)
            lines << QStringLiteral("    ") + text;
    }
    lines << QStringLiteral(" ");
}

void AddLetterInstructions(QStringList& lines, const TNoteInput& input) {
    if (!input.IncludeLetterInstructions || input.LetterInstructions.isEmpty()) return;
    QStringList instructions = NoteLines(input.LetterInstructions);
    // The letter's memo holds lines: its closing break is no line of its own.
    if (instructions.size() > 1 && instructions.last().isEmpty()) instructions.removeLast();
    lines << QStringLiteral("Patient Instructions (from Letter):") << instructions
          << QStringLiteral(" ");
}

// Both notes from the target range on; the interim note also records the dose suggestion.
void AddVisitFigures(QStringList& lines, const TNoteInput& input, bool interim = false) {
    lines << QStringLiteral("  INR Target Range: ") + input.Goal
          << QStringLiteral("       Current INR: ") + input.Inr;
    QString hct = input.HgbShown ? QStringLiteral("          Last Hgb: ")
                                 : QStringLiteral("          Last HCT: ");
    hct += input.HctValue;
    if (!input.HctDate.isEmpty()) hct += QStringLiteral(" on ") + input.HctDate;
    lines << hct << QStringLiteral(" ");
    AddLetterInstructions(lines, input);
    AddDosing(lines, input);
    // The suggestion stands between the dosing table and the complications, and the intake note
    // leaves it out even when the input has one.
    if (interim && !input.DoseSuggestion.isEmpty())
        lines << input.DoseSuggestion << QStringLiteral(" ");
    AddComplications(lines, input.Complications);
    lines << QStringLiteral("To see the Pellinor for this patient, go to the Reports")
          << QStringLiteral("Tab. Click on Pellinor.");
}

} // namespace

QString PadTo6(const QString& value) {
    // "3.5" gets three spaces in front. A text longer than six characters is not cut, so it pushes
    // the rest of its table row to the right.
    return value.rightJustified(6, QLatin1Char(' '));
}

QString NoteClinicName(const QString& clinicName) {
    // The test ignores case: "Heart clinic" is returned unchanged, while "Main Street" becomes
    // "Main Street Clinic."
    if (clinicName.toUpper().contains(QStringLiteral("CLINIC"))) return clinicName;
    return clinicName + QStringLiteral(" Clinic.");
}

// An automatic primary diagnosis takes the place right after the caller's label, and the chosen
// indication moves down to "Add'l Indication". Without one, the chosen indication stands there
// itself, and an automatic secondary text is not printed.
QString IndicationBlockAfterLabel(const TNoteInput& input) {
    const TClinicConfiguration& clinic = input.Clinic;
    if (clinic.AutoPrimaryText.isEmpty()) return CodedIndication(input);
    QString block =
        clinic.AutoPrimaryText + LineBreak + LineBreak + QStringLiteral("  Add'l Indication: ");
    // The twenty spaces equal the length of "  Add'l Indication: ", so the chosen indication lines
    // up under the secondary one.
    if (!clinic.AutoSecondaryText.isEmpty())
        block += clinic.AutoSecondaryText + LineBreak + QString(20, QLatin1Char(' '));
    return block + CodedIndication(input);
}

QStringList NoteLines(const QString& text) {
    // "\r\n" must come first in the pattern: tried after "\r", it would count as two breaks and
    // put an empty line between every two lines.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

TNoteText IntakeNoteText(const TNoteInput& input) {
    TNoteText note{
        input.Clinic.IntakeNoteTitle, NoteText::IntakeCaption, NoteText::IntakeGroupCaption, {}};
    note.Lines << QStringLiteral("Patient is currently enrolled in the ") +
                      NoteClinicName(input.Clinic.ClinicName);
    // The block holds breaks of its own, so it is split to keep one printed line per entry. The
    // leading break gives a blank line above the indication and the block's closing break gives
    // one below it.
    note.Lines << NoteLines(LineBreak + QStringLiteral("Primary Indication: ") +
                            IndicationBlockAfterLabel(input));
    AddRisks(note.Lines, input);
    note.Lines << QStringLiteral(" ");
    AddVisitFigures(note.Lines, input);
    return note;
}

TNoteText InterimNoteText(const TNoteInput& input) {
    TNoteText note{
        input.Clinic.InterimNoteTitle, NoteText::InterimCaption, NoteText::InterimGroupCaption, {}};
    const QString followed =
        input.ClinicChanged ? QStringLiteral("will now") : QStringLiteral("continues to");
    note.Lines << NoteLines(
        QStringLiteral("Patient ") + followed + QStringLiteral(" be followed in the ") +
        NoteClinicName(input.Clinic.ClinicName) + LineBreak + LineBreak +
        QStringLiteral("Primary Indication: ") + IndicationBlockAfterLabel(input));
    AddRisks(note.Lines, input);
    // The empty entry sets the start date apart from the risks, or from the indication when the
    // risks are left out.
    note.Lines << QString()
               << QStringLiteral("Patient was started on Warfarin (Coumadin): ") +
                      input.StartDateText + QLatin1Char('.');
    AddVisitFigures(note.Lines, input, true);
    return note;
}
