// The "Service Connection" dialog: how it is built, what OK refuses and in which order, where
// the focus goes when it shows, and the show loop of a completion (retry keeps the boxes, Cancel
// ends, nothing asked shows nothing). PELLINOR_PAGE_SHOTS=DIR also writes the dialog as PNG.

#include "formscaling.h"
#include "frmevx.h"
#include "modalrunner.h"
#include "screenreader.h"
#include "testboxes.h"
#include "testenv.h"
#include "textfit.h"
#include "visitrelatedframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tests the dialog without a server: Prepare turns a captured reply into conditions and hands them
// with the answers to the question frame, clicks arrive as mouse events, and the outcome is read
// from the form's result and from FAnswers. The form works on the fixture's own FAnswers and
// FConditions, so a change to either reaches it. Tests of OK's checks show the form directly.
// Those about closing, focus and retrying run it modally, and must queue their handlers in
// FDialogs first because the modal call returns only when the dialog has ended.
const QString kAll = u"1^0;1^0;1^0;1^0;1^0;1^0;1^0;1^0"_s;
// Each reply has eight pairs parted by semicolons, and a pair starting with 1 means that its
// question is asked. Here the first and seventh do, which are Service Connected and Combat
// Veteran.
const QString kSCAndCV = u"1^0;0^0;0^0;0^0;0^0;0^0;1^0;0^0"_s;
const QString kNone = u"0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"_s;

constexpr int kWarning = MsgBox::IconWarning | MsgBox::Ok;

class FrmEVXTest : public ::testing::Test {
protected:
    // Takes back the forced screen reader state, so the setting of the focus test does not carry
    // over into the next test.
    void TearDown() override { SetScreenReaderRunningForTesting(std::nullopt); }
    // What initialize does, with the conditions from a captured reply instead of the server.
    void Prepare(const QString& reply) {
        // The frame is told which questions are asked before it gets the answers, because an
        // answer to a question that is not asked must not appear as a tick. FConditions is
        // assigned in place, so the form's view of it stays valid.
        FConditions = ReadSCConditions(reply);
        FForm.fraVisitRelated->InitAllow(FConditions);
        FForm.fraVisitRelated->InitRelated(FAnswers);
    }
    QCheckBox* Box(const char* name) {
        auto* box = FForm.findChild<QCheckBox*>(QLatin1String(name));
        EXPECT_TRUE(box) << name;
        return box;
    }
    // Static so that handlers without a capture can call it. The ASSERT leaves only this function,
    // not the calling test.
    static void ClickIn(QDialog& dialog, const char* name) {
        auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    TTestMessageBoxes FBoxes;
    TModalScript FDialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
    // FAnswers and FConditions have to be declared before FForm: members are built in this order
    // and destroyed in reverse, and the form refers to both.
    TEVXData FAnswers;
    TSCConditions FConditions;
    TfrmEVX FForm{FAnswers, FConditions};
};

TEST_F(FrmEVXTest, IsBuiltAsTheServiceConnectionDialog) {
    FForm.show();
    EXPECT_EQ(FForm.objectName(), u"frmEVX"_s);
    EXPECT_EQ(FForm.windowTitle(), u"Service Connection"_s);
    const Qt::WindowFlags flags = FForm.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint) << "no close box";
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // Lower bounds, because the form may grow with the font.
    EXPECT_GE(FForm.width(), 444);
    EXPECT_GE(FForm.height(), 214);

    QPlainTextEdit* memo = FForm.memSvcConn;
    EXPECT_EQ(memo->objectName(), u"memSvcConn"_s);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Compares two palette roles instead of a fixed colour, so the check holds under any colour
    // scheme.
    EXPECT_EQ(memo->palette().color(QPalette::Base), memo->palette().color(QPalette::Button))
        << "button face";
    EXPECT_GE(memo->width(), 220);
    EXPECT_GE(FForm.pnlVisit->width(), 220);
    // Positions are mapped into the form's coordinates, since x() and y() count from each widget's
    // own parent.
    EXPECT_LT(memo->mapTo(&FForm, QPoint()).x(), FForm.pnlVisit->mapTo(&FForm, QPoint()).x())
        << "the memo on the left";
    EXPECT_EQ(FForm.fraVisitRelated->parentWidget(), FForm.pnlVisit);
    EXPECT_EQ(FForm.pnlButtons->objectName(), u"pnlButtons"_s);
    EXPECT_GE(FForm.pnlButtons->mapTo(&FForm, QPoint()).y(),
              FForm.pnlVisit->mapTo(&FForm, QPoint()).y() + FForm.pnlVisit->height())
        << "the buttons at the bottom";
    EXPECT_EQ(FForm.btnOK->text(), u"&OK"_s);
    EXPECT_EQ(FForm.btnOK->toolTip(), u"Click to Accept changes"_s);
    EXPECT_EQ(FForm.btnCancel->text(), u"&Cancel"_s);
    EXPECT_EQ(FForm.btnCancel->toolTip(), u"Click to Cancel Changes"_s);
}

