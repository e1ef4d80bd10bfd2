// The Flowsheet page from captured "KXPL1 FLOWTT" answers: the grid and its scrolling, the
// comment area on selection, the page's messages and the edit-mode row selection.

#include "flowsheetpage.h"
#include "sessionfixture.h"
#include "testboxes.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 1, 5);

class FlowsheetPageTest : public ::testing::Test {
protected:
    // The session is filled first, because LoadFromSession takes the entries from it. The size is
    // fixed before showing and the wait comes last, since clicks and scroll positions need a
    // laid-out, exposed window. Loading again replaces the page but keeps the same session object.
    void Load(const QStringList& lines) {
        LoadFlowsheet(FSession, lines, kToday);
        FPage = std::make_unique<TfraFlowsheet>(FSession);
        FPage->resize(760, 420);
        FPage->LoadFromSession();
        FPage->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FPage.get()));
    }
    template <typename T> T* Find(const char* name) const {
        T* w = FPage->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableWidget* Grid() const { return Find<QTableWidget>("stgAC"); }
    // Presses a cell as the user does (grid row = table row + 1).
    void ClickCell(int gridRow, int column) {
        // Callers count the header as row 0, so gridRow 1 is table row 0. The scroll must come
        // before visualRect, which gives viewport coordinates: a row outside the view would have
        // its centre where no click can land. The press goes to the viewport because that is the
        // widget in which an item view takes its mouse events.
        QTableWidget* grid = Grid();
        grid->scrollTo(grid->model()->index(gridRow - 1, column));
        const QRect r = grid->visualRect(grid->model()->index(gridRow - 1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString CommentCaption() const { return Find<QLabel>("lblComm")->text(); }
    QString Comments() const { return Find<QPlainTextEdit>("memComm")->toPlainText(); }

    // Declared before FPage, so the page is destroyed while its session still exists.
    TPatientSession FSession;
    std::unique_ptr<TfraFlowsheet> FPage;
};

TEST_F(FlowsheetPageTest, TwelveEntriesFillTheGridScrolledToTheLastEntries) {
    Load(PageFixtureLines(QStringLiteral("flowsheet-12.txt")));
    QTableWidget* grid = Grid();
    ASSERT_EQ(FSession.Flowsheet.EntryCount(), 12);
    // One row per result line below the header; rows past the last entry stay empty.
    EXPECT_EQ(grid->rowCount(), 34);
    EXPECT_EQ(grid->columnCount(), 5);
    const QStringList titles{QStringLiteral("INR date"), QStringLiteral("INR"),
                             QStringLiteral("Pt Notice"), QStringLiteral("TWD"),
                             QStringLiteral("Comp")};
    const QList<int> widths{66, 53, 53, 53, 42};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles[c]);
        EXPECT_GE(grid->columnWidth(c), widths[c]);
    }
    // Table rows count from 0, so row 3 is the fourth entry. The INR stays text, which lets ">8"
    // show as it came.
    EXPECT_EQ(grid->item(3, 0)->text(), u"10/27/2025");
    EXPECT_EQ(grid->item(3, 1)->text(), u">8");
    EXPECT_EQ(grid->item(3, 2)->text(), u"Phone");
    EXPECT_EQ(grid->item(3, 3)->text(), u"35");
    // The fifth entry carries the mark, while the fourth has an item with empty text. Row 12, the
    // first past the twelve entries, has no item at all, so code reading the grid must allow for
    // null.
    EXPECT_EQ(grid->item(4, 4)->text(), u" *");
    EXPECT_EQ(grid->item(3, 4)->text(), u"");
    EXPECT_EQ(grid->item(12, 0), nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(FlowsheetPageTest, FewerThanTenEntriesStayAtTheTop) {
    QStringList lines = PageFixtureLines(QStringLiteral("flowsheet-12.txt"));
    Load(lines.mid(0, 25)); // nine entries
    ASSERT_EQ(FSession.Flowsheet.EntryCount(), 9);
    EXPECT_EQ(Grid()->verticalScrollBar()->value(), 0);
}

// `count` entries of two comment lines each: three result lines an entry.
QStringList LongHistory(int count) {
    // The leading "2,0" announces two comment lines and no complications, so each entry takes
    // three lines and 300 entries give 900. Entries are a week apart and numbered from 1: i = 2
    // gives 01/18/2016 and number 3.
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const QString day = QDate(2016, 1, 4).addDays(7 * i).toString(QStringLiteral("MM/dd/yyyy"));
        lines
            << QStringLiteral("2,0|%1^%2^2.4^VOZA^5^35^^Phone^^PRAXIS,ANNA^^^0").arg(day).arg(i + 1)
            << QStringLiteral("Reviewed diet.") << QStringLiteral("Next draw: in one week");
    }
    return lines;
}

// The grid's view holds `rows` whole rows below its header.
int GridHeightFor(const QTableWidget& grid, int rows) {
    // The header and the frame on both sides take height that shows no rows, so they are added to
    // the rows' own height. The multiplication relies on rows having the default height.
    return grid.horizontalHeader()->height() + 2 * grid.frameWidth() +
           rows * grid.verticalHeader()->defaultSectionSize();
}

TEST_F(FlowsheetPageTest, TheLastEntrySitsOnTheBottomRowWhateverTheGridsHeight) {
    struct Case {
        int Entries, RowsInView;
    } cases[] = {
        {12, TFlowsheet::DesignedRowsInView}, // the designed view: entry 5 at the top
        {12, 30},                             // all fit: empty rows fill the view, no more
        {300, TFlowsheet::DesignedRowsInView},
        {300, 45}, // a tall window
    };
    for (const Case& c : cases) {
        const QStringList lines = c.Entries == 12
                                      ? PageFixtureLines(QStringLiteral("flowsheet-12.txt"))
                                      : LongHistory(c.Entries);
        LoadFlowsheet(FSession, lines, kToday);
        FPage = std::make_unique<TfraFlowsheet>(FSession);
        FPage->LoadFromSession();
        QTableWidget* grid = Grid();
        FPage->resize(760, 400);
        FPage->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FPage.get()));
        // The page grows by what the grid needs beyond what it has.
        FPage->resize(760, FPage->height() + GridHeightFor(*grid, c.RowsInView) - grid->height());
        // The resize reaches the layout and the scrolling through events, which must run before
        // anything is measured. Its amount starts from the laid-out grid height, so the page has
        // to be shown first.
        QApplication::processEvents();
        SCOPED_TRACE(testing::Message() << c.Entries << " entries, " << c.RowsInView << " rows");
        // The division drops a partly visible row. Without this exact count the positions below
        // would mean nothing, so the test stops here if it is off.
        ASSERT_EQ(grid->viewport()->height() / grid->rowHeight(0), c.RowsInView);

        // A row per result line (the header's among them), whatever shows.
        EXPECT_EQ(grid->rowCount() + 1, lines.size());
        const int last = c.Entries - 1;
        const QRect view = grid->viewport()->rect();
        const QRect lastRect = grid->visualRect(grid->model()->index(last, 0));
        EXPECT_TRUE(view.contains(lastRect));
        if (c.Entries > c.RowsInView) {
            // The last entry on the bottom row, nothing below it.
            EXPECT_EQ(grid->rowAt(view.bottom()), last);
            // With 300 entries and 45 rows, table row 255 is at the top and 299 at the bottom.
            // TopRow counts the header as row 0 and so answers 256, one more than the table row.
            EXPECT_EQ(grid->rowAt(0), c.Entries - c.RowsInView);
            EXPECT_EQ(grid->rowAt(0), FSession.Flowsheet.TopRow(c.RowsInView) - 1);
            EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
        } else {
            // Every entry from the top, empty rows to the bottom of the view and no run below.
            EXPECT_EQ(grid->rowAt(0), 0);
            EXPECT_EQ(grid->rowAt(view.bottom()), c.RowsInView - 1);
            EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
        }
        // Rows beyond the last entry are hidden except for those needed to fill the view, which is
        // what ends the scroll range at the last entry. The 12-entry fixture has 34 table rows:
        // with 30 in view, rows 0 to 29 show and 4 are hidden. The 300 entries have 899 table
        // rows, of which 300 show.
        int shown = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            shown += grid->isRowHidden(r) ? 0 : 1;
        EXPECT_EQ(shown, qMax(c.Entries, c.RowsInView));
    }
}

