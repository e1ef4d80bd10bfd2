// The flowsheet's kept arrays, grid cells, selection, edit-mode disposition and the hand-over
// of the last entry.

#include "fixturelines.h"
#include "flowsheet.h"
#include "flowsheethandover.h"
#include "testenv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A fixed day keeps the six-month window of the recent results from moving with the clock.
const QDate kToday(2026, 3, 20);

// A fixture that cannot be read yields no lines and so an empty flowsheet, which shows up in the
// tests as a wrong entry count.
TFlowsheet Mixed() {
    TFlowsheet f;
    f.Load(FixtureLines(QStringLiteral("flowsheet-mixed.txt")), kToday);
    return f;
}

// The counts ahead of the first bar tell how many comment and complication lines follow the entry.
// After it come fields parted by carets: date, entry number, INR, laboratory, pill strength,
// weekly dose, seven daily doses, notice and more. "VOZA" is treated as the clinic's own
// laboratory, so a test that needs an outside result passes another name.
QString Entry(int number, const QString& counts = QStringLiteral("0,0"),
              const QString& lab = QStringLiteral("VOZA")) {
    return counts + QStringLiteral("|01/05/2026^") + QString::number(number) +
           QStringLiteral("^2.1^") + lab +
           QStringLiteral("^5^35^5|5|5|5|5|5|5^Phone^3260105^PRAXIS,ANNA^^^0");
}

TEST(FlowsheetTest, WalksEntriesWithTheirCommentsAndComplications) {
    const TFlowsheet f = Mixed();
    ASSERT_EQ(f.EntryCount(), 5);
    // An entry whose counts announce no comments still shows the single line "none". An entry with
    // empty counts, such as index 2 below, shows nothing at all.
    EXPECT_EQ(f.Comments(0), QStringList{QStringLiteral("none")});
    EXPECT_EQ(f.Comments(1), (QStringList{QStringLiteral("Reviewed diet."),
                                          QStringLiteral("Next draw: 02/02/2026 -CO")}));
    EXPECT_EQ(f.Complications(1),
              QStringList{QStringLiteral("01/17/2026 - Gum bleeding after dental cleaning.")});
    // The fifth result line is the next entry line.
    EXPECT_TRUE(f.FlowsheetEntries()[2].startsWith(u"|02/02/2026^12"));
    // Empty counts: no lists, one line.
    EXPECT_TRUE(f.Comments(2).isEmpty());
    EXPECT_TRUE(f.Complications(2).isEmpty());
    EXPECT_TRUE(f.FlowsheetEntries()[3].startsWith(u"x,y|"));
    // Counts that are not numbers: "none" and no complications.
    EXPECT_EQ(f.Comments(3), QStringList{QStringLiteral("none")});
    EXPECT_EQ(f.Comments(4), QStringList{QStringLiteral("Tolerating dose well.")});
    QStringList users;
    for (int e = 0; e < f.EntryCount(); ++e)
        users << f.User(e);
    EXPECT_EQ(users,
              (QStringList{QStringLiteral("PRAXIS,ANNA"), QStringLiteral("OKAFOR,CHIDI"), QString(),
                           QStringLiteral("PRAXIS,ANNA"), QStringLiteral("PRAXIS,ANNA")}));
    // Entry numbers 10, 11, 12, 12, 9: the first 12 stays the last entered.
    EXPECT_EQ(f.LastEntryIndex(), 2);
    EXPECT_EQ(f.HighestEntryNumber(), u"12");
}

TEST(FlowsheetTest, GridCellsAndRowCount) {
    const TFlowsheet f = Mixed();
    // Row 0 holds the titles and entry e stands in row e + 1. Comment and complication lines add
    // to the row count too, so blank rows follow the five entries.
    EXPECT_EQ(f.RowCount(), 9); // one row per result line
    EXPECT_EQ(f.RowCells(0), (QStringList{QStringLiteral("INR date"), QStringLiteral("INR"),
                                          QStringLiteral("Pt Notice"), QStringLiteral("TWD"),
                                          QStringLiteral("Comp")}));
    // This is entry 1, and the star in the last column marks that it has a complication.
    EXPECT_EQ(f.RowCells(2), (QStringList{QStringLiteral("01/19/2026"), QStringLiteral("2.3"),
                                          QStringLiteral("In person"), QStringLiteral("40"),
                                          QStringLiteral(" *")}));
    EXPECT_EQ(f.RowCells(1).value(4), u"");
    EXPECT_EQ(f.RowCells(7), QStringList(5, QString()));
    EXPECT_EQ(TFlowsheet::ColumnTitles(), f.RowCells(0));
    // -1 means that the grid need not scroll, because the last entry is already in view.
    EXPECT_EQ(f.TopRow(), -1);
}

