/*
 * Tests the list box through its calls and through real key and mouse events. Records go in whole,
 * the pieces and tab settings decide what is displayed, and the first field serves as identifier.
 * Other tests cover check marks, selection, custom drawing and hints. Long lists hold only part of
 * their data and fetch more through OnNeedData, which a synthetic record source answers here.
 */
#include "kxlistbox.h"
#include "kxlisterror.h"
#include "syntheticsource.h"
#include "testenv.h"
#include "thrown.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct ListBoxTest : ::testing::Test {
    QWidget form;
    // Owned by form, which deletes it as a child widget.
    TKXListBox* list = new TKXListBox(&form);
    int changes = 0;
    ListBoxTest() {
        form.resize(300, 240);
        list->setGeometry(0, 0, 260, 200);
        list->OnChange = [this](TKXListBox*) { ++changes; };
        form.show();
        // ASSERT can't be used in a constructor, since it returns from the function with a void
        // return.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // x is measured from the left edge of the row: a few pixels hit the check box, 100 lands on
    // the text.
    QPoint RowPoint(int row, int x) const {
        const QRect r = list->visualRect(list->ListModel()->index(row));
        return QPoint(r.left() + x, r.center().y());
    }
};
} // namespace

TEST_F(ListBoxTest, PiecesAndTabsShapeTheDisplayAndIdentifierIsField1) {
    list->SetPieces(QStringLiteral("2,3"));
    list->Items().Add(QStringLiteral("7^CLINIC B^ROOM 2"));
    EXPECT_EQ(list->DisplayText(0), QStringLiteral("CLINIC B ROOM 2"));
    // The item is already in the list, so its display text has to be built again from the stored
    // record.
    list->SetTabPositions(QStringLiteral("5,45"));
    EXPECT_EQ(list->DisplayText(0), QStringLiteral("CLINIC B\tROOM 2"));
    list->SetItemIndex(0);
    EXPECT_EQ(list->ItemID(), QStringLiteral("7"));
    EXPECT_EQ(list->ItemIEN(), 7);
    list->Items().Add(QStringLiteral("x12^OTHER"));
    // The number form of an identifier is 0 when the field isn't a number, and also when the index
    // is past the end.
    EXPECT_EQ(list->GetIEN(1), 0);
    EXPECT_EQ(list->GetIEN(5), 0);
}

TEST_F(ListBoxTest, RebuildingDisplayKeepsReferencesAndChecks) {
    list->AddReference(QStringLiteral("1^A^X"), QStringLiteral("ref-a"));
    list->SetChecked(0, true);
    // The display text changes from the whole record to field 3, while the data attached to the
    // row must stay.
    list->SetPieces(QStringLiteral("3"));
    EXPECT_EQ(list->DisplayText(0), QStringLiteral("X"));
    EXPECT_EQ(list->References(0), QVariant(QStringLiteral("ref-a")));
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(list->IndexOfReference(QStringLiteral("ref-a")), 0);
    EXPECT_EQ(list->IndexOfReference(QStringLiteral("none")), -1);
    // Only row 0 exists. Reading past the end throws, whereas searching for an unknown reference
    // just gives -1.
    if (const auto e = Thrown<EKXListError>([&] { list->References(1); })) {
        EXPECT_EQ(e->Message(), QStringLiteral("List Index Out of Bounds"));
    }
}

TEST_F(ListBoxTest, SelectionCallsWithoutAMatchLeaveTheSelection) {
    list->Items().Assign(
        {QStringLiteral("10^TEN"), QStringLiteral("20^TWENTY"), QStringLiteral("20^AGAIN")});
    // Two records share the identifier 20, and the first one wins.
    EXPECT_EQ(list->SelectByID(QStringLiteral("20")), 1);
    // Identifiers are compared whole: "2" doesn't match "20", and row 1 stays selected.
    EXPECT_EQ(list->SelectByID(QStringLiteral("2")), -1);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->SelectByIEN(10), 0);
    EXPECT_EQ(list->SelectByIEN(99), -1);
    EXPECT_EQ(list->ItemIndex(), 0);
    // The record text decides between the two rows with identifier 20, so the result is 2 rather
    // than 1.
    EXPECT_EQ(list->SetExactByIEN(20, QStringLiteral("20^AGAIN")), 2);
}

TEST_F(ListBoxTest, VerifyUniqueDropsAnAmbiguousMatch) {
    list->Items().Assign({QStringLiteral("CVA"), QStringLiteral("DVT"), QStringLiteral("DVT2")});
    // Both DVT and DVT2 start with "DV", so the proposed row 1 is refused and nothing stays
    // selected.
    EXPECT_EQ(list->VerifyUnique(1, QStringLiteral("DV")), -1);
    EXPECT_EQ(list->ItemIndex(), -1);
    // Only CVA starts with "C", so row 0 is accepted and receives the focus too.
    EXPECT_EQ(list->VerifyUnique(0, QStringLiteral("C")), 0);
    EXPECT_EQ(list->FocusIndex(), 0);
}