TEST_F(FlowsheetPageTest, ResizingKeepsTheLastEntryOnTheBottomRowUntilTheUserScrollsAway) {
    Load(LongHistory(300));
    QTableWidget* grid = Grid();
    const int last = FSession.Flowsheet.EntryCount() - 1;
    // bottom() is the last pixel inside the viewport, so rowAt finds the row that touches the
    // lower edge; one pixel further would be outside.
    const auto bottomRow = [grid] { return grid->rowAt(grid->viewport()->rect().bottom()); };
    // The view goes from 40 rows down to 10 and back up to 25, so shrinking and growing must both
    // keep the last entry at the bottom.
    for (int rows : {40, 10, 25}) {
        FPage->resize(760, FPage->height() + GridHeightFor(*grid, rows) - grid->height());
        QApplication::processEvents();
        EXPECT_EQ(bottomRow(), last) << rows;
    }
    // Scrolled away, the view stays where the user left it.
    grid->verticalScrollBar()->setValue(0);
    FPage->resize(760, FPage->height() + GridHeightFor(*grid, 12) - grid->height());
    QApplication::processEvents();
    EXPECT_EQ(grid->rowAt(0), 0);
    // Back at the end, it follows again.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    FPage->resize(760, FPage->height() + GridHeightFor(*grid, 30) - grid->height());
    QApplication::processEvents();
    EXPECT_EQ(bottomRow(), last);
}

