// The "Complications" page in the real window against a real halden-server with the demo clinic:
// the code kept box by box with its texts, the comment rules and their warnings, the complication
// the visit files and the note quotes, and "File complication and &EXIT", which files it alone
// and ends the program. Each test has a server of its own: filing changes the demo data.

#include "completionwindowfixture.h"
#include "complicationspage.h"
#include "mainmenu.h"
#include "noteeditor.h"
#include "progressnote.h"
#include "store.h"

#include <QAction>

namespace {

using namespace ComplicationText;

constexpr int Information = MsgBox::IconInformation | MsgBox::Ok;

class ComplicationsWindowTest : public CompletionWindowTest {
protected:
    static TfraComplications& Page(TfrmPellinor& w) { return *w.fraEnterInfo->fraComplications; }
    static QString Text(TfrmPellinor& w) { return ComplicationsText(Page(w).Boxes()); }
    static void Tick(TfrmPellinor& w, std::initializer_list<TComplicationBox> boxes) {
        for (TComplicationBox box : boxes)
            Page(w).Box(box)->click();
    }
    static QWidget* InfoPage(TfrmPellinor& w) { return w.fraEnterInfo->PageSet()->currentWidget(); }
};

TEST_F(ComplicationsWindowTest, TheBoxesKeepTheCodeAndTheCommentFollowsThem) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraComplications& page = Page(w);
    // "Complications" of the menu brings the page forward.
    w.mnuMain->mnuViewComplications->trigger();
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsInfo);
    EXPECT_EQ(InfoPage(w), &page);
    EXPECT_EQ(page.dtpComp->date(), Today());
    EXPECT_FALSE(page.gbxComments->isVisible());
    EXPECT_TRUE(page.btnFileC->isEnabled());

    // Nothing ticked: nothing to comment on, nothing to file.
    D.Boxes.Expect(NoComplicationCaption, NoComplication, Warning, MsgBox::IdOk);
    page.ckbCC->click();
    EXPECT_FALSE(page.ckbCC->isChecked());
    EXPECT_FALSE(page.gbxComments->isVisible());
    D.Boxes.Expect(NothingToFileCaption, NothingToFile, Warning, MsgBox::IdOk);
    page.btnCCom->click();
    EXPECT_EQ(InfoPage(w), &page);
    D.Boxes.Expect(NothingToFileExitCaption, NothingToFile, Information, MsgBox::IdOk);
    page.btnFileC->click();
    D.Boxes.Verify();

    Tick(w, {TComplicationBox::Death, TComplicationBox::Transfusion});
    EXPECT_EQ(page.Code(), 2);
    EXPECT_EQ(Text(w), u"MB:Death^MB:Requiring transfusion of 2 or more units^"_s);
    EXPECT_FALSE(page.ckbCC->isChecked());
    Tick(w, {TComplicationBox::Death, TComplicationBox::Transfusion});
    EXPECT_EQ(page.Code(), 0);

    // The thrombotic event opens the comment at once.
    Tick(w, {TComplicationBox::Minor, TComplicationBox::Thrombotic});
    EXPECT_EQ(page.Code(), 110);
    EXPECT_EQ(Text(w), u"Minor Bleed^Thrombotic event^"_s);
    EXPECT_TRUE(page.ckbCC->isChecked());
    EXPECT_TRUE(page.gbxComments->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), page.memMCother);
    // PELLINOR_PAGE_SHOTS=DIR: the page with the comment open.
    if (const QString dir = qEnvironmentVariable("PELLINOR_PAGE_SHOTS"); !dir.isEmpty()) {
        QCoreApplication::processEvents();
        w.fraEnterInfo->ShowPage(TfraEnterInfo::TPage::Complications);
        QCoreApplication::processEvents();
        w.grab().save(dir + u"/complications@"_s +
                      QString::number(qRound(w.devicePixelRatioF() * 100)) + u".png"_s);
    }
    // Unticked with an empty comment, the comment closes again.
    Tick(w, {TComplicationBox::Thrombotic});
    EXPECT_EQ(page.Code(), 10);
    EXPECT_FALSE(page.ckbCC->isChecked());
    EXPECT_FALSE(page.gbxComments->isVisible());

    // "&Cancel" leaves nothing, and the boxes it unticks do not move the code below 0.
    Tick(w, {TComplicationBox::Thrombotic, TComplicationBox::Critical});
    page.memMCother->setPlainText(u"Clot in the left calf."_s);
    page.btnXComp->click();
    EXPECT_EQ(page.Code(), 0);
    for (size_t i = 0; i < ComplicationBoxCount; ++i)
        EXPECT_FALSE(page.Box(TComplicationBox(i))->isChecked()) << i;
    EXPECT_TRUE(page.memMCother->toPlainText().isEmpty());
    EXPECT_FALSE(page.ckbCC->isChecked());
    EXPECT_EQ(InfoPage(w)->objectName(), u"tsHidden"_s);
    Tick(w, {TComplicationBox::Death});
    EXPECT_EQ(page.Code(), 1);
}