TEST_F(ListBoxTest, CheckBoxClicksMakeTheCheckedString) {
    list->Items().Assign(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    list->SetCheckBoxes(true);
    QList<int> clicked;
    list->OnClickCheck = [&](TKXListBox*, int i) { clicked.append(i); };
    // Five pixels in lies on the check box, so rows 1 and 3 are toggled.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(1, 5));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(3, 5));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      RowPoint(2, 100)); // on the text: no toggle
    EXPECT_EQ(list->CheckedString(), QStringLiteral("0101"));
    EXPECT_EQ(clicked, (QList<int>{1, 3}));
    // Now a click on the text counts too, and the same point that did nothing before checks row 2.
    list->SetCheckEntireLine(true);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(2, 100));
    EXPECT_EQ(list->CheckedString(), QStringLiteral("0111"));
    // Only "1" checks a row. The x and the two missing positions leave their rows unchecked, which
    // also clears the earlier marks.
    list->SetCheckedString(QStringLiteral("1x"));
    EXPECT_EQ(list->CheckedString(), QStringLiteral("1000"));
}

TEST_F(ListBoxTest, GrayedCyclesThroughThreeStatesWithSpace) {
    list->Items().Assign({QStringLiteral("A"), QStringLiteral("B")});
    list->SetCheckBoxes(true);
    list->SetAllowGrayed(true);
    list->setFocus();
    // Space acts on the focused row, so Down first moves the focus to row 0.
    QTest::keyClick(list, Qt::Key_Down);
    QString states;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(list, Qt::Key_Space);
        states += list->CheckedString().left(1);
    }
    // One digit per key press: from unchecked the row goes to grayed (2), then checked (1), then
    // back to unchecked (0).
    EXPECT_EQ(states, QStringLiteral("210"));
}

TEST_F(ListBoxTest, KeysMoveTheFocusAndTheSelectionFollows) {
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines.append(QStringLiteral("ITEM %1").arg(i, 2, 10, QChar(u'0')));
    list->Items().Assign(lines);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 0);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->ItemIndex(), 1);
    QTest::keyClick(list, Qt::Key_PageDown);
    // A page is one row less than the view shows, so one row of the old page stays in sight.
    EXPECT_EQ(list->ItemIndex(), 1 + list->VisibleRows() - 1);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->ItemIndex(), 49);
    // Already on the last row, so the index stays at 49 and no change is reported.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 49);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->ItemIndex(), 0);
    // Six keys were pressed, but the Down on the last row changed nothing.
    EXPECT_EQ(changes, 5); // once per new index
}

TEST_F(ListBoxTest, RightClickSelectsAndBelowTheLastItemClears) {
    list->Items().Assign({QStringLiteral("A"), QStringLiteral("B")});
    list->SetRightClickSelect(true);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, RowPoint(1, 20));
    EXPECT_EQ(list->ItemIndex(), 1);
    // Two short rows end far above y = 180, so this point is inside the view but on no item.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(20, 180));
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ListBoxTest, SortedListAddsInOrderInBothLists) {
    list->SetSorted(true);
    list->Items().Add(QStringLiteral("3^C"));
    list->Items().Add(QStringLiteral("2^B"));
    EXPECT_EQ(list->Items().Get(0), QStringLiteral("2^B"));
    // Without pieces the whole record is displayed, so both lists hold the same text.
    EXPECT_EQ(list->DisplayText(0), QStringLiteral("2^B"));
}

TEST_F(ListBoxTest, HideSynonymsNeedsALongList) {
    if (const auto e = Thrown<EKXListError>([&] { list->SetHideSynonyms(true); })) {
        EXPECT_EQ(e->Message(), QStringLiteral("Hide Synonyms only allowed on Long Lists"));
    }
    // Has to come first: the same call to SetHideSynonyms is refused on a normal list.
    list->SetLongList(true);
    list->Items().Assign(
        {QStringLiteral("ASPIRIN"), QStringLiteral("ASA <ASPIRIN>"), QStringLiteral("BAYER")});
    list->SetHideSynonyms(true);
    EXPECT_TRUE(list->isRowHidden(1));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    // The first Down selects row 0, and this one has to pass over hidden row 1.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 2); // the synonym is skipped
}