TEST_F(FlowsheetPageTest, SelectingACellShowsCommentsOrComplications) {
    // The two leading counts say how many of the following lines are comments and how many are
    // complications. "2,1" takes three lines: two comments, then one complication. "0,0" takes
    // none, so the next line is already the next entry.
    Load({QStringLiteral(
              "0,0|01/05/2026^10^1.7^VOZA^5^35^5|5|5|5|5|5|5^Phone^3260105.1^PRAXIS,ANNA^^^0"),
          QStringLiteral("2,1|01/19/2026^11^2.3^VOZA^5^40^^In person^3260119.1^OKAFOR,CHIDI^^^1"),
          QStringLiteral("Reviewed diet."), QStringLiteral("Next draw: 02/02/2026 -CO"),
          QStringLiteral("01/17/2026 - Gum bleeding after dental cleaning."),
          QStringLiteral("1,0|02/02/2026^12^2.6^VOZA^5^40^^Phone^3260202.1^PRAXIS,ANNA^^^0"),
          QStringLiteral("Tolerating dose well.")});
    struct Case {
        int Row, Column;
        QString Caption, Lines;
    } cases[] = {
        {1, 0, QStringLiteral("Comments:"), QStringLiteral("none")},
        {2, 1, QStringLiteral("Comments:"),
         QStringLiteral("Reviewed diet.\nNext draw: 02/02/2026 -CO")},
        {2, 4, QStringLiteral("Complications Noted:"),
         QStringLiteral("01/17/2026 - Gum bleeding after dental cleaning.")},
        // "Comp" of an entry without complications shows its comments.
        {3, 4, QStringLiteral("Comments:"), QStringLiteral("Tolerating dose well.")},
        {1, 4, QStringLiteral("Comments:"), QStringLiteral("none")},
    };
    // No box is expected: an entry with "0,0" shows "none", unlike an entry without counts, which
    // brings up a warning.
    TTestMessageBoxes boxes;
    for (const Case& c : cases) {
        ClickCell(c.Row, c.Column);
        EXPECT_EQ(CommentCaption(), c.Caption) << c.Row << "," << c.Column;
        EXPECT_EQ(Comments(), c.Lines) << c.Row << "," << c.Column;
    }
    // The keyboard selects as well.
    Grid()->setFocus();
    // The last case left the cell at row 1, column 4, so Down reaches the "Comp" cell of row 2,
    // the entry with a complication.
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(CommentCaption(), u"Complications Noted:");
    EXPECT_EQ(Comments(), u"01/17/2026 - Gum bleeding after dental cleaning.");
}

