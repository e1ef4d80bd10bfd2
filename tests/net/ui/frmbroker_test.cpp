// The call history window over the real call layer: a halden-server fills the history, the
// window steps through it, keeps the capacity typed, and times the standard call.

#include "captionedit.h"
#include "frmbroker.h"
#include "haldenserverprocess.h"
#include "kxnet.h"
#include "modalrunner.h"
#include "rpcbroker.h"
#include "screenreader.h"
#include "testboxes.h"
#include "testenv.h"
#include "updown.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kContext = u"KXPL ANTICOAGULATION CONTEXT"_s;

// Joins an entry's lines and turns CR LF into LF, because toPlainText separates lines with LF
// alone.
QString EntryText(int index) {
    QStringList lines;
    CopyCallHistoryEntry(index, lines);
    return lines.join(u'\n').replace(u"\r\n"_s, u"\n"_s);
}

// One server process serves the whole suite, while each test that needs a connection makes its
// own. TearDown shuts the call layer down, so the next test begins with an empty history.
class CallHistoryWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FServer = new THaldenServerProcess;
        QString error;
        ASSERT_TRUE(FServer->StartDemo({}, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    // Fixes the answer to no, so that the results do not depend on what runs on the machine;
    // TearDown removes the override.
    void SetUp() override { SetScreenReaderRunningForTesting(false); }
    void TearDown() override {
        ShutdownCallLayer();
        SetScreenReaderRunningForTesting(std::nullopt);
    }
    void Connect(const QString& codes = u"PLN1DEMO;PLN1DEMO!!"_s) {
        // The codes have to be in place before ConnectBroker, which signs on with them.
        ProvideBroker().AccessVerifyCodes = codes;
        ASSERT_TRUE(ConnectBroker(kContext,
                                  {u"S=127.0.0.1"_s, u"P="_s + QString::number(FServer->Port())}));
    }
    // Fills the history to `count` entries; each call names its own key, so entries differ.
    void FillHistory(int count) {
        // Counting starts at the present size because connecting may already have recorded calls.
        // Entry i therefore holds "KEY" followed by i, which lets a test look for KEY49 at index
        // 49.
        for (int i = CallHistoryCount(); i < count; ++i)
            CallRemoteLine(u"KXWU HASKEY"_s, {TypedValue(u"KEY"_s + QString::number(i))});
        ASSERT_EQ(CallHistoryCount(), count);
    }

    static THaldenServerProcess* FServer;
};

THaldenServerProcess* CallHistoryWindowTest::FServer = nullptr;

// With 50 entries the window opens at index 49. The label shows the distance from the newest:
// three steps back reach 46 and show 3, and one step forward shows 2.
TEST_F(CallHistoryWindowTest, OpensAtTheNewestAndStepsBack) {
    Connect();
    FillHistory(50);
    TfrmBroker form;
    EXPECT_EQ(form.windowTitle(), u"Broker Calls"_s);
    EXPECT_EQ(form.memData->toPlainText(), EntryText(49));
    EXPECT_TRUE(form.memData->toPlainText().contains(u"KEY49"));
    // The caret sits at the start, so a long entry is read from its top.
    EXPECT_EQ(form.memData->textCursor().position(), 0);
    EXPECT_EQ(form.lblCallID->text(), u"Last Call Minus: 0"_s);
    EXPECT_EQ(form.txtMaxCalls->text(), QString::number(CallHistoryCapacity()));

    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form.btnPrev, Qt::LeftButton);
    EXPECT_EQ(form.lblCallID->text(), u"Last Call Minus: 3"_s);
    EXPECT_EQ(form.memData->toPlainText(), EntryText(46));

    QTest::mouseClick(form.btnNext, Qt::LeftButton);
    EXPECT_EQ(form.lblCallID->text(), u"Last Call Minus: 2"_s);
    EXPECT_EQ(form.memData->toPlainText(), EntryText(47));
}

// Three entries have the indexes 0 to 2. Five steps back from 2 stop at 0 with the label at 2, and
// Next at the newest entry changes nothing.
TEST_F(CallHistoryWindowTest, NextAtTheNewestAndPrevAtTheOldestStay) {
    Connect();
    FillHistory(3);
    TfrmBroker form;
    QTest::mouseClick(form.btnNext, Qt::LeftButton);
    EXPECT_EQ(form.Cursor().Current(), 2);
    EXPECT_EQ(form.lblCallID->text(), u"Last Call Minus: 0"_s);
    EXPECT_EQ(form.memData->toPlainText(), EntryText(2));
    for (int i = 0; i < 5; ++i)
        form.btnPrevClick();
    EXPECT_EQ(form.Cursor().Current(), 0);
    EXPECT_EQ(form.lblCallID->text(), u"Last Call Minus: 2"_s);
    EXPECT_EQ(form.memData->toPlainText(), EntryText(0));
    // A call made while the window is open is not reached.
    CallRemoteLine(u"KXWU HASKEY"_s, {TypedValue(u"LATER"_s)});
    // The range is fixed when the window opens, so five steps forward from 0 stop at 2 and not at
    // the call just added.
    for (int i = 0; i < 5; ++i)
        form.btnNextClick();
    EXPECT_EQ(form.memData->toPlainText(), EntryText(2));
}

// No connection is made, so there are no entries to copy. Both steps must leave the text empty and
// the label at 0, without going to a negative position.
TEST_F(CallHistoryWindowTest, AnEmptyHistoryLeavesTheTextEmpty) {
    ASSERT_EQ(CallHistoryCount(), 0);
    TfrmBroker form;
    EXPECT_TRUE(form.memData->toPlainText().isEmpty());
    form.btnPrevClick();
    form.btnNextClick();
    EXPECT_TRUE(form.memData->toPlainText().isEmpty());
    EXPECT_EQ(form.lblCallID->text(), u"Last Call Minus: 0"_s);
}