TEST_F(ListBoxTest, LongListBrowsesAMillionRecordsByKeys) {
    const TSyntheticSource source(1000000);
    list->SetPieces(QStringLiteral("2"));
    list->SetLongList(true);
    // Answers a request for more records from the given start, forward for a positive direction
    // and backward otherwise, in blocks of at most 44.
    list->OnNeedData = [&](TKXListBox* l, const QString& start, int direction, int) {
        l->ForDataUse(direction > 0 ? source.Forward(start, 44) : source.Backward(start, 44));
    };
    // Fetches the first block, so pieces, long-list mode and the handler must be set before it.
    list->InitLongList(QString());
    list->setFocus();
    int last = 0, maxHeld = 0;
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(list, Qt::Key_PageDown);
        const int record = list->ItemID().toInt();
        // The first key starts with nothing selected, so it has no earlier record to compare with.
        // After that each page must advance by exactly the view's rows less one, which shows that
        // no record is skipped or repeated where blocks meet.
        if (i > 0) {
            ASSERT_EQ(record, last + list->VisibleRows() - 1);
        }
        last = record;
        maxHeld = std::max(maxHeld, list->Count());
    }
    // The list must not grow with the distance travelled: it may hold 1000 records plus one
    // freshly fetched block of 44.
    EXPECT_LE(maxHeld, 1000 + 44);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->ItemID().toInt(), 1000000);
    // The bar shows the place in the whole list, from 0 at the first record to 100 at the last,
    // not a row number.
    EXPECT_EQ(list->LongScrollBar()->value(), 100);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->ItemID().toInt(), 1);
    EXPECT_EQ(list->LongScrollBar()->value(), 0);
}

TEST_F(ListBoxTest, OwnerDrawingReplacesTheRowAndBeforeDrawComesFirst) {
    list->Items().Assign({QStringLiteral("A"), QStringLiteral("B")});
    QList<int> before, drawn;
    list->OnBeforeDraw = [&](TKXListBox*, int i, const QRect&, QStyle::State) { before.append(i); };
    list->OnDrawItem = [&](TKXListBox*, QPainter& p, int i, const QRect& r, QStyle::State) {
        drawn.append(i);
        p.fillRect(r, Qt::red);
    };
    QCoreApplication::processEvents(); // the view lays its rows out on a zero timer
    // Showing the form may have painted the rows already, so only the grab below is counted.
    before.clear();
    drawn.clear();
    // Grabbing paints the view once, so each handler should see rows 0 and 1 once.
    const QImage image = list->viewport()->grab().toImage();
    EXPECT_EQ(before, (QList<int>{0, 1}));
    EXPECT_EQ(drawn, (QList<int>{0, 1}));
    // A point near the top left of row 0, where the handler's red must have replaced the normal
    // row.
    EXPECT_EQ(image.pixelColor(5, 3), QColor(Qt::red));
}

TEST_F(ListBoxTest, HintsAreSavedByNameAndPutBack) {
    auto* named = new QWidget(&form);
    // Hints are remembered under the object name, so the widgets need their names before the hints
    // are taken away.
    named->setObjectName(QStringLiteral("btnComp"));
    named->setToolTip(QStringLiteral("Complete the visit"));
    form.setObjectName(QStringLiteral("frmMain"));
    form.setToolTip(QStringLiteral("Main"));
    // False stores the hints and clears them, on the form itself as well as on its children.
    list->SetHintProperties(false, &form);
    EXPECT_EQ(named->toolTip(), QString());
    EXPECT_EQ(form.toolTip(), QString());
    list->SetHintProperties(true, &form);
    EXPECT_EQ(named->toolTip(), QStringLiteral("Complete the visit"));
    EXPECT_EQ(form.toolTip(), QStringLiteral("Main"));
}

TEST_F(ListBoxTest, HideSelectionDrawsTheSelectedItemPlainWhileUnfocused) {
    list->Items().Assign({QStringLiteral("A"), QStringLiteral("B")});
    list->SetItemIndex(0);
    // A child added after its parent was shown stays hidden until show, and a hidden widget can't
    // take the focus from the list.
    auto* elsewhere = new QWidget(&form);
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    elsewhere->show();
    elsewhere->setFocus();
    ASSERT_FALSE(list->hasFocus());
    QCoreApplication::processEvents();
    const QColor highlight = list->palette().color(QPalette::Highlight);
    // The point lies in row 0, to the right of the short text, so it shows the row's background.
    EXPECT_EQ(list->viewport()->grab().toImage().pixelColor(40, 3), highlight);
    list->SetHideSelection(true);
    EXPECT_EQ(list->viewport()->grab().toImage().pixelColor(40, 3),
              list->palette().color(QPalette::Base));
}

TEST_F(ListBoxTest, SetExactByIENRestartsALongListAtTheItem) {
    const TSyntheticSource source(10000);
    list->SetPieces(QStringLiteral("2"));
    list->SetLongList(true);
    QStringList starts;
    list->OnNeedData = [&](TKXListBox* l, const QString& start, int direction, int) {
        // Records where each request starts, so the last one can be checked at the end.
        starts.append(start);
        l->ForDataUse(direction > 0 ? source.Forward(start, 44) : source.Backward(start, 44));
    };
    list->InitLongList(QString());
    const int record = 5000;
    // Records count from 1 but keys from 0, so record 5000 has the key at 4999.
    const QString key = source.Key(record - 1);
    // Record 5000 is far beyond the first block, so the list has to be loaded anew around it.
    const int at = list->SetExactByIEN(record, key);
    ASSERT_GE(at, 0);
    EXPECT_EQ(list->ItemIEN(), record);
    // Starting just before the key lets the new block include the wanted record itself.
    EXPECT_EQ(starts.last(), TKXLongList::JustBefore(key));
}