TEST_F(FlowsheetPageTest, EmptyCountsAndEmptyRowsHaveNoResults) {
    // An entry line without counts has no comment list and takes one line; the rows below the
    // last entry (one per result line) hold no entry.
    Load({QStringLiteral("|02/02/2026^12^^^5^40^^Letter^3260202.1^^A Fib^2.0-3.0^3"),
          QStringLiteral("2,0|02/16/2026^13^2.6^VOZA^5^40^^Phone^3260216.1^PRAXIS,ANNA^^^0"),
          QStringLiteral("Reviewed diet."), QStringLiteral("Next draw: 03/02/2026 -AP")});
    ASSERT_EQ(Grid()->rowCount(), 3);
    EXPECT_EQ(Grid()->item(0, 0)->text(), u"02/02/2026");
    EXPECT_EQ(Grid()->item(1, 0)->text(), u"02/16/2026");
    // Row 1 is the entry without counts and row 3 the row without an entry; both must give the
    // same box and an empty comment area, not "none".
    for (int row : {1, 3}) {
        TTestMessageBoxes boxes;
        boxes.Expect(QStringLiteral("No Results"), QStringLiteral("No results for this entry"),
                     MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        ClickCell(row, 1);
        EXPECT_EQ(CommentCaption(), u"Comments:");
        EXPECT_EQ(Comments(), u"");
    }
    TTestMessageBoxes boxes;
    // The entry after the one without counts still finds both its comments, so the missing counts
    // shifted no lines.
    ClickCell(2, 1);
    EXPECT_EQ(Comments(), u"Reviewed diet.\nNext draw: 03/02/2026 -AP");
}

TEST_F(FlowsheetPageTest, EqualEntryNumbersKeepTheFirstAsTheLastEntered) {
    Load({QStringLiteral("0,0|01/05/2026^7^1.7^VOZA^5^35^^Phone^^A^^^0"),
          QStringLiteral("0,0|01/12/2026^9^2.2^VOZA^5^35^^Phone^^B^^^0"),
          QStringLiteral("0,0|01/19/2026^9^2.4^City Lab|555-0100|555-0101^5^35^^Phone^^C^^^2")});
    // Entries 7, 9 and 9: the index counts from 0, so 1 is the first of the two nines. A later
    // entry must be strictly higher to take its place.
    EXPECT_EQ(FSession.Flowsheet.LastEntryIndex(), 1);
    EXPECT_EQ(FSession.Flowsheet.HighestEntryNumber(), u"9");
    // The grid shows entries in the order they came, whatever their numbers.
    EXPECT_EQ(Grid()->item(1, 1)->text(), u"2.2");
    EXPECT_EQ(Grid()->item(2, 1)->text(), u"2.4");
}

TEST_F(FlowsheetPageTest, ShowingThePageWithoutEntriesExplainsAndOffersNoEdit) {
    Load({});
    TTestMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("No Flowsheet Entries"),
        QStringLiteral(
            "This tab is designed for editing existing flowsheet entries,\r\nbut none are yet "
            "available for this patient.\r\n\r\nPlease use the Enter Information tab to create "
            "an initial entry."),
        MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    FPage->PageShown();
    EXPECT_FALSE(Find<QPushButton>("btnEdit")->isEnabled());
}

TEST_F(FlowsheetPageTest, LeavingWithTheDailyDosingOpenAsksToAcceptOrCancel) {
    Load(PageFixtureLines(QStringLiteral("flowsheet-12.txt")));
    TTestMessageBoxes boxes;
    // With false the page may be left at once. The box is set up only after this call, so it can
    // belong only to the call with true, which refuses to let the page go.
    EXPECT_TRUE(FPage->PageLeaving(false));
    boxes.Expect(QStringLiteral("Accept Changes"),
                 QStringLiteral("Please ACCEPT or CANCEL changes to daily dosing"),
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(FPage->PageLeaving(true));
}

TEST_F(FlowsheetPageTest, EditModeRowHoldsTheDispositionUntilCancelled) {
    Load({QStringLiteral("2,1|01/19/2026^11^2.3^VOZA^5^40^^In person^3260119.1^OKAFOR,CHIDI^^^1"),
          QStringLiteral("Reviewed diet."), QStringLiteral("Next draw: 02/02/2026 -CO"),
          QStringLiteral("01/17/2026 - Gum bleeding after dental cleaning."),
          QStringLiteral("1,0|02/02/2026^12^2.6^VOZA^5^40^^Phone^3260202.1^^^^0"),
          QStringLiteral("Tolerating dose well.")});
    auto* btnEdit = Find<QPushButton>("btnEdit");
    auto* gbxEdit = Find<QGroupBox>("gbxEdit");
    EXPECT_FALSE(gbxEdit->isVisible());
    {
        TTestMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Select Row"),
                     QStringLiteral("Select row to edit any or all contents (including COMMENTS)."),
                     MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        // This click switches edit mode on and asks for a row; the click on a cell further down
        // then opens the fields.
        QTest::mouseClick(btnEdit, Qt::LeftButton);
    }
    EXPECT_TRUE(FPage->EditMode());
    EXPECT_EQ(Find<QLabel>("lblACAct")->text(), u"EDIT MODE");
    EXPECT_EQ(btnEdit->text(), u"Edit &Complete");
    EXPECT_EQ(Find<QLabel>("lblACAct")->palette().color(QPalette::WindowText), QColor(Qt::yellow));

    ClickCell(1, 2);
    EXPECT_TRUE(gbxEdit->isVisible());
    EXPECT_FALSE(Grid()->isEnabled());
    EXPECT_EQ(gbxEdit->title(), u"EDIT MODE - 01/19/2026");
    EXPECT_EQ(Find<QLineEdit>("edtEditINR")->text(), u"2.3");
    EXPECT_EQ(Find<QLineEdit>("edtPN")->text(), u"In person");
    EXPECT_EQ(Find<QLineEdit>("edtTWD")->text(), u"40");
    EXPECT_EQ(Find<QPlainTextEdit>("memEDIT")->toPlainText(), u"Reviewed diet.");
    EXPECT_EQ(Find<QLabel>("lblEnteredBy")->text(), u"Entered by: OKAFOR,CHIDI");
    EXPECT_TRUE(Find<QCheckBox>("ckbEditCompR")->isVisible());
    // The last comment line is taken out of the entry and held apart, so the memo and Comments(0)
    // have one line left of two. Whatever ends edit mode must put it back, or the entry would lose
    // its next draw.
    EXPECT_EQ(FSession.Flowsheet.HeldDisposition().Line, u"Next draw: 02/02/2026 -CO");
    EXPECT_EQ(FSession.Flowsheet.Comments(0), QStringList{QStringLiteral("Reviewed diet.")});

    QTest::mouseClick(Find<QPushButton>("btnEditCan"), Qt::LeftButton);
    EXPECT_FALSE(FPage->EditMode());
    EXPECT_FALSE(gbxEdit->isVisible());
    EXPECT_EQ(gbxEdit->title(), u"EDIT MODE");
    EXPECT_TRUE(Grid()->isEnabled());
    EXPECT_EQ(Find<QLabel>("lblACAct")->text(),
              u"Anticoagulation Activity (in order of INR entry)");
    ClickCell(1, 0);
    EXPECT_EQ(Comments(), u"Reviewed diet.\nNext draw: 02/02/2026 -CO");

    // An entry without complications or user; its last comment is read as the next draw.
    {
        TTestMessageBoxes boxes;
        boxes.ExpectContaining(QStringLiteral("Select Row"), QStringLiteral("Select row"),
                               MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        QTest::mouseClick(btnEdit, Qt::LeftButton);
    }
    ClickCell(2, 0);
    EXPECT_FALSE(Find<QCheckBox>("ckbEditCompR")->isVisible());
    EXPECT_EQ(Find<QLabel>("lblEnteredBy")->text(), u"");
    // The only comment is held as the disposition and gets the missing "Next draw: " in front. The
    // prefix belongs to the held line alone: after "Edit Complete" the entry has its comment as it
    // was.
    EXPECT_EQ(FSession.Flowsheet.HeldDisposition().Line, u"Next draw: Tolerating dose well.");
    // "Edit Complete" with a row chosen puts the held line back.
    QTest::mouseClick(btnEdit, Qt::LeftButton);
    EXPECT_FALSE(FPage->EditMode());
    EXPECT_EQ(FSession.Flowsheet.Comments(1), QStringList{QStringLiteral("Tolerating dose well.")});
}

} // namespace