TEST(FlowsheetTest, TwelveEntriesScrollToShowTheLastAtTheBottomAndRowsNeverFallShort) {
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << Entry(i);
    TFlowsheet f;
    f.Load(lines, kToday);
    // Without an argument the result is that of 8 rows in view: 12 - 8 + 1 = 5, so rows 5 to 12
    // are shown and the last entry is at the bottom.
    EXPECT_EQ(f.TopRow(), 5);
    EXPECT_EQ(f.RowCount(), 13);
    EXPECT_EQ(f.LastEntryIndex(), 11);
    EXPECT_EQ(f.Comments(11), QStringList{QStringLiteral("none")});

    // Whatever the rows in view, the last entry lands on the bottom one; empty rows past the
    // entries only fill a view the entries do not.
    struct Case {
        int RowsInView, TopRow, ShownRows;
    } cases[] = {{8, 5, 12}, {3, 10, 12}, {11, 2, 12}, {12, -1, 12}, {20, -1, 12}, {0, 12, 12}};
    // With no rows in view the count is taken as one, which gives 12 - 1 + 1 = 12. From 12 rows on
    // everything fits and the answer is -1. The rows shown stay at 12 even for a view of 20,
    // because no more rows exist below the titles.
    for (const Case& c : cases) {
        EXPECT_EQ(f.TopRow(c.RowsInView), c.TopRow) << c.RowsInView;
        EXPECT_EQ(f.ShownRows(c.RowsInView), c.ShownRows) << c.RowsInView;
    }
    TFlowsheet commented;
    commented.Load(FixtureLines(QStringLiteral("flowsheet-mixed.txt")), kToday);
    // Five entries are shown even when the view has just 3 rows. A view of 7 is filled up with two
    // blank rows, and one of 40 is held to the rows that exist.
    EXPECT_EQ(commented.ShownRows(3), 5);
    EXPECT_EQ(commented.ShownRows(7), 7);
    EXPECT_EQ(commented.ShownRows(40), commented.RowCount() - 1);

    TFlowsheet empty;
    empty.Load({}, kToday);
    EXPECT_EQ(empty.EntryCount(), 0);
    // An empty flowsheet keeps one blank row under the titles, so row 1 can be read without a
    // special case.
    EXPECT_EQ(empty.RowCount(), 2);
    EXPECT_EQ(empty.RowCells(1).value(0), u"");
    EXPECT_EQ(empty.LastEntryIndex(), -1);
    EXPECT_EQ(empty.HighestEntryNumber(), u"0");
}

TEST(FlowsheetTest, CountsPastTheEndStopAtTheLastLine) {
    TFlowsheet f;
    // The counts promise five comments and four complications, but one line follows. The comments
    // take it and nothing remains for the complications.
    f.Load({Entry(1, QStringLiteral("5,4")), QStringLiteral("only comment")}, kToday);
    ASSERT_EQ(f.EntryCount(), 1);
    EXPECT_EQ(f.Comments(0), QStringList{QStringLiteral("only comment")});
    EXPECT_TRUE(f.Complications(0).isEmpty());
    // Negative counts must not move the reader backwards or make it swallow the next line, which
    // is an entry of its own.
    f.Load({Entry(1, QStringLiteral("-3,-1")), Entry(2)}, kToday);
    EXPECT_EQ(f.EntryCount(), 2);
}

TEST(FlowsheetTest, RecentInrListHasOutsideResultsOfTheLastSixMonths) {
    // Just the results from outside laboratories appear, each as a value and a date, after two
    // leading carets.
    EXPECT_EQ(Mixed().RecentInrList(), u"^^2.3^01/19/2026^3.4^03/02/2026");
    TFlowsheet f;
    f.Load({Entry(1, QStringLiteral("0,0"), QStringLiteral("LAB"))
                .replace(QStringLiteral("01/05/2026"), QStringLiteral("09/20/2025")),
            Entry(2, QStringLiteral("0,0"), QStringLiteral("LAB"))
                .replace(QStringLiteral("01/05/2026"), QStringLiteral("09/23/2025"))},
           kToday);
    // 181 and 178 days are 5 whole months of 30.4375 days; 183 days are 6.
    EXPECT_EQ(f.RecentInrList(), u"^^2.1^09/20/2025^2.1^09/23/2025");
    f.Load({Entry(1, QStringLiteral("0,0"), QStringLiteral("LAB"))
                .replace(QStringLiteral("01/05/2026"), QStringLiteral("09/18/2025"))},
           kToday);
    // At 6 whole months a result falls out. With nothing to list the text is a single caret, not
    // the two that come before a first pair.
    EXPECT_EQ(f.RecentInrList(), u"^");
}