// Text that is not wholly a number gives 5, so "12x" is not read as 12, while spaces around a
// number are ignored.
TEST_F(CallHistoryWindowTest, ClosingSetsTheCapacityTyped) {
    struct Case {
        QString Typed;
        int Capacity;
    };
    const Case cases[] = {
        {u"abc"_s, 5}, {QString(), 5}, {u"12x"_s, 5}, {u"12"_s, 12}, {u" 30 "_s, 30}};
    for (const Case& c : cases) {
        // Reset on each pass, so that a 5 can only come from closing this window and not from the
        // case before.
        SetCallHistoryCapacity(100);
        TModalScript dialogs([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
        // Registered before ShowCallHistory, which does not return until the dialog has closed.
        dialogs.Expect(u"TfrmBroker"_s, [&c](QDialog& d) {
            auto* edit = d.findChild<TCaptionEdit*>(u"txtMaxCalls"_s);
            ASSERT_TRUE(edit);
            edit->clear();
            QTest::keyClicks(edit, c.Typed);
            QTest::keyClick(edit, Qt::Key_Escape); // closes on the release, from the focused edit
        });
        ShowCallHistory();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(CallHistoryCapacity(), c.Capacity) << c.Typed.toStdString();
    }
    // The capacity outlives the window, so it is put back for the tests that follow.
    SetCallHistoryCapacity(100);
}

// The key events go straight to the named child, so the window has to catch Escape from any of
// these three. It stays open on the press and closes on the release.
TEST_F(CallHistoryWindowTest, EscapeClosesWhenReleasedWhereverTheFocusIs) {
    for (const char* focus : {"txtMaxCalls", "btnPrev", "memData"}) {
        TfrmBroker form;
        form.show();
        QWidget* target = form.findChild<QWidget*>(QString::fromLatin1(focus));
        ASSERT_TRUE(target) << focus;
        QTest::keyPress(target, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << focus;
        QTest::keyRelease(target, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible()) << focus;
    }
}

// The lower limit is 1: from 2, the first Down gives 1 and the second has no effect, then Up
// returns to 2. Closing stores that value.
TEST_F(CallHistoryWindowTest, UpAndDownKeysStepTheCapacityFromOne) {
    SetCallHistoryCapacity(2);
    TfrmBroker form;
    EXPECT_EQ(form.txtMaxCalls->text(), u"2"_s);
    EXPECT_EQ(form.txtMaxCalls->Caption(), u"Max Calls Retained"_s);
    QTest::keyClick(form.txtMaxCalls, Qt::Key_Down);
    QTest::keyClick(form.txtMaxCalls, Qt::Key_Down);
    EXPECT_EQ(form.txtMaxCalls->text(), u"1"_s);
    QTest::keyClick(form.txtMaxCalls, Qt::Key_Up);
    EXPECT_EQ(form.txtMaxCalls->text(), u"2"_s);
    form.close();
    EXPECT_EQ(CallHistoryCapacity(), 2);
    SetCallHistoryCapacity(100);
}

TEST_F(CallHistoryWindowTest, ThePositionLabelIsATabStopOnlyForScreenReaders) {
    {
        TfrmBroker form;
        EXPECT_EQ(form.lblCallID->focusPolicy(), Qt::NoFocus);
    }
    // Set before the second form is built, since the label's focus policy is checked without any
    // further step.
    SetScreenReaderRunningForTesting(true);
    TfrmBroker form;
    EXPECT_EQ(form.lblCallID->focusPolicy(), Qt::TabFocus);
}

// The measured time varies from run to run, so the script matches only the fixed part of the text
// and the pattern below checks that a whole number follows.
TEST_F(CallHistoryWindowTest, RltTimesTheStandardCall) {
    Connect();
    TTestMessageBoxes boxes;
    boxes.ExpectContaining(u"NOTE: Strictly relative indicator:"_s,
                           u"Lapsed time (milliseconds) = "_s, MsgBox::IconNone | MsgBox::Ok,
                           MsgBox::IdOk);
    TfrmBroker form;
    QTest::mouseClick(form.btnRLT, Qt::LeftButton);
    boxes.Verify();
    // Has to stop the test on an empty list, because constFirst needs an element.
    ASSERT_EQ(boxes.Shown().size(), 1);
    const QString text = boxes.Shown().constFirst().Text;
    EXPECT_TRUE(
        QRegularExpression(u"^Lapsed time \\(milliseconds\\) = \\d+\\.$"_s).match(text).hasMatch())
        << text.toStdString();
}

// Signing on as a user without the key brings up an extra box first, but the timing still runs
// afterwards. The two expectations must stay in this order, as the script answers boxes in
// sequence.
TEST_F(CallHistoryWindowTest, RltWithoutTheKeyIsAMiracle) {
    Connect(u"PLN2DEMO;PLN2DEMO!!"_s);
    TTestMessageBoxes boxes;
    boxes.Expect(u"It's a Miracle!"_s, u"How'd you get in here, anyway?!"_s,
                 MsgBox::IconNone | MsgBox::Ok, MsgBox::IdOk);
    boxes.ExpectContaining(u"NOTE: Strictly relative indicator:"_s,
                           u"Lapsed time (milliseconds) = "_s, MsgBox::IconNone | MsgBox::Ok,
                           MsgBox::IdOk);
    TfrmBroker form;
    form.btnRLTClick();
}

} // namespace
