// Ending a visit in the real window against a real halden-server with the demo clinic: a
// completed visit for 1001 files its calls in order and a second window shows the entry; a
// temporary save is continued in a new window and completed; a new patient is added; a
// discharged patient completes with a past draw date; a server error leaves everything on
// screen; the checks that stop a completion file nothing. Filing changes the demo data, so each
// filing test has a server of its own; the stops share the suite's.

#include "completionwindowfixture.h"

namespace {

using namespace CompletionText;
using namespace Qt::StringLiterals;

TEST_F(CompletionWindowTest, ACompletedVisitFilesInOrderAndASecondWindowShowsIt) {
    TfrmPellinor& w = Open(u"1001"_s);
    const qsizetype entriesBefore = w.Session().Flowsheet.FlowsheetEntries().size();
    // Enter Information: an outside INR of today, a changed Monday dose and a comment.
    TfraOutsideLab& lab = D.OutsideLab(w);
    lab.edtNewInr->setText(u"2.6"_s);
    lab.dtpINR->setDate(Today());
    lab.edtLoc->setText(u"NORTHFIELD LAB"_s);
    lab.btnINRClose->click();
    ASSERT_TRUE(w.Session().Entry.OutsideLabEntered);
    TfraDailyDosing& dosing = *D.NewEntry(w).fraDailyDosing;
    dosing.btnDD->click();
    const double monday = dosing.edtCM[1]->text().toDouble() + dosing.Schedule().PillStrength();
    dosing.edtCM[1]->setFocus();
    dosing.edtCM[1]->selectAll();
    QTest::keyClicks(dosing.edtCM[1], QString::number(monday));
    dosing.btnDD->click();
    const QString week = dosing.edtTotM->text();
    D.NewEntry(w).memNCom->setPlainText(u"Feels well, no bleeding."_s);
    // Exit: the next draw in two weeks with a local INR draw ordered for it.
    TfraExit& exit = D.Exit(w);
    D.PlusDays(w, 14);
    const QDate draw = exit.dtpNextApp->date();
    exit.ckbINROrder->setChecked(true);
    exit.rbSoffice->click();
    ASSERT_FALSE(exit.ckbNone->isChecked());
    D.ExpectUnchangedDateAnswered(w);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    exit.btnComp->click();

    EXPECT_TRUE(Ended()) << "the completion ends the program";
    // The last look showed the changed dose against the last visit and the order.
    EXPECT_TRUE(GSummaryShown.filter(u"Change against last visit: +"_s).size() == 1)
        << GSummaryShown.join(u'\n').toStdString();
    EXPECT_TRUE(GSummaryShown.contains(u"Lab orders: Local INR draw"_s));
    EXPECT_EQ(CalledOf(QStringList(kFiling) << u"KXPL1 UNLOCK"_s),
              (QStringList{u"KXPL ORDER"_s, u"KXPLX EVXSET"_s, u"KXPL1 TERASE"_s, u"KXPL1 ADDTOP"_s,
                           u"KXPL1 COMPTEST"_s, u"KXPL1 UNLOCK"_s}));
    const QString drawText =
        NextDrawTextFor(draw, true, exit.dtpAppTime->time().toString(u"HH:mm"_s), false);
    EXPECT_EQ(Params(u"KXPL ORDER"_s).value(4), drawText);
    EXPECT_TRUE(Params(u"KXPLX EVXSET"_s).value(1).contains(u"SC~0"_s));
    EXPECT_EQ(Params(u"KXPLX EVXSET"_s).value(2), u"ANTICOAG CLINIC"_s);
    const QStringList header = Sent(u"KXPL1 ADDTOP"_s);
    EXPECT_EQ(header.value(1).section(u'^', 3, 3), drawText);
    const QStringList filed = Sent(u"KXPL1 COMPTEST"_s);
    ASSERT_GE(filed.size(), 9);
    const QString line = filed[1];
    EXPECT_EQ(line.section(u'^', 0, 0), TVisitEntry::DateText(Today()));
    EXPECT_EQ(line.section(u'^', 2, 2), u"2.6"_s);
    EXPECT_TRUE(line.section(u'^', 3, 3).startsWith(u"NORTHFIELD LAB|"_s));
    EXPECT_EQ(line.section(u'^', 5, 5), week);
    EXPECT_EQ(line.section(u'^', 6, 6).section(u'|', 1, 1).toDouble(), monday);
    EXPECT_EQ(filed[2], SaveModes::Save);
    EXPECT_EQ(filed[6], u"Feels well, no bleeding."_s);
    EXPECT_TRUE(filed.mid(7).join(u'\n').contains(u"Next draw: "_s + drawText));

    // Another window on the same server shows the entry in the grid and the chart.
    TfrmPellinor& again = Open(u"1001"_s, false);
    const TPatientSession& s = again.Session();
    ASSERT_EQ(s.Flowsheet.FlowsheetEntries().size(), entriesBefore + 1);
    auto* grid = again.findChild<QTableWidget*>(u"stgAC"_s);
    ASSERT_NE(grid, nullptr);
    const int row = int(entriesBefore);
    ASSERT_NE(grid->item(row, 1), nullptr);
    EXPECT_EQ(grid->item(row, 0)->text().trimmed(), TVisitEntry::DateText(Today()));
    EXPECT_EQ(grid->item(row, 1)->text().trimmed(), u"2.6"_s);
    auto* view = again.findChild<TInrChartView*>(u"chrtINR"_s);
    ASSERT_NE(view, nullptr);
    QLineSeries* series = qobject_cast<QLineSeries*>(view->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_GT(series->count(), 0);
    EXPECT_DOUBLE_EQ(series->at(series->count() - 1).y(), 2.6);
}

TEST_F(CompletionWindowTest, ATemporarySaveIsContinuedInANewWindowAndCompleted) {
    TfrmPellinor& w = Open(u"1001"_s);
    const qsizetype entriesBefore = w.Session().Flowsheet.FlowsheetEntries().size();
    D.NewEntry(w).memNCom->setPlainText(u"Checking with the provider."_s);
    D.NewEntry(w).edtPtNote->setText(u"Call back"_s);
    D.PlusDays(w, 14);
    D.Boxes.Expect(TodayOnTempSaveCaption, TodayOnTempSave, Warning, MsgBox::IdOk);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Exit(w).btnTempSave->click();

    EXPECT_TRUE(Ended());
    EXPECT_TRUE(GSummaryShown.contains(u"Filing: Temporary save"_s));
    EXPECT_TRUE(D.Exit(w).ckbNone->isChecked());
    EXPECT_EQ(CalledOf(kFiling), (QStringList{u"KXPL1 ADDTOP"_s, u"KXPL1 COMPTEST"_s}))
        << "no orders, no encounter, no erase";
    const QStringList saved = Sent(u"KXPL1 COMPTEST"_s);
    EXPECT_EQ(saved.value(2), SaveModes::TempSave);
    EXPECT_EQ(saved.value(7), u"ENTRY IN PROGRESS - "_s + w.Session().UserShortName.toLower());
    EXPECT_EQ(Sent(u"KXPL1 ADDTOP"_s).value(1).section(u'^', 3, 3).section(u'@', 0, 0),
              TVisitEntry::DateText(Today()));

    // The next start continues it.
    TfrmPellinor& next = Open(u"1001"_s);
    EXPECT_EQ(next.Session().Record.EntryStatus, SaveModes::TempSave);
    EXPECT_EQ(next.pcMain->currentWidget(), next.tsInfo);
    EXPECT_FALSE(next.pnlTop->lblTemp->isHidden());
    EXPECT_EQ(next.pnlTop->lblTemp->text(), u"Incomplete Entry"_s);
    TfraNewEntry& entry = D.NewEntry(next);
    EXPECT_EQ(entry.gbxNewEntry->title(), u"Flow Sheet Entry in Progress:"_s);
    EXPECT_FALSE(entry.btnNEntry->isHidden());
    EXPECT_EQ(entry.memNCom->toPlainText(), u"Checking with the provider.\n"_s)
        << "the in-progress line is emptied";
    EXPECT_EQ(entry.edtPtNote->text(), u"Call back"_s);

    D.PlusDays(next, 28);
    D.Exit(next).rbPhoneS->click();
    D.ExpectUnchangedDateAnswered(next);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    D.Exit(next).btnComp->click();
    EXPECT_TRUE(Ended());
    const QStringList done = Sent(u"KXPL1 COMPTEST"_s);
    EXPECT_EQ(done.value(2), SaveModes::Save);
    EXPECT_EQ(done.value(6), u"Checking with the provider."_s);
    EXPECT_TRUE(done.mid(7).join(u'\n').contains(u"Next draw: "_s));
    EXPECT_EQ(Params(u"KXPLX EVXSET"_s).value(2), u"ANTICOAG PHONE"_s);

    // One entry, completed: the temporary one was replaced.
    TfrmPellinor& last = Open(u"1001"_s, false);
    EXPECT_TRUE(last.Session().Record.EntryStatus.isEmpty());
    EXPECT_EQ(last.Session().Flowsheet.FlowsheetEntries().size(), entriesBefore + 1);
    EXPECT_TRUE(last.pnlTop->lblTemp->isHidden());
}

TEST_F(CompletionWindowTest, ANewPatientIsAddedBeforeTheHeaderIsFiled) {
    D.Boxes.Expect(u"New Anticoagulation Patient"_s,
                   u"Patient is NOT in Anticoagulation database.\r\nAdd patient to file and "
                   u"continue?"_s,
                   Question, MsgBox::IdYes);
    TfrmPellinor& w = Open(u"1002"_s);
    ASSERT_TRUE(w.Session().NewPatient);
    TKXComboBox& indic = *w.pnlTop->cbxIndic;
    indic.Edit()->setFocus();
    indic.Edit()->selectAll();
    QTest::keyClicks(indic.Edit(), u"DVT"_s);
    ASSERT_EQ(D.Exit(w).edtICD9->text(), u"I82.409"_s);
    w.pnlTop->cbxINRGoal->setCurrentText(u"2.0-3.0"_s);
    D.NewEntry(w).memNCom->setPlainText(u"First visit."_s);
    D.PlusDays(w, 14);
    D.Exit(w).ckbINROrder->setChecked(false);
    D.Exit(w).rbOVisit->click();
    w.Session().Entry.ShownInr.clear();
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Exit(w).btnComp->click();

    EXPECT_TRUE(Ended());
    EXPECT_EQ(CalledOf(kFiling), (QStringList{u"KXPLX EVXSET"_s, u"KXPL1 PTENTER"_s,
                                              u"KXPL1 ADDTOP"_s, u"KXPL1 COMPTEST"_s}))
        << "a new patient erases nothing";
    EXPECT_EQ(Params(u"KXPL1 PTENTER"_s), QStringList{u"1002"_s});
    const QString main = Sent(u"KXPL1 ADDTOP"_s).value(1);
    EXPECT_EQ(main.section(u'^', 1, 1), u"2.0-3.0"_s);
    EXPECT_EQ(main.section(u'^', 2, 2), u"DVT=I82.409"_s);
    EXPECT_EQ(Sent(u"KXPL1 COMPTEST"_s).value(1).section(u'^', 5, 5), u"---"_s)
        << "a new patient's weekly dose is not recorded";
}

TEST_F(CompletionWindowTest, ADischargedPatientCompletesWithAPastDrawDate) {
    TfrmPellinor& w = Open(u"1004"_s);
    ASSERT_TRUE(w.fraPreferences->ckbDC->isChecked());
    ASSERT_LT(D.Exit(w).dtpNextApp->date(), Today());
    D.NewEntry(w).memNCom->setPlainText(u"Discharge confirmed."_s);
    D.Exit(w).ckbINROrder->setChecked(false);
    D.Exit(w).rbPhoneS->click();
    // Northfield has no erase parameter: the box shows and the completion goes on.
    D.Boxes.ExpectContaining(EraseRefusedCaption, u"Please notify your CAC."_s, Warning,
                             MsgBox::IdOk);
    D.Exit(w).btnComp->click();

    EXPECT_TRUE(Ended());
    EXPECT_EQ(CalledOf(kFiling), (QStringList{u"KXPLX EVXSET"_s, u"KXPL1 TERASE"_s,
                                              u"KXPL1 ADDTOP"_s, u"KXPL1 COMPTEST"_s}));
    const QString main = Sent(u"KXPL1 ADDTOP"_s).value(1);
    EXPECT_TRUE(main.section(u'^', 3, 3).isEmpty()) << "no next appointment";
    EXPECT_EQ(main.section(u'^', 9, 9), u"2"_s);
    const QStringList filed = Sent(u"KXPL1 COMPTEST"_s);
    EXPECT_EQ(filed.value(7), u"Patient d/c'd from clinic - "_s + w.Session().UserShortName);
}

class CompletionServerErrorTest : public CompletionWindowTest {
protected:
    void SetUp() override {
        FServerArguments << u"--fault-error"_s << u"KXPL1 COMPTEST"_s;
        CompletionWindowTest::SetUp();
    }
};

TEST_F(CompletionServerErrorTest, AFilingErrorIsShownAndTheWindowKeepsTheEntry) {
    TfrmPellinor& w = Open(u"1001"_s);
    D.NewEntry(w).memNCom->setPlainText(u"Kept on screen."_s);
    D.NewEntry(w).edtPtNote->setText(u"Notice kept"_s);
    D.PlusDays(w, 28);
    const QDate draw = D.Exit(w).dtpNextApp->date();
    D.Exit(w).ckbINROrder->setChecked(false);
    D.Exit(w).rbSoffice->click();
    D.ExpectUnchangedDateAnswered(w);
    D.Dialogs.Expect(u"TfrmVisitSummary"_s, FileFromSummary);
    D.Dialogs.Expect(u"TfrmEVX"_s, AnswerNoAndOk);
    D.Boxes.ExpectContaining(QApplication::applicationDisplayName(), u"KXPL1 COMPTEST"_s,
                             MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    D.Exit(w).btnComp->click();

    EXPECT_TRUE(w.isVisible()) << "the window stays";
    EXPECT_FALSE(Called().contains(u"KXPL1 UNLOCK"_s));
    EXPECT_EQ(D.NewEntry(w).memNCom->toPlainText(), u"Kept on screen."_s);
    EXPECT_EQ(D.NewEntry(w).edtPtNote->text(), u"Notice kept"_s);
    EXPECT_EQ(D.Exit(w).dtpNextApp->date(), draw);
    EXPECT_TRUE(D.Exit(w).rbSoffice->isChecked());
}

// The stops, one after the other in one window of 1003 (its entry saved temporarily today,
// planned for today); none calls the server.
class CompletionStopsTest : public WindowTest {};

TEST_F(CompletionStopsTest, EachStopLeavesTheWindowAsItWasAndFilesNothing) {
    TWindowDriver d;
    TfrmPellinor& w = Open(u"D=1003"_s);
    ASSERT_TRUE(w.StartupCompleted());
    ShowAsTheProgramDoes(w, d.Boxes);
    TfraExit& exit = *w.fraExit;
    TPatientSession& s = w.Session();
    // The entry in progress is continued.
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsInfo);
    EXPECT_FALSE(w.pnlTop->lblTemp->isHidden());
    EXPECT_EQ(d.NewEntry(w).memNCom->toPlainText(),
              u"Pt reports dark stools; checking with the provider.\n"_s);
    ASSERT_EQ(exit.dtpNextApp->date(), Today()) << "planned for today";
    const auto complete = [&] { exit.btnComp->click(); };

    // A temporary save that stops leaves "&Complete visit" a complete filing: the past date is
    // refused below, which a temporary save would not do.
    const QString comments = d.NewEntry(w).memNCom->toPlainText();
    d.NewEntry(w).memNCom->clear();
    d.Boxes.Expect(NoCommentsCaption, NoComments, Question, MsgBox::IdNo);
    exit.btnTempSave->click();
    EXPECT_FALSE(exit.ckbNone->isChecked()) << "the stopped temporary save put it back";
    d.NewEntry(w).memNCom->setPlainText(comments);

    // Yesterday without an INR: the no-show question, then the date is refused.
    d.NewEntry(w).btnNoINR->click();
    ASSERT_TRUE(s.Entry.ShownInr.isEmpty());
    exit.dtpNextApp->setDate(Today().addDays(-1));
    const QString yesterday = TVisitEntry::DateText(Today().addDays(-1));
    d.Boxes.Expect(MissedCaption, MissedQuestion, Question, MsgBox::IdYes);
    d.Boxes.Expect(PastDrawCaption, PastDraw(yesterday), Warning, MsgBox::IdOk);
    complete();
    EXPECT_EQ(s.Entry.VisitCode, 3);
    d.Boxes.Expect(MissedCaption, MissedQuestion, Question, MsgBox::IdNo);
    d.Boxes.Expect(PastDrawCaption, PastDraw(yesterday), Warning, MsgBox::IdOk);
    complete();
    EXPECT_EQ(s.Entry.VisitCode, 0);

    // The planned date unchanged, answered No.
    exit.dtpNextApp->setDate(Today());
    d.Boxes.Expect(DrawUnchangedCaption, DrawUnchanged(TVisitEntry::DateText(Today())), Question,
                   MsgBox::IdNo);
    complete();

    // No comments, answered No.
    exit.dtpNextApp->setDate(Today().addDays(15));
    d.NewEntry(w).memNCom->clear();
    d.Boxes.Expect(NoCommentsCaption, NoComments, Question, MsgBox::IdNo);
    complete();
    d.NewEntry(w).memNCom->setPlainText(comments);

    // No indication code: the indication has the focus.
    const QString code = exit.edtICD9->text();
    exit.edtICD9->clear();
    d.Boxes.Expect(IncompleteEncounterCaption, NoIndication(s.Clinic->CodingSystem()), Warning,
                   MsgBox::IdOk);
    complete();
    EXPECT_EQ(w.focusWidget(), w.pnlTop->cbxIndic->Edit());
    exit.edtICD9->setText(code);

    // No visit type.
    ASSERT_EQ(exit.CheckedVisitType(), TVisitType::None);
    d.Boxes.Expect(IncompleteEncounterCaption, NoVisitType, Warning, MsgBox::IdOk);
    complete();

    // No clinic: "Demographics" with the clinic focused.
    exit.rbSoffice->click();
    w.pnlTop->cbxSite->SetItemIndex(-1);
    d.Boxes.Expect(NoClinicCaption, NoClinic, Warning, MsgBox::IdOk);
    complete();
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsDem);
    EXPECT_EQ(w.focusWidget(), w.pnlTop->cbxSite->Edit());

    d.Boxes.Verify();
    EXPECT_TRUE(w.isVisible());
    for (const QString& name : OurProcedures())
        EXPECT_FALSE(kFiling.contains(name)) << name.toStdString();
    EXPECT_EQ(s.SaveMode, SaveModes::Save);
}

// The next draw's rules on the Exit page and the draw restrictions of Pt Preferences, in one
// window of 1001.
class DrawDateWindowTest : public WindowTest {};

QDate NextWeekday(int weekday) {
    QDate day = Today().addDays(7);
    while (day.dayOfWeek() != weekday)
        day = day.addDays(1);
    return day;
}

TEST_F(DrawDateWindowTest, TheDaysTheDateAndTheRestrictions) {
    TWindowDriver d;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    ShowAsTheProgramDoes(w, d.Boxes);
    TfraExit& exit = *w.fraExit;
    TfraPreferences& prefs = *w.fraPreferences;
    TPatientSession& s = w.Session();
    w.pcMain->setCurrentWidget(w.tsExit);
    const QDate planned = RefusedDrawDate(s.Record.NextAppointment, Today());
    // The record names no draw time: the shown one is a time the clinic's hours allow.
    ASSERT_TRUE(s.Clinic->AppointmentTimeEnabled);
    EXPECT_FALSE(AcceptAppointmentTime(exit.dtpAppTime->time(), QTime()).SetBack)
        << exit.dtpAppTime->time().toString().toStdString();

    // "+ &28 days" from the shown INR date, or from today when that is past; the date has the
    // focus.
    d.PlusDays(w, 28);
    EXPECT_EQ(w.focusWidget(), exit.dtpNextApp);

    // A Saturday answered No moves on to Monday.
    exit.dtpNextApp->setDate(NextWeekday(Qt::Saturday));
    d.Boxes.Expect(DrawDateText::SaturdayCaption, DrawDateText::Saturday, Question, MsgBox::IdNo);
    exit.dtpNextAppExit();
    EXPECT_EQ(exit.dtpNextApp->date(), NextWeekday(Qt::Saturday).addDays(2));

    // Monday restricted: "&OK" tells the change, the Exit page shows it, a Monday is refused and
    // the date goes back to the planned one.
    if (!prefs.ckbRestrict->isChecked()) prefs.ckbRestrict->click();
    EXPECT_FALSE(prefs.pnlRestrict->isHidden());
    for (QCheckBox* day : {prefs.ckbM, prefs.ckbT, prefs.ckbW, prefs.ckbTh, prefs.ckbF})
        day->setChecked(day == prefs.ckbM || day == prefs.ckbTh);
    d.Boxes.Expect(DrawDateText::ChangesOnCompletionCaption, DrawDateText::ChangesOnCompletion,
                   MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    prefs.btnROK->click();
    EXPECT_EQ(prefs.btnROK->text(), u"&Revise"_s);
    EXPECT_FALSE(exit.pnlNoDraw->isHidden());
    EXPECT_EQ(exit.lblNoDraw->text(), u"Mon Thurs"_s);
    EXPECT_EQ(s.NoDrawDays, u"14"_s);
    exit.dtpNextApp->setDate(NextWeekday(Qt::Monday));
    d.Boxes.Expect(DrawDateText::NoDrawDayCaption, DrawDateText::NoDrawDay, Warning, MsgBox::IdOk);
    exit.dtpNextAppExit();
    EXPECT_EQ(exit.dtpNextApp->date(), planned);
    EXPECT_EQ(w.focusWidget(), exit.dtpNextApp) << "the date keeps the focus";

    // "X" takes the restrictions away: nothing is left to file.
    prefs.btnRCan->click();
    EXPECT_FALSE(prefs.ckbRestrict->isChecked());
    EXPECT_FALSE(prefs.ckbM->isChecked());
    EXPECT_EQ(prefs.btnROK->text(), u"&OK"_s);
    EXPECT_TRUE(prefs.pnlRestrict->isHidden());
    EXPECT_TRUE(exit.pnlNoDraw->isHidden());
    EXPECT_TRUE(s.NoDrawDays.isEmpty());
    exit.dtpNextApp->setDate(NextWeekday(Qt::Monday));
    exit.dtpNextAppExit();
    EXPECT_EQ(exit.dtpNextApp->date(), NextWeekday(Qt::Monday));

    // The appointment time takes 07:00 to 17:59 only.
    exit.dtpAppTime->setTime(QTime(10, 30));
    exit.dtpAppTime->setTime(QTime(18, 0));
    EXPECT_EQ(exit.dtpAppTime->time(), QTime(10, 30));
    exit.dtpAppTime->setTime(QTime(6, 59));
    EXPECT_EQ(exit.dtpAppTime->time(), QTime(10, 30));
    TVisitCompletionInput in = w.CompletionInput();
    EXPECT_EQ(in.AppointmentTime, QTime(10, 30));
    EXPECT_EQ(in.NextDraw, NextWeekday(Qt::Monday));
    d.Boxes.Verify();
}

} // namespace