TEST(FlowsheetTest, RecentInrListKeepsTheMostRecentWholeResultsThatFitOneLiteral) {
    // 90 outside results, two a day from 10/01/2025 on, listed newest first: 15 characters
    // each, 1,351 in all.
    QStringList lines;
    // i / 2 puts two results on each day, and the odd one, 2.4, is listed first. The highest
    // index, 89, falls 44 days after 10/01/2025, which is 11/14/2025.
    for (int i = 89; i >= 0; --i) {
        const QDate drawn = QDate(2025, 10, 1).addDays(i / 2);
        lines << Entry(i + 1, QStringLiteral("0,0"), QStringLiteral("LAB"))
                     .replace(QStringLiteral("01/05/2026"),
                              drawn.toString(QStringLiteral("MM/dd/yyyy")))
                     .replace(QStringLiteral("^2.1^"),
                              i % 2 ? QStringLiteral("^2.4^") : QStringLiteral("^2.1^"));
    }
    TFlowsheet f;
    f.Load(lines, kToday);
    const QString list = f.RecentInrList();
    // 66 pairs of 15 characters and the one leading caret make 991. A 67th would make 1,006, over
    // the limit of 999, and cutting it in the middle would leave a value without its full date.
    EXPECT_LE(list.size(), 999);
    EXPECT_GT(list.size(), 999 - 15);
    // mid(2) skips the two leading carets, so that the pieces alternate between value and date
    // from the first one on.
    const QStringList pieces = list.mid(2).split(u'^');
    ASSERT_EQ(pieces.size() % 2, 0);
    EXPECT_EQ(pieces.size() / 2, (999 - 1) / 15);
    // Whole pairs, in flowsheet order, the newest first as listed; the oldest are left out.
    EXPECT_EQ(pieces.value(0), u"2.4");
    EXPECT_EQ(pieces.value(1), u"11/14/2025");
    // 90 - 66 = 24 results are left out, the indexes 0 to 23. The oldest one kept is 24, which is
    // even and so 2.1, 12 days after 10/01/2025.
    EXPECT_EQ(pieces.mid(pieces.size() - 2), (QStringList{u"2.1"_s, u"10/13/2025"_s}));
}

TEST(FlowsheetTest, SelectingACellShowsCommentsOrComplications) {
    const TFlowsheet f = Mixed();
    // The row counts the titles, so row 2 is entry 1. Column 4 is "Comp", the one that can switch
    // the panel to complications.
    auto s = f.SelectCell(2, 4);
    EXPECT_EQ(s.Caption, u"Complications Noted:");
    EXPECT_EQ(s.Lines.size(), 1);
    EXPECT_FALSE(s.NoResults);
    s = f.SelectCell(2, 1);
    EXPECT_EQ(s.Caption, u"Comments:");
    EXPECT_EQ(s.Lines.size(), 2);
    // "Comp" of an entry without complications shows its comments.
    s = f.SelectCell(1, 4);
    EXPECT_EQ(s.Caption, u"Comments:");
    EXPECT_EQ(s.Lines, QStringList{QStringLiteral("none")});
    // An entry stored without lists, and a row below the entries.
    EXPECT_TRUE(f.SelectCell(3, 0).NoResults);
    EXPECT_TRUE(f.SelectCell(8, 0).NoResults);
}