TEST_F(ComplicationsWindowTest, TheVisitFilesTheComplicationAndTheNoteQuotesIt) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraComplications& page = Page(w);
    w.mnuMain->mnuViewComplications->trigger();
    // "Other (add comment)" alone is code 1: its content is the comment.
    Tick(w, {TComplicationBox::Other});
    EXPECT_EQ(page.Code(), 1);
    ASSERT_TRUE(page.ckbCC->isChecked());
    ASSERT_TRUE(page.gbxComments->isVisible());
    QTest::keyClicks(page.memMCother, u"Gum bleeding: brushing"_s);
    EXPECT_EQ(Text(w), u"C:Gum bleeding: brushing^"_s);
    // A paste too long for the filing to carry is not taken.
    page.memMCother->insertPlainText(QString(ComplicationCommentRoom, u'y'));
    EXPECT_EQ(page.memMCother->toPlainText(), u"Gum bleeding: brushing"_s);
    // A written comment keeps its box when "Other" is unticked; ticked again, it is one more.
    Tick(w, {TComplicationBox::Other});
    EXPECT_TRUE(page.ckbCC->isChecked());
    Tick(w, {TComplicationBox::Other});
    EXPECT_EQ(page.Code(), 1);
    const QDate date = Today().addDays(-3);
    page.dtpComp->setDate(date);
    page.btnCCom->click();
    EXPECT_EQ(InfoPage(w)->objectName(), u"tsHidden"_s);

    // The interim note quotes the comment, colon and all.
    TfraExit& exit = D.Exit(w);
    w.pcMain->setCurrentWidget(w.tsExit);
    exit.rbSoffice->click();
    exit.btnInterimNote->click();
    TfraNoteEditor& editor = *exit.gbxDC;
    ASSERT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.Text().contains(
        u"\nComplication(s):\n  Comments:\n    Gum bleeding: brushing\n \n"_s))
        << editor.Text().toStdString();
    editor.btnDC->click();

    D.NewEntry(w).memNCom->setPlainText(u"Bleeding gums since last week."_s);
    D.PlusDays(w, 14);
    exit.ckbINROrder->setChecked(false);
    D.ExpectUnchangedDateAnswered(w);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    exit.btnComp->click();
    EXPECT_TRUE(Ended());
    const QStringList filed = Sent(u"KXPL1 COMPTEST"_s);
    ASSERT_GE(filed.size(), 5);
    EXPECT_EQ(filed[4], u"1|"_s + TVisitEntry::DateText(date) + u"^C:Gum bleeding: brushing^"_s);
    EXPECT_TRUE(CalledOf({u"KXPL3 COMPENT"_s}).isEmpty());
}

TEST_F(ComplicationsWindowTest, FilingTheComplicationAloneEndsTheProgramWithoutTheVisit) {
    TfrmPellinor& w = Open(u"1001"_s);
    TfraComplications& page = Page(w);
    const qsizetype entries = w.Session().Flowsheet.FlowsheetEntries().size();
    w.mnuMain->mnuViewComplications->trigger();
    Tick(w, {TComplicationBox::Death, TComplicationBox::Transfusion});
    const QDate date = Today().addDays(-1);
    page.dtpComp->setDate(date);
    D.NewEntry(w).memNCom->setPlainText(u"Not filed."_s);

    // Cancelled, nothing is sent.
    D.Boxes.Expect(FileOnlyCaption, FileOnly, MsgBox::IconInformation | MsgBox::OkCancel,
                   MsgBox::IdCancel);
    page.btnFileC->click();
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(CalledOf({u"KXPL3 COMPENT"_s, u"KXPL1 UNLOCK"_s}).isEmpty());

    D.Boxes.Expect(FileOnlyCaption, FileOnly, MsgBox::IconInformation | MsgBox::OkCancel,
                   MsgBox::IdOk);
    page.btnFileC->click();
    EXPECT_TRUE(Ended());
    // The window goes when the next one opens.
    const QString patient = w.Session().PatientId, user = w.Session().UserId,
                  initials = w.Session().UserShortName;
    const QString text = u"MB:Death^MB:Requiring transfusion of 2 or more units^"
                         u"^         entered: "_s +
                         TVisitEntry::DateText(Today()) + u" -"_s + initials;
    EXPECT_EQ(Params(u"KXPL3 COMPENT"_s),
              (QStringList{patient, user, u"2"_s, text, TVisitEntry::DateText(date)}));
    const QStringList called = Called();
    const qsizetype filedAt = called.indexOf(u"KXPL3 COMPENT"_s);
    ASSERT_GE(filedAt, 0);
    EXPECT_EQ(called.value(filedAt + 1), u"KXPL1 UNLOCK"_s) << called.join(u',').toStdString();
    EXPECT_TRUE(CalledOf(kFiling).isEmpty()) << "the visit is not filed";

    // The next window shows the complication with the last entry, and no new entry.
    TfrmPellinor& again = Open(u"1001"_s, false);
    const auto& flowsheet = again.Session().Flowsheet;
    ASSERT_EQ(flowsheet.FlowsheetEntries().size(), entries);
    const QString on = date.toString(u"MM/dd/yyyy"_s) + u" - "_s;
    const QStringList lines = flowsheet.Complications(flowsheet.EntryCount() - 1);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(
        lines.mid(lines.size() - 3),
        (QStringList{on + u"MB:Death"_s, on + u"MB:Requiring transfusion of 2 or more units"_s,
                     on + u"         entered: "_s + TVisitEntry::DateText(Today()) + u" -"_s +
                         initials}));
}

