/*
 * Checks four small controls through real widgets: an edit with a hidden caption label, the shared
 * item tip of a list box, and a panel that scales its children. The tip tests show it directly or
 * let mouse and keyboard events raise it, then compare its geometry with the list's viewport. The
 * panel tests place children at 200 by 100, let the panel record them, and resize it to see the
 * proportions carried over. Tests that rely on real events or resizes wait for the window to be
 * exposed or active first.
 */
#include "captionedit.h"
#include "itemtip.h"
#include "kxautopanel.h"
#include "kxlistbox.h"
#include "testenv.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// Has to stay in the global namespace: gtest finds PrintTo through the argument's type, and QRect
// is global. A failure then reads like "40,20 120x40".
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

TEST(CaptionEditTest, CaptionIsEmptyUntilSetAndThenTheAccessibleName) {
    QWidget form;
    auto* edit = new TCaptionEdit(&form);
    EXPECT_EQ(edit->Caption(), QString());
    EXPECT_TRUE(edit->SupportsDynamicProperty(DynaPropCaption));
    EXPECT_FALSE(edit->SupportsDynamicProperty(2));
    edit->SetCaption(QStringLiteral("Search for Diagnosis"));
    EXPECT_EQ(edit->GetDynamicProperty(DynaPropCaption), QStringLiteral("Search for Diagnosis"));
    EXPECT_EQ(edit->GetDynamicProperty(2), QString());
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Search for Diagnosis"));
    // The caption's label sits beside the edit in the same parent, without size.
    auto* label = form.findChild<QLabel*>(QStringLiteral("CaptionComponent"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->size(), QSize(0, 0));
    // The label is a sibling of the edit, so Qt's parent ownership alone would keep it until the
    // form goes; the edit has to take it along.
    delete edit;
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("CaptionComponent")), nullptr);
}

namespace {
struct ItemTipTest : ::testing::Test {
    QWidget form;
    // Owned by the form, which deletes it when the fixture ends.
    TKXListBox* list = new TKXListBox(&form);
    ItemTipTest() {
        form.resize(300, 200);
        list->setGeometry(10, 10, 200, 150);
        list->Items().Add(QStringLiteral("short"));
        list->Items().Add(QString(20, u'W') +
                          QStringLiteral(" a much wider item than the list itself"));
        form.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // One tip instance serves all the tests, so each one has to show it anew before reading its
    // state.
    TItemTip* Tip() { return TItemTip::Instance(); }
};
} // namespace

TEST_F(ItemTipTest, TipIsAsWideAsTheListOrItsText) {
    Tip()->Show(list, 0, false, QPoint(50, 50));
    // A short text does not shrink the tip: the viewport's width is the minimum.
    EXPECT_EQ(Tip()->width(), list->viewport()->width());
    EXPECT_EQ(Tip()->height(), list->RowHeight());
    Tip()->Show(list, 1, false, QPoint(50, 50));
    EXPECT_GT(Tip()->width(), list->viewport()->width());
    EXPECT_EQ(Tip()->TipText(), QStringLiteral("\t") + list->DisplayText(1));
}

TEST_F(ItemTipTest, TipKeepsToTheWorkingArea) {
    const QRect work = list->screen()->availableGeometry();
    // Starting 20 pixels from the right edge, a tip as wide as the viewport would overhang the
    // working area.
    Tip()->Show(list, 0, false, QPoint(work.right() - 20, 50));
    EXPECT_EQ(Tip()->geometry().right(), work.right()); // shifted left
    // Too wide to fit at all, so the left edge wins and the start of the text stays visible.
    list->Items().Put(1, QString(400, u'W'));
    Tip()->Show(list, 1, false, QPoint(work.left() + 100, 50));
    EXPECT_EQ(Tip()->x(), work.left()); // wider than the working area
}

TEST_F(ItemTipTest, CheckBoxesNarrowTheTipToTheText) {
    list->SetCheckBoxes(true);
    Tip()->Show(list, 0, false, QPoint(50, 50));
    // The tip starts after the check box and loses the same amount in width, so its right edge
    // stays where it was without boxes.
    EXPECT_EQ(Tip()->width(), list->viewport()->width() - TKXListBox::CheckIndent);
    EXPECT_EQ(Tip()->x(), 50 + TKXListBox::CheckIndent);
}

TEST_F(ItemTipTest, MouseOverAnItemShowsItAndAnyKeyHidesIt) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QRect row = list->visualRect(list->ListModel()->index(1));
    QTest::mouseMove(list->viewport(), row.center());
    ASSERT_TRUE(Tip()->Showing());
    EXPECT_EQ(Tip()->ListItem(), 1);
    EXPECT_EQ(Tip()->pos(), list->viewport()->mapToGlobal(row.topLeft()));
    // The key goes to the form and not to the list, so hiding cannot depend on the list getting
    // it.
    QTest::keyClick(&form, Qt::Key_A);
    EXPECT_FALSE(Tip()->Showing());
}

TEST(AutoPanelTest, ChildrenKeepTheirProportions) {
    TKXAutoPanel panel;
    panel.resize(200, 100);
    auto* button = new QPushButton(&panel);
    button->setGeometry(20, 10, 60, 20);
    auto* label = new QLabel(QStringLiteral("Max Calls Retained"), &panel);
    label->setGeometry(20, 10, 90, 15);
    // Records the children against the panel's present 200 by 100, before a resize can change it.
    panel.Loaded();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.resize(400, 200);
    EXPECT_EQ(button->geometry(), QRect(40, 20, 120, 40));
    EXPECT_EQ(label->geometry(), QRect(40, 20, 90, 15)); // moved, same size
    // 300 is 1.5 times the recorded 200, so the button's 20, 10, 60, 20 becomes 30, 15, 90, 30.
    panel.resize(300, 150);
    EXPECT_EQ(button->geometry(), QRect(30, 15, 90, 30));
}

TEST(AutoPanelTest, RecordsOnItsFirstResizeAndWalksIntoGroupBoxes) {
    TKXAutoPanel panel;
    panel.resize(200, 100);
    auto* button = new QPushButton(&panel);
    button->setGeometry(20, 10, 60, 20);
    auto* group = new QGroupBox(&panel);
    group->setGeometry(100, 50, 80, 40);
    auto* inner = new QPushButton(group);
    inner->setGeometry(10, 10, 20, 10);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.resize(400, 200); // ratios taken against the size before
    EXPECT_EQ(button->geometry(), QRect(40, 20, 120, 40));
    EXPECT_EQ(group->geometry(), QRect(200, 100, 160, 80));
    EXPECT_EQ(inner->geometry(),
              QRect(20, 20, 40, 20)); // in the group box, against the panel's size
    // The button, the group box and the button inside it each have an entry.
    EXPECT_EQ(panel.Sizes().size(), 3u);
}

TEST_F(ItemTipTest, KeyboardFocusShowsTheTipOfTheFocusedItem) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    // The list has two items, so the second Down ends on item 1 even if the first had already
    // reached it.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(Tip()->Showing());
    EXPECT_EQ(Tip()->ListItem(), 1);
    EXPECT_TRUE(Tip()->Selected());
    list->SetItemTipEnable(false);
    QTest::keyClick(list, Qt::Key_Up); // any key hides; a disabled tip stays hidden
    EXPECT_FALSE(Tip()->Showing());
}