TEST(FlowsheetTest, EditModeHoldsTheDispositionAndCancelPutsItBack) {
    TFlowsheet f = Mixed();
    // BeginEdit takes a grid row, while Comments takes an entry index, so row 2 here goes with
    // Comments(1) below.
    const auto edit = f.BeginEdit(2);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->EntryNumber, u"11");
    EXPECT_EQ(edit->Date, u"01/19/2026");
    EXPECT_EQ(edit->GroupCaption, u"EDIT MODE - 01/19/2026");
    EXPECT_EQ(edit->Inr, u"2.3");
    EXPECT_EQ(edit->Notice, u"In person");
    EXPECT_EQ(edit->WeeklyDose, u"40");
    EXPECT_TRUE(edit->RemoveComplicationsShown);
    EXPECT_EQ(edit->MemoLines, QStringList{QStringLiteral("Reviewed diet.")});
    EXPECT_EQ(edit->EnteredBy, u"Entered by: OKAFOR,CHIDI");
    // The last comment is taken out of the entry while it is edited, and the memo shows just the
    // rest. Code that reads the comments in edit mode gets the shortened list.
    EXPECT_EQ(f.HeldDisposition().Line, u"Next draw: 02/02/2026 -CO");
    EXPECT_EQ(f.Comments(1), QStringList{QStringLiteral("Reviewed diet.")});
    f.CancelEdit();
    EXPECT_EQ(f.Comments(1), Mixed().Comments(1));
    ASSERT_TRUE(f.BeginEdit(2));
    // Finishing returns the held line but does not put it back, unlike cancelling. The caller has
    // to keep the returned value, or the disposition is lost.
    EXPECT_EQ(f.FinishEdit().Line, u"Next draw: 02/02/2026 -CO");
    EXPECT_EQ(f.Comments(1), QStringList{QStringLiteral("Reviewed diet.")});
    EXPECT_EQ(f.EditRow(), -1);
    // Row 3 is an entry stored without lists and row 0 holds the titles. Neither can be edited, so
    // no edit state comes back.
    EXPECT_FALSE(f.BeginEdit(3));
    EXPECT_FALSE(f.BeginEdit(0));
}

TEST(FlowsheetTest, AnEditChangesOnlyItsEntryAndALoadForgetsIt) {
    TFlowsheet f = Mixed();
    ASSERT_TRUE(f.BeginEdit(2));
    EXPECT_EQ(f.Comments(1), QStringList{QStringLiteral("Reviewed diet.")});
    // Another row: the first is put back before the second is held.
    ASSERT_TRUE(f.BeginEdit(5));
    EXPECT_EQ(f.Comments(1), Mixed().Comments(1));
    // The entry's one comment is now the held line, so an empty list is left and not "none".
    EXPECT_TRUE(f.Comments(4).isEmpty());
    // The stored comment has no "Next draw: " in front, so the prefix is added to the held line.
    EXPECT_EQ(f.HeldDisposition().Line, u"Next draw: Tolerating dose well.");
    for (int e : {0, 2, 3})
        EXPECT_EQ(f.Comments(e), Mixed().Comments(e)) << e;
    f.Load(FixtureLines(QStringLiteral("flowsheet-mixed.txt")), kToday);
    EXPECT_EQ(f.Comments(4), QStringList{QStringLiteral("Tolerating dose well.")});
    EXPECT_EQ(f.EditRow(), -1);
    // Indexes outside the entries give empty results and do not fail, at both ends of the range.
    EXPECT_TRUE(f.Comments(-1).isEmpty());
    EXPECT_TRUE(f.Complications(5).isEmpty());
    EXPECT_EQ(f.User(5), u"");
}

TEST(FlowsheetTest, ALongHistoryKeepsEachEntrysOwnLines) {
    // 4,000 entries whose comment and complication counts run through 0..3 and 0..2 (a count of
    // 0 comments is "none"), every thirteenth with empty counts and no lines.
    QStringList lines;
    struct Expected {
        QStringList Comments, Complications;
        QString User;
    };
    QList<Expected> expected;
    for (int e = 0; e < 4000; ++e) {
        const bool noLists = e % 13 == 12;
        // The cycles of 4 and 3 run against each other, so every pairing of comment and
        // complication counts occurs. One wrong offset would shift all the entries after it.
        const int m = noLists ? 0 : e % 4, c = noLists ? 0 : e % 3;
        Expected x;
        x.User = QStringLiteral("USER,%1").arg(e);
        lines << (noLists ? QString() : QStringLiteral("%1,%2").arg(m).arg(c)) +
                     QStringLiteral(
                         "|01/05/2026^%1^2.1^VOZA^5^35^5|5|5|5|5|5|5^Phone^3260105^%2^^^0")
                         .arg(e + 1)
                         .arg(x.User);
        for (int i = 0; i < m; ++i)
            x.Comments << QStringLiteral("comment %1.%2").arg(e).arg(i);
        for (int i = 0; i < c; ++i)
            x.Complications << QStringLiteral("complication %1.%2").arg(e).arg(i);
        // Comments come first and complications after them, the order in which the counts announce
        // them.
        lines << x.Comments << x.Complications;
        // Changed only after the lines were added, since "none" is what the flowsheet reports and
        // not a line in its input.
        if (!noLists && m == 0) x.Comments = {QStringLiteral("none")};
        expected << x;
    }
    TFlowsheet f;
    f.Load(lines, kToday);
    ASSERT_EQ(f.EntryCount(), expected.size());
    EXPECT_EQ(f.LastEntryIndex(), 3999);
    for (int e = 0; e < f.EntryCount(); ++e) {
        SCOPED_TRACE(e);
        ASSERT_EQ(f.Comments(e), expected[e].Comments);
        ASSERT_EQ(f.Complications(e), expected[e].Complications);
        ASSERT_EQ(f.User(e), expected[e].User);
        ASSERT_EQ(f.RowCells(e + 1).value(4),
                  expected[e].Complications.isEmpty() ? QString() : QStringLiteral(" *"));
        ASSERT_EQ(f.SelectCell(e + 1, 0).NoResults, e % 13 == 12);
    }
}

