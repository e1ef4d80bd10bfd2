// The intake and interim note texts, line by line and byte for byte.

#include "notetext.h"

#include <gtest/gtest.h>

namespace {

// 1 tablet of 5 mg every day, a clinic without automatic indications.
TNoteInput DailyFiveMg() {
    TNoteInput input;
    input.Clinic.ClinicName = QStringLiteral("Anticoagulation");
    input.Clinic.IntakeNoteTitle = QStringLiteral("ANTICOAGULATION INTAKE");
    input.Clinic.InterimNoteTitle = QStringLiteral("ANTICOAGULATION INTERIM");
    // Selects the label "ICD-10-CM" in front of the code; with false the same code is labelled
    // "ICD-9-CM".
    input.Clinic.FICD10Active = true;
    input.IndicationText = QStringLiteral("Atrial fibrillation");
    input.IndicationCode = QStringLiteral("I48.91");
    // Later tests address lines by fixed index, and those indexes count on exactly two risks here.
    // Adding a third would move the figures and the dosing table down by one line.
    input.Risks = {QStringLiteral("Diabetes"), QStringLiteral("Age over 75")};
    input.Goal = QStringLiteral("2.0-3.0");
    input.Inr = QStringLiteral("2.4");
    input.HctValue = QStringLiteral("41");
    input.HctDate = QStringLiteral("12/01/26");
    input.DayTablets.fill(QStringLiteral("1"));
    input.DayMg.fill(QStringLiteral("5"));
    // The weekly totals arrive as finished text and are printed as given, not added up from the
    // days. A test that changes the daily values has to set these too if they are to agree.
    input.WeekTabletsText = QStringLiteral("7");
    input.WeekMgText = QStringLiteral("35");
    input.StrengthText = QStringLiteral("5");
    // Only the interim note prints this date; the intake note's expected lines have no place for
    // it.
    input.StartDateText = QStringLiteral("03/15/2024");
    return input;
}

// Seven lines of dosing followed by the two closing lines, which every note here ends with. Spacer
// lines hold one blank and are not empty, a difference the list comparisons do notice.
const QStringList DosingAndEnd = {
    QStringLiteral(" Total Weekly Dose: 35 mg."),
    QStringLiteral(" "),
    QStringLiteral("Current Dosing is (using a 5 mg tablet):"),
    QStringLiteral("      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot"),
    QStringLiteral("tab     1     1     1     1     1     1     1        7"),
    QStringLiteral("mgs     5     5     5     5     5     5     5       35"),
    QStringLiteral(" "),
    QStringLiteral("To see the Pellinor for this patient, go to the Reports"),
    QStringLiteral("Tab. Click on Pellinor."),
};

// The labels are padded on the left so that their colons stand under each other. The HCT line is
// third of the four, which fixes its index in the HCT test.
const QStringList Figures = {
    QStringLiteral("  INR Target Range: 2.0-3.0"),
    QStringLiteral("       Current INR: 2.4"),
    QStringLiteral("          Last HCT: 41 on 12/01/26"),
    QStringLiteral(" "),
};

// The intake note has eight lines before the figures with this input, so the figures start at
// index 8 and the dosing part at index 12.
TEST(NoteTextTest, IntakeNoteOfOneFiveMgTabletEveryDay) {
    const TNoteText note = IntakeNoteText(DailyFiveMg());
    EXPECT_EQ(note.Title, QStringLiteral("ANTICOAGULATION INTAKE"));
    EXPECT_EQ(note.Caption, QStringLiteral("Anticoagulation Start Note:"));
    EXPECT_EQ(note.GroupCaption, QStringLiteral("Anticoagulation Clinic Start Note"));
    const QStringList expected =
        QStringList{
            QStringLiteral("Patient is currently enrolled in the Anticoagulation Clinic."),
            QString(),
            QStringLiteral("Primary Indication: Atrial fibrillation (ICD-10-CM I48.91)"),
            QString(),
            QStringLiteral(" Secondary Indication(s)/Risks:"),
            QStringLiteral("  Diabetes"),
            QStringLiteral("  Age over 75"),
            QStringLiteral(" "),
        } +
        Figures + DosingAndEnd;
    EXPECT_EQ(note.Lines, expected);
    // Text() puts a line feed between the lines and none after the last.
    EXPECT_EQ(note.Text(), expected.join(QLatin1Char('\n')));
}

// The start-date line makes nine lines before the figures, one more than in the intake note. The
// risks also end differently: with an empty line here, with a single blank there.
TEST(NoteTextTest, InterimNoteOfOneFiveMgTabletEveryDay) {
    TNoteInput input = DailyFiveMg();
    // The name now holds "Clinic" itself, so the first line gets neither the added word nor the
    // full stop that comes with it.
    input.Clinic.ClinicName = QStringLiteral("Anticoagulation Clinic");
    const TNoteText note = InterimNoteText(input);
    EXPECT_EQ(note.Title, QStringLiteral("ANTICOAGULATION INTERIM"));
    EXPECT_EQ(note.Caption, QStringLiteral("Anticoagulation Clinic Note:"));
    EXPECT_EQ(note.GroupCaption, QStringLiteral("Interim Progress Note"));
    const QStringList expected =
        QStringList{
            QStringLiteral("Patient continues to be followed in the Anticoagulation Clinic"),
            QString(),
            QStringLiteral("Primary Indication: Atrial fibrillation (ICD-10-CM I48.91)"),
            QString(),
            QStringLiteral(" Secondary Indication(s)/Risks:"),
            QStringLiteral("  Diabetes"),
            QStringLiteral("  Age over 75"),
            QString(),
            QStringLiteral("Patient was started on Warfarin (Coumadin): 03/15/2024."),
        } +
        Figures + DosingAndEnd;
    EXPECT_EQ(note.Lines, expected);
}

TEST(NoteTextTest, DosingColumnsOfOneFiveMgTabletEveryDay) {
    const QStringList lines = IntakeNoteText(DailyFiveMg()).Lines;
    // The table is found by its heading row, so this test does not depend on how many lines come
    // before it. The tablet and milligram rows are the next two.
    const qsizetype at =
        lines.indexOf(QStringLiteral("      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot"));
    ASSERT_GE(at, 0);
    const QString tab = lines[at + 1], mgs = lines[at + 2];
    // Three characters of label, seven columns of six, then three blanks and a six-wide total: 54
    // in all.
    ASSERT_EQ(tab.size(), 3 + 7 * 6 + 3 + 6);
    ASSERT_EQ(mgs.size(), tab.size());
    for (int day = 0; day < 7; ++day) {
        // Day 0 starts right after the label, and each further day six characters on, so Tuesday
        // (day 2) occupies positions 15 to 20.
        EXPECT_EQ(tab.mid(3 + day * 6, 6), QStringLiteral("     1")) << day;
        EXPECT_EQ(mgs.mid(3 + day * 6, 6), QStringLiteral("     5")) << day;
    }
    // The last nine characters are the three blanks and the total padded to six.
    EXPECT_EQ(tab.right(9), QStringLiteral("        7"));
    EXPECT_EQ(mgs.right(9), QStringLiteral("       35"));
    // Every column ends under the last letter of its heading.
    const QString header = lines[at];
    // The loop below reads both rows at the same index, so their lengths must match first.
    ASSERT_EQ(header.size(), tab.size());
    for (qsizetype i = 0; i < header.size(); ++i) {
        // A heading ends at a letter followed by a blank or by the end of the row. "Sun" ends at
        // index 8, which is also the last position of Sunday's column, after three label
        // characters and six of value.
        const bool headingEnds = header[i] != QLatin1Char(' ') &&
                                 (i + 1 == header.size() || header[i + 1] == QLatin1Char(' '));
        // Written as "not a heading end, or a value character is there", so all other positions
        // pass without a condition around the check.
        EXPECT_TRUE(!headingEnds || tab[i] != QLatin1Char(' ')) << i;
    }
}

// Six is a minimum width. Shorter text is filled with blanks on the left, and text of six or more
// characters is returned whole, so "1,050.5" keeps all seven.
TEST(NoteTextTest, PadTo6LeftPadsAndNeverCuts) {
    const struct {
        const char16_t *Value, *Padded;
    } cases[] = {
        {u"", u"      "},         {u"1", u"     1"},      {u"0.5", u"   0.5"},
        {u"17.25", u" 17.25"},    {u"123456", u"123456"}, {u"1234567", u"1234567"},
        {u"1,050.5", u"1,050.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadTo6(QString::fromUtf16(c.Value)), QString::fromUtf16(c.Padded))
            << QString::fromUtf16(c.Value).toStdString();
}

// The full stop belongs to the added " Clinic." and not to the sentence: names that already
// contain the word, in capitals or not, end the line without one.
TEST(NoteTextTest, ClinicSuffixOnlyWhenTheNameLacksClinic) {
    const struct {
        const char16_t *Name, *Intake, *Interim;
    } cases[] = {
        {u"Anticoagulation", u"Patient is currently enrolled in the Anticoagulation Clinic.",
         u"Patient continues to be followed in the Anticoagulation Clinic."},
        {u"Anticoagulation Clinic", u"Patient is currently enrolled in the Anticoagulation Clinic",
         u"Patient continues to be followed in the Anticoagulation Clinic"},
        {u"coumadin clinic east", u"Patient is currently enrolled in the coumadin clinic east",
         u"Patient continues to be followed in the coumadin clinic east"},
        {u"ACC", u"Patient is currently enrolled in the ACC Clinic.",
         u"Patient continues to be followed in the ACC Clinic."},
        // The rule reads capitals only: a word that holds CLINIC counts.
        {u"Clinical Pharmacy", u"Patient is currently enrolled in the Clinical Pharmacy",
         u"Patient continues to be followed in the Clinical Pharmacy"},
    };
    for (const auto& c : cases) {
        TNoteInput input = DailyFiveMg();
        input.Clinic.ClinicName = QString::fromUtf16(c.Name);
        EXPECT_EQ(IntakeNoteText(input).Lines.first(), QString::fromUtf16(c.Intake));
        EXPECT_EQ(InterimNoteText(input).Lines.first(), QString::fromUtf16(c.Interim));
    }
}

// The change of clinic alters only the verb; the rule for the added "Clinic." still applies to the
// name.
TEST(NoteTextTest, InterimSaysWillNowAfterAClinicChange) {
    TNoteInput input = DailyFiveMg();
    input.ClinicChanged = true;
    EXPECT_EQ(InterimNoteText(input).Lines.first(),
              QStringLiteral("Patient will now be followed in the Anticoagulation Clinic."));
}

// A configured primary text takes the first place and moves the patient's own indication, with its
// code, to the additional ones. A configured secondary text then stands before it. In every case
// the block closes with an empty line.
TEST(NoteTextTest, IndicationBlockWithTheAutomaticIndications) {
    // Exactly the width of "  Add'l Indication: ", so a second additional indication lines up
    // under the first.
    const QString twenty(20, QLatin1Char(' '));
    const struct {
        const char16_t *Primary, *Secondary;
        bool Icd10;
        QStringList Block; // from "Primary Indication:" to the line before the risks
    } cases[] = {
        {u"",
         u"",
         false,
         {QStringLiteral("Primary Indication: Atrial fibrillation (ICD-9-CM I48.91)"), QString()}},
        {u"Long-term anticoagulant use",
         u"",
         true,
         {QStringLiteral("Primary Indication: Long-term anticoagulant use"), QString(),
          QStringLiteral("  Add'l Indication: Atrial fibrillation (ICD-10-CM I48.91)"), QString()}},
        {u"Long-term anticoagulant use",
         u"Long-term aspirin use",
         true,
         {QStringLiteral("Primary Indication: Long-term anticoagulant use"), QString(),
          QStringLiteral("  Add'l Indication: Long-term aspirin use"),
          twenty + QStringLiteral("Atrial fibrillation (ICD-10-CM I48.91)"), QString()}},
        // A secondary indication alone changes nothing.
        {u"",
         u"Long-term aspirin use",
         true,
         {QStringLiteral("Primary Indication: Atrial fibrillation (ICD-10-CM I48.91)"), QString()}},
    };
    for (const auto& c : cases) {
        TNoteInput input = DailyFiveMg();
        input.Clinic.AutoPrimaryText = QString::fromUtf16(c.Primary);
        input.Clinic.AutoSecondaryText = QString::fromUtf16(c.Secondary);
        input.Clinic.FICD10Active = c.Icd10;
        // Both notes build this block alike, so each case is checked against the two of them.
        for (const TNoteText& note : {IntakeNoteText(input), InterimNoteText(input)}) {
            // The first sentence and this empty line are common to both notes, so the block starts
            // at index 2.
            ASSERT_EQ(note.Lines[1], QString());
            EXPECT_EQ(note.Lines.mid(2, c.Block.size()), c.Block) << note.Title.toStdString();
            // Finding the risks heading directly after the block proves that no extra line
            // follows; comparing only the block's own length would miss one.
            EXPECT_EQ(note.Lines[2 + c.Block.size()],
                      QStringLiteral(" Secondary Indication(s)/Risks:"));
        }
    }
}

// Leaving the risks out removes the heading as well as the items but keeps the closing spacer: one
// blank in the intake note, an empty line in the interim note.
TEST(NoteTextTest, RisksOnlyWhenIncluded) {
    TNoteInput input = DailyFiveMg();
    input.IncludeRisks = false;
    EXPECT_EQ(IntakeNoteText(input).Lines.mid(3, 2), (QStringList{QString(), QStringLiteral(" ")}));
    EXPECT_EQ(
        InterimNoteText(input).Lines.mid(3, 3),
        (QStringList{QString(), QString(),
                     QStringLiteral("Patient was started on Warfarin (Coumadin): 03/15/2024.")}));
    input.IncludeRisks = true;
    // Included but empty is not the same as left out: the heading is still printed, with nothing
    // under it.
    input.Risks.clear();
    EXPECT_EQ(IntakeNoteText(input).Lines.mid(3, 3),
              (QStringList{QString(), QStringLiteral(" Secondary Indication(s)/Risks:"),
                           QStringLiteral(" ")}));
}

// The date part brings its own " on ", so a missing date removes both, and a missing value leaves
// two blanks before "on". With neither, the label and its trailing blank remain.
TEST(NoteTextTest, HctLineTakesOnlyThePartsPresent) {
    const struct {
        const char16_t *Value, *Date;
        bool Hgb;
        const char16_t* Line;
    } cases[] = {
        {u"41", u"12/01/26", false, u"          Last HCT: 41 on 12/01/26"},
        {u"13.5", u"12/01/26", true, u"          Last Hgb: 13.5 on 12/01/26"},
        {u"41", u"", false, u"          Last HCT: 41"},
        {u"", u"12/01/26", false, u"          Last HCT:  on 12/01/26"},
        {u"", u"", false, u"          Last HCT: "},
        {u"", u"", true, u"          Last Hgb: "},
    };
    for (const auto& c : cases) {
        TNoteInput input = DailyFiveMg();
        input.HctValue = QString::fromUtf16(c.Value);
        input.HctDate = QString::fromUtf16(c.Date);
        input.HgbShown = c.Hgb;
        // Third line of the figures: index 8 + 2 in the intake note, and one further in the
        // interim note because of its start-date line.
        EXPECT_EQ(IntakeNoteText(input).Lines[10], QString::fromUtf16(c.Line));
        EXPECT_EQ(InterimNoteText(input).Lines[11], QString::fromUtf16(c.Line));
    }
}

// The lines between the figures and the closing two lines.
QStringList Middle(const TNoteInput& input) {
    const QStringList lines = IntakeNoteText(input).Lines;
    // Skips the eight opening lines and the four figures, and cuts the two closing lines. The 12
    // holds only for input with the two risks and no automatic indications, so tests using this
    // must leave those fields alone.
    return lines.mid(12, lines.size() - 12 - 2);
}

// Without the weekly dose the whole block goes, from the total to the spacer after the table, so
// the closing lines directly follow the figures.
TEST(NoteTextTest, NoDosingTableWithoutTheWeeklyDose) {
    TNoteInput input = DailyFiveMg();
    input.RecordWeeklyDose = false;
    EXPECT_TRUE(Middle(input).isEmpty());
}

TEST(NoteTextTest, ComplicationsWithBleedsOtherItemsAndComments) {
    TNoteInput input = DailyFiveMg();
    // Switches the dosing table off so that Middle() returns the complications and nothing else.
    input.RecordWeeklyDose = false;
    // Items are sorted by prefix: "MB:" marks a major bleed, "C:" a comment, and no prefix any
    // other item. The bleed heading comes once, before the first item; bleeds and other items keep
    // their given order, and comments are gathered at the end. Only the leading prefix is removed,
    // so later colons stay.
    const struct {
        QStringList Items, Lines;
    } cases[] = {
        {{}, {}},
        // A comment that itself holds a colon shows in full.
        {{QStringLiteral("C:Bruising on arm: resolved")},
         {QStringLiteral("Complication(s):"), QStringLiteral("  Comments:"),
          QStringLiteral("    Bruising on arm: resolved"), QStringLiteral(" ")}},
        {{QStringLiteral("Epistaxis"), QStringLiteral("MB:GI bleed"), QStringLiteral("C:ER visit"),
          QStringLiteral("Hematuria"), QStringLiteral("MB:Intracranial"),
          QStringLiteral("C:Held 2 doses: INR 5.1")},
         {QStringLiteral("Complication(s):"), QStringLiteral("  Major Bleed(s):"),
          QStringLiteral("  Epistaxis"), QStringLiteral("    GI bleed"),
          QStringLiteral("  Hematuria"), QStringLiteral("    Intracranial"),
          QStringLiteral("  Comments:"), QStringLiteral("    ER visit"),
          QStringLiteral("    Held 2 doses: INR 5.1"), QStringLiteral(" ")}},
        {{QStringLiteral("Bruising")},
         {QStringLiteral("Complication(s):"), QStringLiteral("  Bruising"), QStringLiteral(" ")}},
    };
    for (const auto& c : cases) {
        input.Complications = c.Items;
        EXPECT_EQ(Middle(input), c.Lines) << c.Items.join(u'|').toStdString();
    }
}

// The text must be present and its inclusion switched on; otherwise not even the heading appears.
// A break at the very end adds no empty line: "Line one\nLine two\n" gives two lines and then the
// usual spacer.
TEST(NoteTextTest, LetterInstructionsOnlyWhenIncludedAndPresent) {
    TNoteInput input = DailyFiveMg();
    input.RecordWeeklyDose = false;
    const struct {
        bool Include;
        const char16_t* Text;
        QStringList Lines;
    } cases[] = {
        {true,
         u"Take 1 tablet daily.\r\nRecheck in 2 weeks.",
         {QStringLiteral("Patient Instructions (from Letter):"),
          QStringLiteral("Take 1 tablet daily."), QStringLiteral("Recheck in 2 weeks."),
          QStringLiteral(" ")}},
        {true,
         u"Line one\nLine two\n",
         {QStringLiteral("Patient Instructions (from Letter):"), QStringLiteral("Line one"),
          QStringLiteral("Line two"), QStringLiteral(" ")}},
        {false, u"Take 1 tablet daily.", {}},
        {true, u"", {}},
    };
    for (const auto& c : cases) {
        input.IncludeLetterInstructions = c.Include;
        input.LetterInstructions = QString::fromUtf16(c.Text);
        EXPECT_EQ(Middle(input), c.Lines) << QString::fromUtf16(c.Text).toStdString();
    }
}

// All three optional blocks at once. Each ends with its own one-blank line, so they can be joined
// without further separators.
TEST(NoteTextTest, LetterDosingAndComplicationsInThatOrder) {
    TNoteInput input = DailyFiveMg();
    input.IncludeLetterInstructions = true;
    input.LetterInstructions = QStringLiteral("Keep diet steady.");
    input.Complications = {QStringLiteral("MB:GI bleed")};
    const QStringList expected =
        QStringList{QStringLiteral("Patient Instructions (from Letter):"),
                    QStringLiteral("Keep diet steady."), QStringLiteral(" ")} +
        DosingAndEnd.mid(0, 7) +
        QStringList{QStringLiteral("Complication(s):"), QStringLiteral("  Major Bleed(s):"),
                    QStringLiteral("    GI bleed"), QStringLiteral(" ")};
    EXPECT_EQ(Middle(input), expected);
}

TEST(NoteTextTest, WideValuesPushTheirColumnsOn) {
    TNoteInput input = DailyFiveMg();
    input.DayTablets = {QStringLiteral("0.5"), QStringLiteral("1.5"), QStringLiteral("1"),
                        QStringLiteral("1"),   QStringLiteral("1"),   QStringLiteral("1"),
                        QStringLiteral("1")};
    input.DayMg = {QStringLiteral("2.5"), QStringLiteral("7.5"), QStringLiteral("5"),
                   QStringLiteral("5"),   QStringLiteral("5"),   QStringLiteral("5"),
                   QStringLiteral("5")};
    input.WeekTabletsText = QStringLiteral("7");
    input.WeekMgText = QStringLiteral("35");
    input.StrengthText = QStringLiteral("2.5");
    // Within this result index 2 is the strength heading, 4 the tablet row and 5 the milligram
    // row.
    const QStringList lines = Middle(input);
    EXPECT_EQ(lines[2], QStringLiteral("Current Dosing is (using a 2.5 mg tablet):"));
    EXPECT_EQ(lines[4], QStringLiteral("tab   0.5   1.5     1     1     1     1     1        7"));
    EXPECT_EQ(lines[5], QStringLiteral("mgs   2.5   7.5     5     5     5     5     5       35"));
    // Eight characters in a six-wide column: the value touches the "mgs" label and pushes every
    // later column two places to the right. Nothing is cut, so a dose is never shown shortened.
    input.DayMg[0] = QStringLiteral("1234.567");
    input.WeekMgText = QStringLiteral("1,234.567");
    EXPECT_EQ(Middle(input)[5],
              QStringLiteral("mgs1234.567   7.5     5     5     5     5     5   1,234.567"));
}

// CR LF counts as one break, and a lone CR or LF as one too. Breaks at the start or end yield
// empty lines, and empty text yields one empty line, not an empty list.
TEST(NoteTextTest, NoteLinesSplitAtEveryBreak) {
    EXPECT_EQ(NoteLines(QStringLiteral("a\r\nb")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(NoteLines(QStringLiteral("\r\na\r\n")),
              (QStringList{QString(), QStringLiteral("a"), QString()}));
    EXPECT_EQ(NoteLines(QStringLiteral("a\nb\rc")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(NoteLines(QString()), QStringList{QString()});
}

} // namespace
