// The co-signer dialog offscreen against a real halden-server with the demo clinic, signed on as
// the clinician without the provider key (default co-signer OKAFOR,CHIDI): what it opens with in
// each mode, how typing, Enter and clicks take a line, OK and Cancel, and what the choice then
// files, read back from the server's call journal. The note procedures are answered by the
// server's fault switches, as it keeps no notes of this kind. PELLINOR_PAGE_SHOTS=DIR also writes
// the dialog as PNG files there.

#include "formscaling.h"
#include "frmcosign.h"
#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxlistbox.h"
#include "kxnet.h"
#include "modalrunner.h"
#include "patientsession.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "testboxes.h"
#include "textfit.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Worked out once when the program loads, so the request and the expected journal entries hold the
// same text even if midnight passes during the run.
const QString kDraw = QDate::currentDate().addDays(14).toString(u"MM/dd/yyyy"_s) + u"@10:30"_s;

// One server process serves the whole suite, while the broker connection, session, request and
// form are new for each test. What a test sent is found by reading the shared journal from the
// position noted in SetUp.
class FrmCosignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FServer = new THaldenServerProcess();
        // Each --fault-answer pair fixes the reply to one note procedure, as NAME=reply. The 4711
        // answered for the update is also the NoteId that SetUp puts in the session.
        FReady = FServer->StartDemo({u"--journal"_s, FServer->JournalPath(), u"--fault-answer"_s,
                                     u"NTQ REQUIRES COSIGNATURE=1"_s, u"--fault-answer"_s,
                                     u"NTQ UPDATE RECORD=4711"_s, u"--fault-answer"_s,
                                     u"NTQ DELETE RECORD=0"_s});
    }
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    void SetUp() override {
        // A server that did not start is reported here with its own error output. A fatal failure
        // in SetUp keeps the test body from running.
        ASSERT_TRUE(FReady) << FServer->StandardError().toStdString();
        // The journal grows across the suite, so the number of calls so far marks where this test
        // begins. With 40 calls already there, its own start at index 40.
        FMark = ReadJournal(FServer->JournalPath()).size();
        ProvideBroker().AccessVerifyCodes = u"PLN2DEMO;PLN2DEMO!!"_s;
        ASSERT_TRUE(ConnectBroker(u"KXPL ANTICOAGULATION CONTEXT"_s,
                                  {u"S=127.0.0.1"_s, u"P="_s + QString::number(FServer->Port())}));
        FSession.UserId = ProvideBroker().User.DUZ;
        // Sent keeps only the entries of user 102, so a sign-on as someone else would make its
        // results empty and the checks for "nothing sent" meaningless.
        ASSERT_EQ(FSession.UserId, u"102"_s);
        FSession.PatientId = u"1001"_s;
        FSession.NoteId = u"4711"_s;
        // Both flags on means an accepted dialog places two orders, PROTIME/INR and CBC. A test
        // that wants a single order clears Cbc first.
        FRequest = {
            {u"1001"_s, u"ANTICOAG CLINIC"_s, u"PROTIME/INR"_s, u"CBC"_s, kDraw}, true, true};
    }
    // Undoes the connection made in SetUp, so the next test signs on afresh; the server itself
    // keeps running.
    void TearDown() override { ShutdownCallLayer(); }

    // This test's calls of `procedure`, with their literal parameters.
    QList<QStringList> Sent(const QString& procedure) const {
        // The journal is read again on every call, so the result also covers what was sent since
        // the last look.
        QList<QStringList> sent;
        const QList<TJournalCall> journal = ReadJournal(FServer->JournalPath());
        for (qsizetype i = FMark; i < journal.size(); ++i)
            if (journal[i].User == 102 && journal[i].Procedure == procedure)
                sent << journal[i].Params;
        return sent;
    }
    // The list parameter of this test's last call of `procedure`: "subscript=value" in order.
    QStringList SentList(const QString& procedure) const {
        // Reads the raw JSON lines, as the subscripts and values sit in an "entries" array inside
        // a parameter. FMark counts parsed calls and this loop counts file lines, so the two agree
        // only while the journal holds one call per line. Unlike Sent, it does not filter by user.
        QFile file(FServer->JournalPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList entries;
        for (qsizetype line = 0; !file.atEnd(); ++line) {
            const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
            if (line < FMark || o.value(u"procedure"_s).toString() != procedure) continue;
            // Starting over at each matching call leaves the entries of the last one. A parameter
            // without "entries" gives an empty array and adds nothing; the pair "(1202)" and "102"
            // becomes "(1202)=102".
            entries.clear();
            for (const QJsonValue& p : o.value(u"params"_s).toArray())
                for (const QJsonValue& e : p.toObject().value(u"entries"_s).toArray())
                    entries << e.toArray().at(0).toString() + u'=' + e.toArray().at(1).toString();
        }
        return entries;
    }
    // The start texts the list was asked for.
    QStringList StartTexts() const {
        QStringList texts;
        for (const QStringList& p : Sent(Rpc::KxwtppGetcos)) {
            // The two parameters after the start text are checked on the way, so a test that
            // compares start texts also covers them.
            EXPECT_EQ(p.mid(1), (QStringList{u"1"_s, QString()}));
            texts << p.value(0);
        }
        return texts;
    }
    static void ClickLine(TKXListBox* list, int row) {
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the list widget. The row must be scrolled into view for its centre to be hit.
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Gives the row whose line carries this id, or -1 when the list has none; callers check for
    // that before using it as an index.
    static int RowOf(TKXListBox* list, const QString& id) {
        for (int i = 0; i < list->Count(); ++i)
            if (CosignerLineId(list->Items().Get(i)) == id) return i;
        return -1;
    }

    static THaldenServerProcess* FServer;
    static bool FReady;
    // Journal position at the start of this test; Sent and SentList skip everything before it.
    qsizetype FMark = 0;
    TTestMessageBoxes FBoxes;
    // A complaint from the dialog script becomes a test failure, without stopping the test.
    TModalScript FDialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
    TPatientSession FSession;
    TLabOrderRequest FRequest;
    // Built with the fixture, before SetUp connects the broker. The same form is passed to every
    // choice within a test, so a second showing must shed the state of the first.
    TfrmCosign FForm;
};

THaldenServerProcess* FrmCosignTest::FServer = nullptr;
bool FrmCosignTest::FReady = false;

TEST_F(FrmCosignTest, ProviderDialogOpensOnTheDefaultAndPlacesBothOrdersInTheClickedName) {
    FSession.CosignerId = u"999"_s; // left from an earlier choice
    // The handler is queued first because ChooseOrderProvider returns only after the dialog has
    // closed. Checks of the open dialog therefore sit inside the handler, and checks of the
    // outcome follow the call.
    FDialogs.Expect(u"TfrmCosign"_s, [&](QDialog& d) {
        auto& f = static_cast<TfrmCosign&>(d);
        EXPECT_EQ(f.windowTitle(), u"Choose a Provider for the Order(s)."_s);
        EXPECT_EQ(f.pnlTop->text(), u"You must choose a Provider before placing order(s)."_s);
        EXPECT_EQ(f.butXCoSign->text(), u"&Cancel Order"_s);
        EXPECT_EQ(f.butCoSign->text(), u"&OK"_s);
        EXPECT_EQ(f.edtCoSign->text(), u"OKAFOR,CHIDI"_s);
        EXPECT_EQ(f.lbCoSign->ItemID(), u"103"_s) << "the default preselected";
        EXPECT_TRUE(f.lbCoSign->DisplayText(f.lbCoSign->ItemIndex()).startsWith(u"OKAFOR,CHIDI"_s));
        // The preselected default does not count as a choice: OK stays off until the user takes a
        // line, even that same one.
        EXPECT_FALSE(f.butCoSign->isEnabled());
        EXPECT_EQ(f.focusWidget(), f.edtCoSign);
        // The 999 set above is already gone while the dialog is open, so an old choice cannot
        // outlive a cancel.
        EXPECT_TRUE(FSession.CosignerId.isEmpty());
        // A click on the line already selected takes it.
        ClickLine(f.lbCoSign, f.lbCoSign->ItemIndex());
        EXPECT_TRUE(f.butCoSign->isEnabled());
        QTest::mouseClick(f.butCoSign, Qt::LeftButton);
    });
    EXPECT_TRUE(ChooseOrderProvider(FSession, FRequest, FForm));
    EXPECT_EQ(FSession.CosignerId, u"103"_s);
    // Orders leave mode 2 in the session; the note test below expects 1.
    EXPECT_EQ(FSession.CosignMode, 2);
    EXPECT_EQ(Sent(Rpc::KxwtppGetdcos).size(), 1);
    EXPECT_EQ(StartTexts(), QStringList{u"OKAFOR,CHIDI"_s});
    EXPECT_EQ(
        Sent(Rpc::KxplOrder),
        (QList<QStringList>{{u"1001"_s, u"103"_s, u"ANTICOAG CLINIC"_s, u"PROTIME/INR"_s, kDraw},
                            {u"1001"_s, u"103"_s, u"ANTICOAG CLINIC"_s, u"CBC"_s, kDraw}}));
}

TEST_F(FrmCosignTest, TypingFollowsTheListAndEnterTakesTheFirstLineThenAccepts) {
    FRequest.Cbc = false;
    FDialogs.Expect(u"TfrmCosign"_s, [&](QDialog& d) {
        auto& f = static_cast<TfrmCosign&>(d);
        // The four keys give four list requests after the opening one: "p" and "pr" leave nothing
        // once two characters are dropped, "pra" leaves P and "prax" leaves PR. The request is in
        // capitals while the edit keeps what was typed.
        QTest::keyClicks(f.edtCoSign, u"prax"_s); // replaces the selected default name
        EXPECT_EQ(f.edtCoSign->text(), u"prax"_s);
        ASSERT_GT(f.lbCoSign->Count(), 0);
        // List lines hold caret-separated pieces, the id first and the name second, so sections 0
        // to 1 compare both at once.
        EXPECT_EQ(f.lbCoSign->Items().Get(0).section(u'^', 0, 1), u"101^PRAXIS,ANNA"_s);
        EXPECT_FALSE(f.butCoSign->isEnabled());
        // Enter has two meanings here: with OK off it takes the first line and leaves the dialog
        // open, with OK on it accepts.
        QTest::keyClick(f.edtCoSign, Qt::Key_Return);
        EXPECT_EQ(f.edtCoSign->text(), u"PRAXIS,ANNA"_s);
        EXPECT_TRUE(f.butCoSign->isEnabled());
        EXPECT_TRUE(f.isVisible());
        // Another key takes OK back until a line is taken again.
        QTest::keyClick(f.edtCoSign, Qt::Key_End);
        EXPECT_FALSE(f.butCoSign->isEnabled());
        QTest::keyClick(f.edtCoSign, Qt::Key_Return);
        EXPECT_TRUE(f.butCoSign->isEnabled());
        // A line has been taken again, so this Enter closes the dialog with the choice.
        QTest::keyClick(f.edtCoSign, Qt::Key_Return);
    });
    EXPECT_TRUE(ChooseOrderProvider(FSession, FRequest, FForm));
    EXPECT_EQ(FSession.CosignerId, u"101"_s);
    // Each typed character asks for the list from the text without its last two characters.
    EXPECT_EQ(StartTexts(),
              (QStringList{u"OKAFOR,CHIDI"_s, QString(), QString(), u"P"_s, u"PR"_s}));
    const QList<QStringList> orders = Sent(Rpc::KxplOrder);
    ASSERT_EQ(orders.size(), 1);
    // Skips the patient id in front and the draw time at the end, leaving provider, clinic and
    // test.
    EXPECT_EQ(orders[0].mid(1, 3), (QStringList{u"101"_s, u"ANTICOAG CLINIC"_s, u"PROTIME/INR"_s}));
}

TEST_F(FrmCosignTest, KeyboardAloneChoosesAnotherLineAndCancelPlacesNothing) {
    FDialogs.Expect(u"TfrmCosign"_s, [&](QDialog& d) {
        auto& f = static_cast<TfrmCosign&>(d);
        // The default name is selected on opening, so one Backspace empties the whole edit.
        QTest::keyClick(f.edtCoSign, Qt::Key_Backspace);
        // With -1 the loop below would press no key at all, and the later checks would fail
        // without showing why.
        ASSERT_GE(RowOf(f.lbCoSign, u"101"_s), 0) << "an empty edit lists from the start";
        QTest::keyClick(f.edtCoSign, Qt::Key_Tab);
        EXPECT_EQ(f.focusWidget(), f.lbCoSign);
        // The arrows move through the lines, each taken as the choice.
        for (int i = 0; i <= RowOf(f.lbCoSign, u"101"_s); ++i)
            QTest::keyClick(f.lbCoSign, Qt::Key_Down);
        // The loop pressed Down once more than the row's index, so row 3 would take four presses.
        EXPECT_EQ(f.lbCoSign->ItemID(), u"101"_s);
        EXPECT_EQ(f.edtCoSign->text(), u"PRAXIS,ANNA"_s);
        EXPECT_TRUE(f.butCoSign->isEnabled());
        QTest::keyClick(f.lbCoSign, Qt::Key_Escape);
    });
    EXPECT_FALSE(ChooseOrderProvider(FSession, FRequest, FForm));
    // A line was taken and OK was on, yet Escape must leave neither a co-signer in the session nor
    // an order in the journal.
    EXPECT_TRUE(FSession.CosignerId.isEmpty());
    EXPECT_TRUE(Sent(Rpc::KxplOrder).isEmpty());
}

TEST_F(FrmCosignTest, OkWithoutAChoiceWarnsAndKeepsTheDialog) {
    FDialogs.Expect(u"TfrmCosign"_s, [&](QDialog& d) {
        auto& f = static_cast<TfrmCosign&>(d);
        f.edtCoSign->clear();
        // An empty edit and a text without a selected line get different warnings; the two halves
        // of this handler cover one each. The box is announced before the click because it opens
        // during it.
        FBoxes.Expect(u"Need Pharmacist"_s, u"No Pharmacist selected."_s,
                      MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        // Called directly, since a disabled button ignores mouse clicks and OK is off without a
        // choice.
        f.butCoSignClick();
        EXPECT_TRUE(f.isVisible());
        f.edtCoSign->setText(u"X"_s);
        // Deselecting comes after the text change, so no line is selected at the click whatever
        // the new text does to the list.
        f.lbCoSign->SetItemIndex(-1);
        FBoxes.Expect(u"Select Pharmacist"_s,
                      u"Unrecognized selection.\r\nPlease click on the pharmacist who will sign "
                      u"the lab order."_s,
                      MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        f.butCoSignClick();
        EXPECT_TRUE(f.isVisible());
        // Both warnings leave the dialog open, so the handler has to close it for
        // ChooseOrderProvider to return.
        QTest::mouseClick(f.butXCoSign, Qt::LeftButton);
    });
    EXPECT_FALSE(ChooseOrderProvider(FSession, FRequest, FForm));
    EXPECT_TRUE(Sent(Rpc::KxplOrder).isEmpty());
}

TEST_F(FrmCosignTest, NoteCosignerIsNamedOnTheNoteAndCancelDeletesTheNote) {
    const QString title = u"ANTICOAGULATION INTERIM NOTE"_s;
    FDialogs.Expect(u"TfrmCosign"_s, [&](QDialog& d) {
        auto& f = static_cast<TfrmCosign&>(d);
        EXPECT_EQ(f.windowTitle(), u"Choose a Co-signer:"_s);
        EXPECT_EQ(f.pnlTop->text(), u"You must choose a co-signer before signing this document."_s);
        EXPECT_EQ(f.butXCoSign->text(), u"&Cancel Note"_s);
        // Enter on the selected line takes it and accepts.
        QTest::keyClick(f.edtCoSign, Qt::Key_Tab);
        QTest::keyClick(f.lbCoSign, Qt::Key_Return);
    });
    const TCosignResult chosen = ChooseNoteCosigner(FSession, title, FForm);
    EXPECT_EQ(chosen.Outcome, TCosignOutcome::Chosen);
    EXPECT_EQ(chosen.CosignerId, u"103"_s);
    EXPECT_EQ(FSession.CosignerId, u"103"_s);
    EXPECT_EQ(FSession.CosignMode, 1);
    // The question names the note's title and the signed-on user, 102, whose need for a co-signer
    // is being asked about.
    EXPECT_EQ(Sent(Rpc::NtqRequiresCosignature), (QList<QStringList>{{title, u"0"_s, u"102"_s}}));
    ASSERT_EQ(Sent(Rpc::NtqUpdateRecord).size(), 1);
    EXPECT_EQ(Sent(Rpc::NtqUpdateRecord)[0].value(0), u"4711"_s);
    // The signed-on user is filed under 1202 and the chosen co-signer under 1208; swapping the two
    // values would fail here.
    EXPECT_EQ(SentList(Rpc::NtqUpdateRecord), (QStringList{u"(1202)=102"_s, u"(1208)=103"_s}));
    EXPECT_TRUE(Sent(Rpc::NtqDeleteRecord).isEmpty());

    FDialogs.Expect(u"TfrmCosign"_s, [&](QDialog& d) {
        auto& f = static_cast<TfrmCosign&>(d);
        // The first showing ended with 103 taken and OK on, and this is the same form object, so
        // the button state must be reset on opening.
        EXPECT_FALSE(f.butCoSign->isEnabled()) << "a new showing starts without a choice";
        QTest::mouseClick(static_cast<TfrmCosign&>(d).butXCoSign, Qt::LeftButton);
    });
    const TCosignResult cancelled = ChooseNoteCosigner(FSession, title, FForm);
    EXPECT_EQ(cancelled.Outcome, TCosignOutcome::Cancelled);
    EXPECT_TRUE(FSession.CosignerId.isEmpty());
    // The note was deleted, so the session must not go on holding its number; the 103 from the
    // first round has to go as well.
    EXPECT_TRUE(FSession.NoteId.isEmpty());
    EXPECT_EQ(Sent(Rpc::NtqDeleteRecord), (QList<QStringList>{{u"4711"_s}}));
    // The count spans the whole test, so the one update is that of the first round and the
    // cancelled one filed nothing.
    EXPECT_EQ(Sent(Rpc::NtqUpdateRecord).size(), 1);
}

TEST_F(FrmCosignTest, EveryTextShowsWholeAtLargerFonts) {
    const QString shots = qEnvironmentVariable("PELLINOR_PAGE_SHOTS");
    // Goes into the picture's file name only; the checks below do not use it.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s);
    // Loaded once and shared by all the forms below, so the server is not asked again for the
    // preset at every font size.
    const TCosignerPreset preset = LoadCosignerPreset();
    TextFit::AtLargerFonts([&](double fontScale) {
        for (const TCosignMode mode : {TCosignMode::Note, TCosignMode::OrderProvider}) {
            // A new form for each mode and font size, so scaling starts from the designed size and
            // does not build up.
            TfrmCosign form;
            ScaleFormToFont(form);
            form.Prepare(mode, preset);
            form.show();
            // Lets pending layout and paint events run, so the sizes measured next are those of
            // the form as shown.
            QApplication::processEvents();
            EXPECT_EQ(TextFit::ClippedTexts(form), QStringList()) << "font x" << fontScale;
            // Names stay clear of the title column, and both columns show in the list.
            TKXListBox* list = form.lbCoSign;
            // An empty list would let the loop over the names pass without checking anything.
            ASSERT_GT(list->Count(), 0);
            // The first tab stop is where the title column begins, in pixels. A name as wide as
            // that or wider would run into the title.
            const int titleAt = list->PixelTabs().value(0);
            for (int i = 0; i < list->Count(); ++i)
                EXPECT_LT(
                    list->fontMetrics().horizontalAdvance(CosignerLineName(list->Items().Get(i))),
                    titleAt)
                    << list->Items().Get(i).toStdString();
            // The list must be wide enough for the name column plus this sample title, or the
            // second column would be cut off at the right.
            EXPECT_GE(list->viewport()->width(),
                      titleAt + list->fontMetrics().horizontalAdvance(u"PHYSICIAN ASSISTANT"_s));
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                form.grab().save(QStringLiteral("%1/cosign-%2-font%3@%4.png")
                                     .arg(shots, mode == TCosignMode::Note ? u"note"_s : u"order"_s)
                                     .arg(fontScale)
                                     .arg(scale));
            }
        }
    });
}

} // namespace