TEST(HeldDispositionTest, LastLineRules) {
    // The last comment is held, with "Next draw: " added unless it already begins as a
    // disposition. If the last line is an "Edited" note, the line before it is held when it is a
    // disposition. In the case with just "a" before the note nothing is held.
    const struct {
        QStringList Comments;
        QString Held;
        QStringList Remaining;
    } cases[] = {
        {{QStringLiteral("a"), QStringLiteral("Next draw: 1/2")},
         QStringLiteral("Next draw: 1/2"),
         {QStringLiteral("a")}},
        {{QStringLiteral("Missed Appt; return: 1/2")},
         QStringLiteral("Missed Appt; return: 1/2"),
         {}},
        {{QStringLiteral("a"), QStringLiteral("Next draw: 1/2"), QStringLiteral("Edited 1/3 -AP")},
         QStringLiteral("Next draw: 1/2"),
         {QStringLiteral("a"), QStringLiteral("Edited 1/3 -AP")}},
        {{QStringLiteral("a"), QStringLiteral("Edited 1/3 -AP")},
         QString(),
         {QStringLiteral("a"), QStringLiteral("Edited 1/3 -AP")}},
        {{QStringLiteral("a"), QStringLiteral("02/02/2026")},
         QStringLiteral("Next draw: 02/02/2026"),
         {QStringLiteral("a")}},
        {{QStringLiteral("Nextdraw")}, QStringLiteral("Next draw: Nextdraw"), {}},
        {{}, QString(), {}},
    };
    for (const auto& c : cases) {
        const THeldDisposition held = SplitHeldDisposition(c.Comments);
        EXPECT_EQ(held.Line, c.Held);
        EXPECT_EQ(held.Remaining, c.Remaining);
        // Restoring must give back the very lines that were split. "Nextdraw" is held as "Next
        // draw: Nextdraw" but returns without the prefix, and a line taken from ahead of an
        // "Edited" note returns to its place there.
        EXPECT_EQ(RestoreHeldDisposition(held), c.Comments);
    }
}

TEST(FlowsheetHandOverTest, OutsideLastEntryFillsTheLabAndTheSchedule) {
    // The entry handed over is index 2, the first with the highest entry number, and not the last
    // one in the list.
    const auto h = HandOverLastEntry(Mixed(), 5, false, QStringLiteral("TEMPSAVE"));
    EXPECT_EQ(h.LabPhone, u"555-0100");
    EXPECT_EQ(h.LabFax, u"555-0101");
    EXPECT_EQ(h.OutsideLocation, u"City Lab");
    EXPECT_TRUE(h.ShowOutsideLabPage);
    EXPECT_TRUE(h.Schedule.FromLastEntry);
    EXPECT_EQ(h.Schedule.Caption(), u"Current Daily Dosing");
    EXPECT_EQ(h.Schedule.DayMg,
              (std::array<QString, 7>{QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"),
                                      QStringLiteral("7.5"), QStringLiteral("5"),
                                      QStringLiteral("5"), QStringLiteral("0")}));
    // 5 + 5 + 5 + 7.5 + 5 + 5 + 0 = 32.5, added up from the texts of the seven days.
    EXPECT_DOUBLE_EQ(h.Schedule.WeekMg(), 32.5);
    EXPECT_DOUBLE_EQ(h.Schedule.PillStrength, 2.5);
    EXPECT_EQ(h.Schedule.PillStrengthText, u"2.5");
    EXPECT_EQ(h.ContinuedVisitCode, u"2");
    EXPECT_EQ(h.ContinuedEntryIndex, 2);
}

