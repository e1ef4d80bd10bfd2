/*
 * Tests how a flags value decodes into buttons, icon and answers, then drives TopMessageBox with
 * no handler, with the scripted handler and with the handler that shows a real QMessageBox.
 * TopMessageBox hands its request to the handler installed at that moment, which is state shared
 * by all the tests. A test that changes it therefore does so through an object whose destructor
 * puts the previous handler back. Script faults arrive through a callback, which either fails the
 * test or collects the messages so that they can be checked.
 */
#include "messagebox.h"
#include "ui/messageboxui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Installs `handler` for one test and puts the previous one back.
class THandlerGuard {
public:
    // SetMessageBoxHandler returns the handler it replaces, so installing and remembering happen
    // in one step. A null handler is allowed and selects the standard error fallback.
    explicit THandlerGuard(TMessageBoxHandler* handler)
        : FPrevious(SetMessageBoxHandler(handler)) {}
    ~THandlerGuard() { SetMessageBoxHandler(FPrevious); }

private:
    // Not owned: the guard never deletes it, so it must still exist when the guard ends.
    TMessageBoxHandler* FPrevious;
};

// What a test does with script faults: each one fails the test.
void FailTest(const QString& message) {
    // ADD_FAILURE does not stop the test, so later faults in the same test are reported too.
    ADD_FAILURE() << message.toStdString();
}

} // namespace

// The flags are a sum of a button set and an icon: 36 is 32 (question) plus 4 (Yes/No), and 17 is
// 16 (error) plus 1 (OK/Cancel). Unlisted values fall back instead of failing: button set 2
// becomes a plain OK, and 0x50 in the icon part becomes no icon.
TEST(TopMessageBoxTest, DecodesButtonsAndIconFromTheFlags) {
    struct Case {
        int flags;
        int buttons;
        int icon;
        // In button order, which matters because the first one is the answer given when no user
        // can choose.
        QList<int> answers;
    };
    using namespace MsgBox;
    const Case cases[] = {
        {0, Ok, IconNone, {IdOk}},
        {16, Ok, IconError, {IdOk}},
        {48, Ok, IconWarning, {IdOk}},
        {64, Ok, IconInformation, {IdOk}},
        {36, YesNo, IconQuestion, {IdYes, IdNo}},
        {17, OkCancel, IconError, {IdOk, IdCancel}},
        {65, OkCancel, IconInformation, {IdOk, IdCancel}},
        {35, YesNoCancel, IconQuestion, {IdYes, IdNo, IdCancel}},
        {2, Ok, IconNone, {IdOk}},
        {0x50, Ok, IconNone, {IdOk}},
    };
    for (const Case& c : cases) {
        const TMessageBoxRequest request{u"t"_s, u"c"_s, c.flags, {}};
        EXPECT_EQ(request.Buttons(), c.buttons) << c.flags;
        EXPECT_EQ(request.Icon(), c.icon) << c.flags;
        EXPECT_EQ(request.Answers(), c.answers) << c.flags;
    }
}

TEST(TopMessageBoxTest, WithoutHandlerWritesToStandardErrorAndTakesTheFirstButton) {
    // Removes whatever handler is installed, so that the calls below reach the fallback.
    THandlerGuard none(nullptr);
    struct Case {
        int flags;
        int answer;
    };
    const Case cases[] = {{0, MsgBox::IdOk},
                          {16, MsgBox::IdOk},
                          {1, MsgBox::IdOk},
                          {36, MsgBox::IdYes},
                          {3, MsgBox::IdYes}};
    for (const Case& c : cases) {
        // GetCapturedStderr ends the capture, so each pass has to start a new one before its call.
        testing::internal::CaptureStderr();
        const int answer = TopMessageBox(u"Patient is locked."_s, u"Record Locked"_s, c.flags);
        // The caption is printed before the text, although TopMessageBox takes the text first.
        // Comparing the whole output also shows that nothing else was written.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Record Locked: Patient is locked.\n");
        EXPECT_EQ(answer, c.answer) << c.flags;
    }
}