// A visit filed with an intake note that leaves a consult to resolve keeps the window open; its
// complication is not filed a second time on its own.
TEST_F(ComplicationsWindowTest, AVisitFiledForAConsultLeavesNothingToFileAlone) {
    {
        auto store = TStore::Open(FServer.DbPath());
        ASSERT_TRUE(store);
        store->Exec("INSERT INTO consults (patient_id, service, status, requested_dt, text) VALUES "
                    "(1001, 'ANTICOAGULATION CONSULT', 'PENDING', '3261201.093', 'Bridging')");
    }
    TfrmPellinor& w = Open(u"1001"_s);
    TfraExit& exit = D.Exit(w);
    Tick(w, {TComplicationBox::Minor});
    w.pcMain->setCurrentWidget(w.tsExit);
    exit.rbSoffice->click();
    exit.btnIntakeNote->click();
    TfraNoteEditor& editor = *exit.gbxDC;
    ASSERT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.Text().contains(u"\nComplication(s):\n  Minor Bleed\n \n"_s));
    QTest::keyClicks(editor.edtSigDC, u"DEMOSIG1"_s);
    editor.btnDCsign->click();
    ASSERT_FALSE(w.Session().NoteId.isEmpty());

    D.NewEntry(w).memNCom->setPlainText(u"Bruising on both arms."_s);
    D.PlusDays(w, 14);
    exit.ckbINROrder->setChecked(false);
    D.ExpectUnchangedDateAnswered(w);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    D.Boxes.Expect(NoteFlowText::PendingConsultsCaption, NoteFlowText::PendingConsults, Question,
                   MsgBox::IdYes);
    exit.btnComp->click();
    ASSERT_FALSE(Ended()) << "open on the consult panel";
    EXPECT_TRUE(Sent(u"KXPL1 COMPTEST"_s).value(4).startsWith(u"10|"_s));
    EXPECT_FALSE(Page(w).btnFileC->isEnabled());
    Page(w).btnFileC->click();
    EXPECT_TRUE(CalledOf({u"KXPL3 COMPENT"_s}).isEmpty());
}

// The server answers one procedure with an error.
class ComplicationsFaultTest : public ComplicationsWindowTest,
                               public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        FServerArguments << u"--fault-error"_s << QString::fromLatin1(GetParam());
        ComplicationsWindowTest::SetUp();
    }
};

TEST_P(ComplicationsFaultTest, OnlyAnUnfiledComplicationKeepsTheProgramOpen) {
    const QString failing = QString::fromLatin1(GetParam());
    const bool filed = failing == u"KXPL1 UNLOCK"_s;
    TfrmPellinor& w = Open(u"1001"_s);
    TfraComplications& page = Page(w);
    Tick(w, {TComplicationBox::Minor});
    D.Boxes.Expect(FileOnlyCaption, FileOnly, MsgBox::IconInformation | MsgBox::OkCancel,
                   MsgBox::IdOk);
    D.Boxes.ExpectContaining(QApplication::applicationDisplayName(), failing,
                             MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    // The closing's own release fails as well.
    if (filed)
        D.Boxes.ExpectContaining(u"Error"_s, failing, MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    page.btnFileC->click();
    D.Boxes.Verify();
    EXPECT_EQ(CalledOf({u"KXPL3 COMPENT"_s}).size(), 1);
    EXPECT_EQ(Ended(), filed);
    if (filed) return;
    EXPECT_FALSE(Called().contains(u"KXPL1 UNLOCK"_s)) << "the record stays the user's";
    EXPECT_EQ(page.Code(), 10);
    EXPECT_TRUE(page.ckbMinorC->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Faults, ComplicationsFaultTest,
                         ::testing::Values("KXPL3 COMPENT", "KXPL1 UNLOCK"),
                         [](const auto& p) { return std::string(p.param).substr(6); });

TEST_F(ComplicationsWindowTest, ANewPatientFilesTheComplicationWithTheVisitOnly) {
    D.Boxes.Expect(u"New Anticoagulation Patient"_s,
                   u"Patient is NOT in Anticoagulation database.\r\nAdd patient to file and "
                   u"continue?"_s,
                   Question, MsgBox::IdYes);
    TfrmPellinor& w = Open(u"1002"_s);
    EXPECT_FALSE(Page(w).btnFileC->isEnabled());
    EXPECT_TRUE(Page(w).btnCCom->isEnabled());
}

} // namespace