TEST(FlowsheetHandOverTest, TemporarilySavedEntryStartsThePanel) {
    TFlowsheet f;
    // The laboratory field carries name, phone and fax, parted by bars. The final field, 1 here,
    // is the visit code that the continued entry reports.
    f.Load({Entry(1),
            QStringLiteral("2,0|03/02/2026^2^3.4^City Lab|555-0100|555-0101^5^35^5|5|5|5|5|5|5^By "
                           "phone^3260302^AP^^^1"),
            QStringLiteral("Felt well."), QStringLiteral("Next draw: 03/16/2026")},
           kToday);
    const TContinuedEntry c = HandOverLastEntry(f, 5, false, QStringLiteral("TEMPSAVE")).Continued;
    EXPECT_EQ(c.Index, 1);
    EXPECT_EQ(c.VisitCode, u"1");
    // The old disposition is blanked but its line is kept, so the list still has two lines.
    EXPECT_EQ(c.Comments, (QStringList{QStringLiteral("Felt well."), QString()}));
    EXPECT_TRUE(c.OutsideLab);
    EXPECT_EQ(c.Location, u"City Lab");
    EXPECT_EQ(c.Fax, u"555-0101");
    EXPECT_EQ(c.NewInr, u"3.4");
    EXPECT_EQ(c.DateDrawn, u"03/02/2026");
    EXPECT_EQ(c.Notice, u"By phone");
    // The same flowsheet without "TEMPSAVE" continues nothing, and index -1 says so.
    EXPECT_EQ(HandOverLastEntry(f, 5, false, QString()).Continued.Index, -1);

    f.Load({Entry(1)}, kToday);
    const TContinuedEntry own =
        HandOverLastEntry(f, 5, false, QStringLiteral("TEMPSAVE")).Continued;
    // An entry from the clinic's own laboratory is continued too, but its INR is not carried over
    // as a new outside result. Its "none" becomes one empty line.
    EXPECT_FALSE(own.OutsideLab);
    EXPECT_EQ(own.NewInr, u"");
    EXPECT_EQ(own.Comments, QStringList{QString()});
}

TEST(FlowsheetHandOverTest, OwnLabLeavesTheLocationEmptyAndNoMilligramsSuggestOneTablet) {
    TFlowsheet f;
    f.Load({QStringLiteral("0,0|01/05/2026^1^2.1^VOZA|555-1|555-2^0^35^^Phone")}, kToday);
    auto h = HandOverLastEntry(f, 2.5, false, QString());
    EXPECT_EQ(h.OutsideLocation, u"");
    EXPECT_FALSE(h.ShowOutsideLabPage);
    EXPECT_EQ(h.LabPhone, u"555-1");
    // The entry has no daily doses, so the schedule is a suggestion and not a copy of the last
    // one.
    EXPECT_FALSE(h.Schedule.FromLastEntry);
    EXPECT_EQ(h.Schedule.Caption(), u"Suggested Daily Dosing");
    EXPECT_DOUBLE_EQ(h.Schedule.PillStrength, 2.5); // strength "0" gives the clinic's default
    EXPECT_DOUBLE_EQ(h.Schedule.PrevPillStrength, 0);
    EXPECT_EQ(h.ContinuedEntryIndex, -1);

    f.Load({QStringLiteral("0,0|01/05/2026^1^2.1^VOZA^7.5^35^^Phone")}, kToday);
    // The last entry's strength is reported as the previous one when there are no daily doses to
    // take over. The mixed flowsheet has them, so 0 is given there.
    EXPECT_DOUBLE_EQ(HandOverLastEntry(f, 5, false, QString()).Schedule.PrevPillStrength, 7.5);
    EXPECT_DOUBLE_EQ(HandOverLastEntry(Mixed(), 5, false, QString()).Schedule.PrevPillStrength, 0);

    // With no entries at all there is still a schedule to start from, at the default strength of
    // 5, and the laboratory fields stay empty.
    h = HandOverLastEntry(TFlowsheet(), 5, true, QString());
    EXPECT_FALSE(h.Schedule.FromLastEntry);
    EXPECT_FALSE(h.Schedule.RecordWeeklyDose);
    EXPECT_EQ(h.Schedule.PillStrengthText, u"5");
    EXPECT_EQ(h.OutsideLocation, u"");
}

} // namespace