// Constructing the script installs it as the handler, so these calls are answered without any
// window.
TEST(TMessageBoxScriptTest, AnswersExpectedBoxesInOrderAndRecordsThem) {
    TMessageBoxScript script(FailTest);
    // Expectations name the caption first and the text second, the reverse of TopMessageBox.
    // ExpectContaining needs only a part of the text, here "no provider" within "Refused: no
    // provider given".
    script
        .Expect(u"New Anticoagulation Patient"_s, u"Add patient?"_s,
                MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo)
        .ExpectContaining(u"Order Failed!"_s, u"no provider"_s,
                          MsgBox::IconError | MsgBox::OkCancel, MsgBox::IdCancel)
        .Expect(u"Flag Set"_s, u"Missed appointment flag set."_s, MsgBox::IconInformation,
                MsgBox::IdOk);

    EXPECT_EQ(TopMessageBox(u"Add patient?"_s, u"New Anticoagulation Patient"_s, 36), MsgBox::IdNo);
    EXPECT_EQ(TopMessageBox(u"Refused: no provider given"_s, u"Order Failed!"_s, 17),
              MsgBox::IdCancel);
    EXPECT_EQ(TopMessageBox(u"Missed appointment flag set."_s, u"Flag Set"_s, 64), MsgBox::IdOk);

    EXPECT_EQ(script.Pending(), 0);
    // Must be an ASSERT, since at(1) below needs the entry to exist.
    ASSERT_EQ(script.Shown().size(), 3);
    EXPECT_EQ(script.Shown().at(1).Caption, u"Order Failed!"_s);
    // The record holds the text as shown, not the fragment that was expected.
    EXPECT_EQ(script.Shown().at(1).Text, u"Refused: no provider given"_s);
    EXPECT_EQ(script.Shown().at(1).Flags, 17);
}

// Each case changes one thing against the expected 36: 52 is 48 + 4, a warning icon with the same
// buttons, and 33 is 32 + 1, the same icon with OK/Cancel.
TEST(TMessageBoxScriptTest, ReportsEveryBoxThatDiffersFromTheScript) {
    struct Case {
        const char* what;
        QString caption;
        QString text;
        int flags;
    };
    const Case cases[] = {
        {"other caption", u"Warning"_s, u"Save?"_s, 36},
        {"other text", u"Confirm"_s, u"Save now?"_s, 36},
        {"other icon", u"Confirm"_s, u"Save?"_s, 52},
        {"other buttons", u"Confirm"_s, u"Save?"_s, 33},
    };
    for (const Case& c : cases) {
        // Declared outside the block because the script's destructor still adds a fault to it.
        QStringList faults;
        {
            TMessageBoxScript script([&](const QString& m) { faults << m; });
            script.Expect(u"Confirm"_s, u"Save?"_s, MsgBox::IconQuestion | MsgBox::YesNo,
                          MsgBox::IdNo);
            const int answer = TopMessageBox(c.text, c.caption, c.flags);
            const TMessageBoxRequest shown{c.text, c.caption, c.flags, {}};
            // A differing box gets its own first answer, not the scripted IdNo: IdOk for 33 and
            // IdYes for the other cases.
            EXPECT_EQ(answer, shown.Answers().first()) << c.what;
            EXPECT_EQ(script.Shown().size(), 1) << c.what;
            // A mismatch is recorded as shown but does not use up the expectation, which is why a
            // second fault follows when the script ends.
            EXPECT_EQ(script.Pending(), 1) << c.what;
        }
        // The differing box, then the expected box that never came.
        ASSERT_EQ(faults.size(), 2) << c.what;
        EXPECT_TRUE(faults.at(0).startsWith(u"unexpected box"_s)) << c.what;
        EXPECT_TRUE(faults.at(0).contains(c.caption)) << c.what;
        EXPECT_TRUE(faults.at(1).startsWith(u"expected box never shown"_s)) << c.what;
    }
}

TEST(TMessageBoxScriptTest, ReportsABoxNobodyExpectedAndAnAnswerTheBoxCannotGive) {
    QStringList faults;
    {
        TMessageBoxScript script([&](const QString& m) { faults << m; });
        // Nothing is expected yet, so the script reports the box and gives the first answer of
        // Yes/No/Cancel.
        EXPECT_EQ(TopMessageBox(u"Nothing to file."_s, u"No Changes Made"_s, 35), MsgBox::IdYes);
        // IconWarning alone means a single OK button, so IdYes, the 6 in the fault message, can
        // never be its answer.
        script.Expect(u"Clinic Required"_s, u"Must have a Clinic selected to proceed."_s,
                      MsgBox::IconWarning, MsgBox::IdYes);
        // Verify reports the box that never came and also drops it. The destructor then has
        // nothing left to report, and the count stays at three.
        script.Verify();
        EXPECT_EQ(script.Pending(), 0);
    }
    ASSERT_EQ(faults.size(), 3);
    EXPECT_TRUE(faults.at(0).contains(u"No Changes Made"_s));
    EXPECT_TRUE(faults.at(1).startsWith(u"expected box has no button for answer 6"_s));
    EXPECT_TRUE(faults.at(2).startsWith(u"expected box never shown"_s));
}