TEST_F(FrmEVXTest, OkChecksTheAskedQuestionsInOrderAndWritesTheAnswersFirst) {
    struct TCase {
        const char* Name;
        QString Reply;
        QList<const char*> Clicks;
        QString Title; // empty: accepted
        QString Text;
        QString Filed;
    };
    // Some answers come without a click of their own. Combat Veteran is preset to Yes when asked,
    // so clicking chkCVYes clears it: CV goes from 1 to blank and OK stops there. An exposure Yes
    // answers Service Connected with No, so chkIRYes files SC~0 and IR~1, and the next gap is MST.
    // With Service Connected at Yes, blank AO, IR, EC and SHAD are accepted, while after a No each
    // blank is refused in turn, SHAD last.
    const TCase cases[] = {
        {"only SC and CV asked: CV preset, SC missing",
         kSCAndCV,
         {},
         u"Service Connection Required"_s,
         u"Need to choose Yes or No for Service Connected Condition to receive EVX credit."_s,
         u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~"_s},
        {"only SC and CV asked, both answered",
         kSCAndCV,
         {"chkSCNo"},
         QString(),
         QString(),
         u"^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~"_s},
        {"combat taken back",
         kSCAndCV,
         {"chkSCNo", "chkCVYes"},
         u"Service Connection Required"_s,
         u"Need to choose Yes or No for Combat Veteran to receive EVX credit."_s,
         u"^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s},
        {"SC Yes: unanswered exposures do not block",
         kAll,
         {"chkSCYes", "chkMSTNo", "chkHNCNo"},
         QString(),
         QString(),
         u"^SC~1^AO~^IR~^EC~^MST~0^HNC~0^CV~1^SHAD~"_s},
        {"SC No: Agent Orange next",
         kAll,
         {"chkSCNo"},
         u"Agent Orange Exposure Required"_s,
         u"Need to choose Yes or No for Agent Orange Exposure to receive EVX credit."_s,
         u"^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~"_s},
        {"an exposure Yes answers SC",
         kAll,
         {"chkIRYes", "chkAONo", "chkECNo"},
         u"MST Required"_s,
         u"Need to choose Yes or No for MST to receive EVX credit."_s,
         u"^SC~0^AO~0^IR~1^EC~0^MST~^HNC~^CV~1^SHAD~"_s},
        {"shipboard last",
         kAll,
         {"chkSCNo", "chkAONo", "chkIRNo", "chkECNo", "chkMSTNo", "chkHNCNo"},
         u"Shipboard Hazard and Defence Required"_s,
         u"Need to choose Yes or No for Shipboard Hazard and Defence to receive EVX credit."_s,
         u"^SC~0^AO~0^IR~0^EC~0^MST~0^HNC~0^CV~1^SHAD~"_s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Assigns a blank record into the same object, which the form goes on using.
        FAnswers = TEVXData();
        // All questions are opened with the blank record before the case's own reply is applied,
        // so that no tick of the previous case stays on a box that this reply disables.
        FForm.fraVisitRelated->InitAllow(ReadSCConditions(kAll));
        FForm.fraVisitRelated->InitRelated(FAnswers);
        Prepare(c.Reply);
        // Shown anew for each case, because the OK click of the previous one closed the form.
        FForm.show();
        for (const char* box : c.Clicks)
            ClickIn(FForm, box);
        // Queued before the click, because the message box comes up while btnOK's click is still
        // being handled.
        if (!c.Title.isEmpty()) FBoxes.Expect(c.Title, c.Text, kWarning, MsgBox::IdOk);
        // The form is reused, so without this a result left by the previous case could pass for
        // the one expected here.
        FForm.setResult(-1);
        ClickIn(FForm, "btnOK");
        FBoxes.Verify();
        EXPECT_EQ(FForm.result(), c.Title.isEmpty() ? EVXResult::Ok : EVXResult::Retry);
        EXPECT_FALSE(FForm.isVisible()) << "either result closes the dialog";
        EXPECT_EQ(FAnswers.GetSCString(), c.Filed) << "written also when a check fails";
    }
}

TEST_F(FrmEVXTest, AnAnswerOfAQuestionNotAskedThisTimeIsFiledAsNotAnswered) {
    // An earlier Yes for Agent Orange and No for MST, while the reply asks only Service Connected
    // and Combat Veteran.
    FAnswers.SetAORelated(1);
    FAnswers.SetMSTRelated(0);
    Prepare(kSCAndCV);
    EXPECT_FALSE(FForm.findChild<QCheckBox*>(u"chkAOYes"_s)->isEnabled());
    EXPECT_FALSE(FForm.findChild<QCheckBox*>(u"chkAOYes"_s)->isChecked()) << "not shown";
    FForm.show();
    ClickIn(FForm, "chkSCNo");
    ClickIn(FForm, "btnOK");
    EXPECT_EQ(FForm.result(), EVXResult::Ok);
    // OK writes the whole record from the boxes: the earlier AO 1 and MST 0 become blank instead
    // of being kept.
    EXPECT_EQ(FAnswers.GetSCString(), u"^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~"_s);
}

TEST_F(FrmEVXTest, CancelAndEscapeCloseWithCancel) {
    Prepare(kAll);
    FDialogs.Expect(u"TfrmEVX"_s, [](QDialog& d) { ClickIn(d, "btnCancel"); });
    EXPECT_EQ(RunModal(FForm), EVXResult::Cancel);
    FDialogs.Expect(u"TfrmEVX"_s, [](QDialog& d) {
        // The key goes to the widget with the focus, as a real key press would, and has to reach
        // the dialog from there.
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
    });
    EXPECT_EQ(RunModal(FForm), EVXResult::Cancel);
    // CV is blank although its box was preset to Yes: the preset stays in the box until OK writes
    // it to the record.
    EXPECT_EQ(FAnswers.GetSCString(), u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s)
        << "Cancel writes nothing back";
}

TEST_F(FrmEVXTest, ShowingFocusesTheFirstAskedBoxOrTheMemoForAScreenReader) {
    // The first and last rows use the same reply, so only the screen reader moves the focus from
    // the first question to the memo. The rows between show that questions not asked are passed
    // over.
    const struct {
        QString Reply;
        bool ScreenReader;
        const char* Focus;
    } cases[] = {
        {kAll, false, "chkSCYes"},
        {u"0^0;0^0;0^0;0^0;1^0;0^0;0^0;0^0"_s, false, "chkMSTYes"},
        {u"0^0;0^0;0^0;0^0;0^0;0^0;1^0;0^0"_s, false, "chkCVYes"},
        {kAll, true, "memSvcConn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Focus);
        // Has to be set before the dialog is run, since the focus is chosen as the form shows.
        SetScreenReaderRunningForTesting(c.ScreenReader);
        Prepare(c.Reply);
        QString focused;
        FDialogs.Expect(u"TfrmEVX"_s, [&focused](QDialog& d) {
            // Read inside the handler, while the dialog is still up.
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            d.reject();
        });
        RunModal(FForm);
        EXPECT_EQ(focused, QLatin1String(c.Focus));
    }
}

TEST_F(FrmEVXTest, EnteringTheMemoPutsTheCaretAtTheStart) {
    FForm.memSvcConn->setPlainText(u"SC Percent: 40%\nRated Disabilities:\n  Tinnitus (10% SC)"_s);
    FForm.show();
    QTextCursor end = FForm.memSvcConn->textCursor();
    end.movePosition(QTextCursor::End);
    // textCursor() returns a copy, so the moved cursor takes effect only once it is set back.
    FForm.memSvcConn->setTextCursor(end);
    FForm.btnOK->setFocus();
    ASSERT_GT(FForm.memSvcConn->textCursor().position(), 0);
    // Sent directly, so the test does not depend on the platform making the window active and
    // delivering a real focus change.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(FForm.memSvcConn, &in);
    EXPECT_EQ(FForm.memSvcConn->textCursor().position(), 0);
    EXPECT_TRUE(FForm.memSvcConn->textInteractionFlags() & Qt::TextSelectableByKeyboard)
        << "the caret moves with the keys";
}

TEST_F(FrmEVXTest, RetryShowsTheDialogAgainWithTheBoxesAsTheUserLeftThem) {
    Prepare(kSCAndCV);
    // The first pass answers only Combat Veteran, so OK refuses at Service Connected and the loop
    // shows the form a second time.
    FBoxes.Expect(u"Service Connection Required"_s,
                  u"Need to choose Yes or No for Service Connected Condition to receive EVX "
                  u"credit."_s,
                  kWarning, MsgBox::IdOk);
    FDialogs.Expect(u"TfrmEVX"_s, [](QDialog& d) {
        ClickIn(d, "chkCVNo");
        ClickIn(d, "btnOK");
    });
    bool keptCombat = false;
    FDialogs.Expect(u"TfrmEVX"_s, [&keptCombat](QDialog& d) {
        // Both boxes are looked at, because presetting again would tick Yes and turn the user's No
        // around.
        keptCombat = d.findChild<QCheckBox*>(u"chkCVNo"_s)->isChecked() &&
                     !d.findChild<QCheckBox*>(u"chkCVYes"_s)->isChecked();
        ClickIn(d, "chkSCYes");
        ClickIn(d, "btnOK");
    });
    EXPECT_EQ(ShowVisitRelated(FForm), TEncounterAnswer::Ok);
    EXPECT_TRUE(keptCombat) << "combat is not preset again";
    EXPECT_EQ(FDialogs.Shown().size(), 2);
    // SC~1 comes from the second pass and CV~0 from the first, so the answers of both passes are
    // filed together.
    EXPECT_EQ(FAnswers.GetSCString(), u"^SC~1^AO~^IR~^EC~^MST~^HNC~^CV~0^SHAD~"_s);
}

TEST_F(FrmEVXTest, CancelAfterARetryAbandonsTheCompletion) {
    Prepare(kAll);
    // A part of the text is enough here; the full wording is checked in the table of OK's cases.
    FBoxes.ExpectContaining(u"Service Connection Required"_s, u"Service Connected Condition"_s,
                            kWarning, MsgBox::IdOk);
    FDialogs.Expect(u"TfrmEVX"_s, [](QDialog& d) { ClickIn(d, "btnOK"); });
    FDialogs.Expect(u"TfrmEVX"_s, [](QDialog& d) { ClickIn(d, "btnCancel"); });
    EXPECT_EQ(ShowVisitRelated(FForm), TEncounterAnswer::Cancelled);
    EXPECT_EQ(FDialogs.Shown().size(), 2);
}

TEST_F(FrmEVXTest, NothingAskedShowsNothing) {
    // Set before Prepare, to show that the answer outlives a completion in which nothing is asked.
    FAnswers.SetSCRelated(0);
    Prepare(kNone);
    EXPECT_FALSE(FConditions.AskAny);
    // Ok and not Cancelled, so the completion goes on. No handler is queued, so a dialog that did
    // show would be reported as a failure.
    EXPECT_EQ(ShowVisitRelated(FForm), TEncounterAnswer::Ok);
    EXPECT_TRUE(FDialogs.Shown().isEmpty());
    EXPECT_EQ(FAnswers.GetSCString(), u"^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s)
        << "the record's answers are what is filed";
}

TEST_F(FrmEVXTest, TheRunSharesOneRecordOneSetOfConditionsAndOneDialog) {
    TfrmEVX& form = frmEVX();
    // Addresses are compared, not values, because two equal copies would drift apart as soon as
    // one was changed.
    EXPECT_EQ(&form, &frmEVX());
    EXPECT_EQ(&EVXData(), &EVXData());
    EXPECT_EQ(&VisitSCCond(), &VisitSCCond());
    EXPECT_EQ(&form.Conditions(), &VisitSCCond());
    EXPECT_EQ(form.windowTitle(), u"Service Connection"_s);
    // Still blank because the other tests here work on FAnswers or on local records, not on the
    // shared one.
    EXPECT_EQ(EVXData().GetSCString(), u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s);
}

// Every text shows whole at the application's font and at 1.5 and 2 times its size.
TEST_F(FrmEVXTest, EveryTextShowsWholeAtLargerFonts) {
    FForm.memSvcConn->setPlainText(u"SC Percent: 40%\nRated Disabilities:\n"
                                   u"  Lumbosacral or cervical strain (20% SC)"_s);
    Prepare(kAll);
    const QString shots = qEnvironmentVariable("PELLINOR_PAGE_SHOTS");
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    TextFit::AtLargerFonts([&](double fontScale) {
        // A new record and form for each font size, so the layout of one size has no effect on the
        // next.
        TEVXData answers;
        TSCConditions conditions;
        TfrmEVX form(answers, conditions);
        // As the run's dialog is made: scaled from the design font to the program's.
        ScaleFormToFont(form);
        form.memSvcConn->setPlainText(FForm.memSvcConn->toPlainText());
        form.fraVisitRelated->InitAllow(ReadSCConditions(kSCAndCV));
        form.fraVisitRelated->InitRelated(answers);
        form.show();
        // Lets pending layout and paint events run before the texts are measured.
        QApplication::processEvents();
        EXPECT_EQ(TextFit::ClippedTexts(form), QStringList()) << "font x" << fontScale;
        // The limit is twice the design height times the font scale: 642 at 1.5 and 856 at 2.
        EXPECT_LE(form.height(), 214 * 2 * fontScale) << "no runaway height";
        if (!shots.isEmpty()) {
            const QString file = QDir(shots).filePath(u"frmevx-font%1%2.png"_s.arg(fontScale).arg(
                scale.isEmpty() ? QString() : u"@"_s + scale));
            EXPECT_TRUE(form.grab().save(file)) << file.toStdString();
        }
    });
}

} // namespace