// Scripts nest like a stack: each one restores what it found, so the inner script has to end
// before the outer one.
TEST(TMessageBoxScriptTest, PutsThePreviousHandlerBack) {
    TMessageBoxHandler* before = MessageBoxHandler();
    {
        TMessageBoxScript outer(FailTest);
        {
            TMessageBoxScript inner(FailTest);
            EXPECT_EQ(MessageBoxHandler(), &inner);
        }
        EXPECT_EQ(MessageBoxHandler(), &outer);
    }
    EXPECT_EQ(MessageBoxHandler(), before);
}

// TopMessageBox blocks until the box is closed, so the checks and the button press are queued
// beforehand and run while it waits. Closing the box without a button gives the only answer of an
// OK box (48) and IdCancel where there is a Cancel button (65).
TEST(TWidgetMessageBoxHandlerTest, ShowsATopMostBoxAndReturnsThePressedButton) {
    struct Case {
        int flags;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton press; // NoButton: close the box instead
        int expected;
    };
    const Case cases[] = {
        {16, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
         MsgBox::IdOk},
        {48, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoButton,
         MsgBox::IdOk},
        {0, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, MsgBox::IdOk},
        {36, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::No, MsgBox::IdNo},
        {36, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::Yes, MsgBox::IdYes},
        {65, QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
         QMessageBox::NoButton, MsgBox::IdCancel},
        {35, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes, QMessageBox::Cancel, MsgBox::IdCancel},
    };
    // Created before the widget handler is installed, so that its destructor removes that handler
    // as well.
    THandlerGuard restore(nullptr);
    InstallWidgetMessageBox();
    for (const Case& c : cases) {
        // Shows that the queued checks ran; without it, a box that never appeared could pass with
        // a matching answer.
        bool inspected = false;
        // Runs inside the box's own event loop, once it is shown.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                // The cast gives null if no window is modal or if the modal one is not a message
                // box.
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                inspected = true;
                EXPECT_EQ(box->windowTitle(), u"Caption <b>"_s);
                EXPECT_EQ(box->text(), u"Line one\r\nLine <i>two</i>"_s);
                // Plain text keeps the tags in the message literal; Qt's default format could take
                // them for markup.
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                EXPECT_EQ(box->icon(), c.icon) << c.flags;
                EXPECT_EQ(box->standardButtons(), c.buttons) << c.flags;
                // defaultButton returns a QPushButton and button a QAbstractButton, so the cast
                // brings both to one type.
                EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                          box->button(c.defaultButton))
                    << c.flags;
                if (c.press == QMessageBox::NoButton)
                    box->close();
                else
                    box->button(c.press)->click();
            },
            Qt::QueuedConnection);
        // The lambda holds c and inspected by reference, which works because it runs before this
        // call returns.
        EXPECT_EQ(TopMessageBox(u"Line one\r\nLine <i>two</i>"_s, u"Caption <b>"_s, c.flags),
                  c.expected)
            << c.flags;
        EXPECT_TRUE(inspected) << c.flags;
    }
}

// Buttons that say what they do keep the set's answers: the first named button answers Yes.
TEST(TWidgetMessageBoxHandlerTest, NamedButtonsAnswerAsTheSetsOwn) {
    THandlerGuard restore(nullptr);
    InstallWidgetMessageBox();
    // Both answers are tried, to show that naming the buttons changes their text but not their
    // ids.
    for (const int press : {MsgBox::IdYes, MsgBox::IdNo}) {
        bool inspected = false;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                inspected = true;
                EXPECT_EQ(box->button(QMessageBox::Yes)->text(), u"&Restore"_s);
                EXPECT_EQ(box->button(QMessageBox::No)->text(), u"&Discard"_s);
                box->button(press == MsgBox::IdYes ? QMessageBox::Yes : QMessageBox::No)->click();
            },
            Qt::QueuedConnection);
        // Names go to the buttons in the order of the set: the first replaces Yes and the second
        // No.
        EXPECT_EQ(TopMessageBox(u"Restore it?"_s, u"Visit Not Filed"_s,
                                MsgBox::IconQuestion | MsgBox::YesNo,
                                {u"&Restore"_s, u"&Discard"_s}),
                  press);
        EXPECT_TRUE(inspected);
    }
}
