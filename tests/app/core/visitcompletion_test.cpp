// The completion of a visit through the real call layer against a real halden-server with the
// demo clinic: the questions and warnings in order, that a stop calls nothing, and the filing
// calls with their parameters as the server's journal holds them and what it stored. Single
// refusals and errors are given by a wrapper around the real calls.

#include "completionfixture.h"
#include "datetext.h"
#include "drawdate.h"
#include "exceptions.h"
#include "filinglist.h"
#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxfn.h"
#include "kxnet.h"
#include "patientsession.h"
#include "recordwriteback.h"
#include "rpcbroker.h"
#include "startup.h"
#include "testboxes.h"
#include "visitcompletion.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace CompletionText;

// Drives TVisitCompletion through whole visits: a test starts a session, adjusts the input or the
// session, queues the boxes it expects and calls Complete or TempSave. TCompletionSeams stands in
// for what a user would answer and, where a test needs a refusal or an error, for the filing calls
// too. What happened is then read from the returned result, from the recorded steps and from the
// server's journal by way of FiledProcedures, FiledCall and ListValues. Boxes have to be queued
// before the run that shows them.
constexpr int Question = MsgBox::IconQuestion | MsgBox::YesNo;
constexpr int Warning = MsgBox::IconWarning | MsgBox::Ok;

// Answers one procedure itself (or raises a server error for it); everything else goes to the
// server.
class TOneAnswerCalls : public TFilingCalls {
public:
    // With raise set the answer is not used, so the tests that want an error pass an empty one.
    TOneAnswerCalls(QString procedure, QStringList answer, bool raise = false)
        : FProcedure(std::move(procedure))
        , FAnswer(std::move(answer))
        , FRaise(raise) {}
    QStringList Remote(const QString& procedure, const TypedValues& params) override {
        // Other procedures reach the server and so its journal. The one answered here does not,
        // which is why the expected lists of filed procedures leave it out.
        if (procedure != FProcedure) return BrokerFilingCalls().Remote(procedure, params);
        if (FRaise) Raise(procedure);
        return FAnswer;
    }
    void List(const QString& procedure, const TListElements& elements) override {
        // A list call returns nothing, so the canned answer has no effect here. Without raise even
        // the named procedure goes on to the server.
        if (procedure == FProcedure && FRaise) Raise(procedure);
        BrokerFilingCalls().List(procedure, elements);
    }

private:
    // The text names the procedure after "Function was: ", the part the erase test looks for in
    // the error box.
    [[noreturn]] static void Raise(const QString& procedure) {
        throw EBrokerError(QStringLiteral("Error encountered.\r\nFunction was: ") + procedure +
                               QStringLiteral("\r\nError was: M ERROR"),
                           procedure, 0, QString());
    }

    QString FProcedure;
    QStringList FAnswer;
    bool FRaise;
};

class VisitCompletionTest : public CompletionServerTest {
protected:
    TCompletionSeams Seams() {
        TCompletionSeams s;
        s.AskVisitRelated = [this](const QString& pt, const QString& dt, const QString& loc) {
            FAsked << pt + u'|' + dt + u'|' + loc;
            TEVXData answers;
            answers.SetSCRelated(0);
            return std::optional<TEVXData>(answers);
        };
        s.FileNote = [this] { ++FNotesFiled; };
        s.ChooseOrderProvider = [](const TLabOrderRequest&) {
            ADD_FAILURE() << "no provider is needed";
            return false;
        };
        return s;
    }

    // Builds the expected text with the same function for every test. It reads the session's
    // clinic, so Start must have run, and the 10:30 has to agree with the time in the input, since
    // whole texts are compared.
    QString DrawText(const QDate& draw) const {
        return NextDrawTextFor(draw, FSession.Clinic->AppointmentTimeEnabled,
                               QStringLiteral("10:30"), false);
    }

    QStringList FAsked;
    int FNotesFiled = 0;
};

TEST_F(VisitCompletionTest, CompletedVisitFilesEveryStepInOrder) {
    TTestMessageBoxes boxes;
    Start();
    // Both settings are needed for the expectations below: without them the order call or the
    // office code in the encounter would be missing, and the failure would point at the wrong
    // place.
    ASSERT_TRUE(FSession.Clinic->InrOrderEnabled());
    ASSERT_FALSE(FSession.Clinic->SubsequentOfficeCode.isEmpty());
    FSession.NoteId = QStringLiteral("5001");
    TVisitCompletionInput in = Input();
    // Copied before Complete runs, because the visit code is worked out from the draw planned
    // until now and not from the new one being filed.
    const QString planned = FSession.Record.NextAppointment;
    TVisitCompletion completion(FSession, in, Seams());
    const TCompletionResult result = completion.Complete();

    EXPECT_EQ(result.Stop, TCompletionStop::None);
    EXPECT_TRUE(result.Completed);
    EXPECT_TRUE(result.EndProgram);
    // Seven steps give six calls: the key check and the order both belong to Orders, NewPatient is
    // skipped, and the note goes to the FileNote seam instead of the server.
    EXPECT_EQ(FiledProcedures(),
              (QStringList{QStringLiteral("KXWU HASKEY"), QStringLiteral("KXPL ORDER"),
                           QStringLiteral("KXPLX EVXSET"), QStringLiteral("KXPL1 TERASE"),
                           QStringLiteral("KXPL1 ADDTOP"), QStringLiteral("KXPL1 COMPTEST")}));
    using S = TFilingStep;
    using O = TStepOutcome;
    EXPECT_EQ(completion.Steps(), (QList<TStepRecord>{{S::Orders, O::Filed},
                                                      {S::Encounter, O::Filed},
                                                      {S::Erase, O::Filed},
                                                      {S::NewPatient, O::Skipped},
                                                      {S::Header, O::Filed},
                                                      {S::Entry, O::Filed},
                                                      {S::Note, O::Filed}}));
    EXPECT_EQ(FNotesFiled, 1);

    const TClinicConfiguration& c = *FSession.Clinic;
    const QString location = c.FaceToFaceLocation;
    EXPECT_EQ(FSession.Encounter.EncounterLocation, location);
    EXPECT_EQ(FSession.CosignMode, 2);
    EXPECT_EQ(FiledCall(QStringLiteral("KXWU HASKEY")).Params, QStringList{QStringLiteral("KXES")});
    EXPECT_EQ(FiledCall(QStringLiteral("KXPL ORDER")).Params,
              (QStringList{QStringLiteral("1001"), QStringLiteral("101"), location, c.InrOrderItem,
                           DrawText(in.NextDraw)}));
    EXPECT_EQ(FAsked,
              QStringList{QStringLiteral("1001|") + FSession.EncounterDateTime + u'|' + location});
    // In the second parameter SC alone has a value after its tilde, because Seams sets nothing
    // else; the unanswered ones are still sent by name.
    EXPECT_EQ(
        FiledCall(QStringLiteral("KXPLX EVXSET")).Params,
        (QStringList{QStringLiteral("1001"),
                     QStringLiteral("101|") + c.EncounterExtra + u'|' + c.SubsequentOfficeCode +
                         QStringLiteral("|I48.91|^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"),
                     location, FSession.EncounterDateTime, QStringLiteral("A"),
                     QStringLiteral("A Fib"), c.AutoPrimaryCode + u'^' + c.AutoPrimaryText,
                     c.AutoSecondaryCode + u'^' + c.AutoSecondaryText}));
    EXPECT_EQ(FiledCall(QStringLiteral("KXPL1 TERASE")).Params,
              (QStringList{QStringLiteral("1001"), c.ClinicName}));

    const QString today = TVisitEntry::DateText(Today());
    // When the two dates yield no visit code, 0 is filed in its place.
    const QString code = QString::number(VisitCodeForInrDate(today, planned).value_or(0));
    const QString draw =
        NextDrawTextFor(in.NextDraw, c.AppointmentTimeEnabled, QStringLiteral("10:30"), false);
    EXPECT_EQ(FSession.NextDrawText, draw);
    // Other tests pick elements of this list by index. Element 1 is the entry itself in caret
    // pieces: the date first, the INR third, the weekly dose sixth and the visit code last.
    // Element 2 is the save mode and element 7 the line about the next draw.
    EXPECT_EQ(
        ListValues(QStringLiteral("KXPL1 COMPTEST")),
        (QStringList{
            QStringLiteral("1001"),
            today + QStringLiteral("^^2.4^VOZA^5^35^5|5|5|5|5|5|5^^") + FSession.EncounterDateTime +
                QStringLiteral("^101^A Fib^2.0-3.0^") + code,
            QStringLiteral("SAVE"), SentNoDrawDays(FSession.NoDrawDays) + QStringLiteral("^512^^"),
            QString(), QStringLiteral("2"), QStringLiteral("Feels well."),
            QStringLiteral("Next draw: ") + draw + QStringLiteral(" -AP"), QStringLiteral("0")}));

    // The header went to the server's record.
    CallRemote(QStringLiteral("KXPL1 ACDATA"), {FSession.PatientId, FSession.EncounterDateTime});
    // A fresh record is filled from the server's reply, so the check covers what was stored and
    // not the session's own copy.
    TPatientRecord stored;
    stored.Read(ProvideBroker().Results.toStringList());
    EXPECT_EQ(stored.NextAppointmentDate(), TVisitEntry::DateText(in.NextDraw));
}

TEST_F(VisitCompletionTest, YesterdaysDrawAsksNoShowAndStopsThenFilesAMissedAppointment) {
    TTestMessageBoxes boxes;
    Start();
    FSession.Entry.MissedAppointment();
    TVisitCompletionInput in = Input();
    // Without an INR order neither the key check nor the order call is made, which keeps both out
    // of the expected calls.
    in.InrOrder = false;
    in.NextDraw = Today().addDays(-1);
    // The order matters: the missed-appointment question comes before the check of the draw date,
    // so its Yes is already held as visit code 3 when the past date stops the run.
    boxes.Expect(MissedCaption, MissedQuestion, Question, MsgBox::IdYes);
    boxes.Expect(PastDrawCaption, PastDraw(TVisitEntry::DateText(in.NextDraw)), Warning,
                 MsgBox::IdOk);
    TVisitCompletion completion(FSession, in, Seams());
    EXPECT_EQ(completion.Complete().Stop, TCompletionStop::InvalidDate);
    boxes.Verify();
    EXPECT_EQ(FiledProcedures(), QStringList());
    EXPECT_TRUE(completion.Steps().isEmpty());
    EXPECT_EQ(FSession.Entry.VisitCode, 3);

    // The completion works on the caller's input, so changing it here is enough for the second
    // run, and the input must outlive the completion. No further box is queued: the missed
    // appointment is not asked about again.
    in.NextDraw = FutureDraw();
    EXPECT_TRUE(completion.Complete().Completed);
    const QStringList list = ListValues(QStringLiteral("KXPL1 COMPTEST"));
    ASSERT_EQ(list.size(), 9);
    EXPECT_TRUE(list[1].endsWith(u"^3")) << list[1].toStdString();
    EXPECT_EQ(PieceAt(list[1], u'^', 3), u"");
    // The cleared INR's date is the entry's date.
    EXPECT_EQ(PieceAt(list[1], u'^', 1), TVisitEntry::DateText(Today()));
    EXPECT_EQ(list[7], QStringLiteral("Missed Appt; return: ") + DrawText(in.NextDraw) +
                           QStringLiteral(" -AP"));
}

TEST_F(VisitCompletionTest, DischargedPatientFilesWithAPastDateAndErases) {
    TTestMessageBoxes boxes;
    Start(QStringLiteral("1004"));
    TVisitCompletionInput in = Input();
    in.InrOrder = false;
    in.Discharged = true;
    // A past date stops an ordinary visit, as yesterday's does in the missed-appointment test.
    // With Discharged set it is let through, and the session's draw text ends up empty.
    in.NextDraw = Today().addDays(-3);
    // The demo's second clinic keeps no erase parameter: the server refuses, and filing goes on.
    boxes.Expect(EraseRefusedCaption,
                 QStringLiteral("No erase parameter defined for clinic ") +
                     FSession.Clinic->ClinicName + QStringLiteral("\r\nPlease notify your CAC."),
                 Warning, MsgBox::IdOk);
    TVisitCompletion completion(FSession, in, Seams());
    EXPECT_TRUE(completion.Complete().Completed);
    // The server itself refused, so the step counts as failed while its call still stands in the
    // journal below.
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Erase), TStepOutcome::Failed);
    EXPECT_EQ(FiledProcedures(),
              (QStringList{QStringLiteral("KXPLX EVXSET"), QStringLiteral("KXPL1 TERASE"),
                           QStringLiteral("KXPL1 ADDTOP"), QStringLiteral("KXPL1 COMPTEST")}));
    EXPECT_EQ(ListValues(QStringLiteral("KXPL1 COMPTEST")).value(7),
              u"Patient d/c'd from clinic - AP");
    const QString main = ListValues(QStringLiteral("KXPL1 ADDTOP")).value(1);
    EXPECT_EQ(PieceAt(main, u'^', 4), u"");
    EXPECT_EQ(PieceAt(main, u'^', 10), u"2");
    EXPECT_EQ(FSession.NextDrawText, u"");
}

TEST_F(VisitCompletionTest, TempSaveNextWeekFilesTodayInProgressWithoutEncounterOrOrders) {
    TTestMessageBoxes boxes;
    Start();
    TVisitCompletionInput in = Input();
    // Orders are asked for on purpose, so that their being skipped comes from the temporary save
    // and not from an input without orders.
    in.CbcOrder = FSession.Clinic->CbcOrderEnabled();
    in.NextDraw = Today().addDays(7);
    // With no weekly dose recorded the text becomes "---", and this is also what piece 6 of the
    // filed entry holds.
    in.RecordWeeklyDose = false;
    boxes.Expect(TodayOnTempSaveCaption, TodayOnTempSave, Warning, MsgBox::IdOk);
    TCompletionSeams seams = Seams();
    // Left empty because a temporary save files no encounter and so has nothing to ask.
    seams.AskVisitRelated = nullptr;
    seams.ConsultPending = [] { return true; };
    TVisitCompletion completion(FSession, in, seams);
    const TCompletionResult result = completion.TempSave();

    EXPECT_TRUE(result.Completed);
    EXPECT_FALSE(result.EndProgram);
    // The save writes back into the caller's input: the draw planned for next week is now today,
    // as the warning said.
    EXPECT_EQ(in.NextDraw, Today());
    EXPECT_TRUE(in.DoNotFile);
    EXPECT_EQ(in.WeekMgText, u"---");
    EXPECT_EQ(FSession.SaveMode, u"TEMPSAVE");
    EXPECT_EQ(FSession.Encounter.VisitTypeCode, u"0");
    EXPECT_EQ(FSession.Encounter.EncounterLocation, FSession.Clinic->NoFileLocation);
    EXPECT_EQ(FiledProcedures(),
              (QStringList{QStringLiteral("KXPL1 ADDTOP"), QStringLiteral("KXPL1 COMPTEST")}));
    const QStringList list = ListValues(QStringLiteral("KXPL1 COMPTEST"));
    EXPECT_EQ(list.value(2), u"TEMPSAVE");
    EXPECT_EQ(PieceAt(list.value(1), u'^', 6), u"---");
    EXPECT_EQ(list.value(7), u"ENTRY IN PROGRESS - ap");
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Orders), TStepOutcome::Skipped);
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Encounter), TStepOutcome::Skipped);
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Erase), TStepOutcome::Skipped);
}

TEST_F(VisitCompletionTest, EachFailedCheckStopsWithItsWarningAndCallsNothing) {
    Start();
    // Three days ahead is the date the first case chooses again. The other cases count on Input
    // giving a different day, or the question about an unchanged date would turn up there too.
    FSession.Record.NextAppointment = TVisitEntry::DateText(Today().addDays(3));
    const QString coding = FSession.Clinic->CodingSystem();
    // The first two cases are questions and stop because the answer is No. The other three are
    // warnings with OK as their one button, so they stop whatever the user does.
    const struct {
        const char* Name;
        std::function<void(TVisitCompletionInput&)> Change;
        QString Caption, Text;
        int Flags, Answer;
        TCompletionStop Stop;
    } cases[] = {
        {"unchanged draw date", [](TVisitCompletionInput& in) { in.NextDraw = Today().addDays(3); },
         DrawUnchangedCaption, DrawUnchanged(TVisitEntry::DateText(Today().addDays(3))), Question,
         MsgBox::IdNo, TCompletionStop::DrawDateNotChanged},
        {"no comments", [](TVisitCompletionInput& in) { in.CommentsText.clear(); },
         NoCommentsCaption, NoComments, Question, MsgBox::IdNo, TCompletionStop::NoComments},
        {"no clinic", [](TVisitCompletionInput& in) { in.ClinicChosen = false; }, NoClinicCaption,
         NoClinic, Warning, MsgBox::IdOk, TCompletionStop::NoClinic},
        {"no indication", [](TVisitCompletionInput& in) { in.IcdField.clear(); },
         IncompleteEncounterCaption, NoIndication(coding), Warning, MsgBox::IdOk,
         TCompletionStop::NoIndication},
        {"no visit type", [](TVisitCompletionInput& in) { in.VisitType = TVisitType::None; },
         IncompleteEncounterCaption, NoVisitType, Warning, MsgBox::IdOk,
         TCompletionStop::NoVisitType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestMessageBoxes boxes;
        // Each case starts from a fresh, complete input and spoils one thing, so the stop can be
        // put down to that check. The session is shared, which works because a stopped run files
        // nothing.
        TVisitCompletionInput in = Input();
        c.Change(in);
        boxes.Expect(c.Caption, c.Text, c.Flags, c.Answer);
        TVisitCompletion completion(FSession, in, Seams());
        EXPECT_EQ(completion.Complete().Stop, c.Stop);
        boxes.Verify();
        EXPECT_TRUE(completion.Steps().isEmpty());
    }
    // The journal covers the whole session, so one look after the loop speaks for all the cases.
    EXPECT_EQ(FiledProcedures(), QStringList());
}

TEST_F(VisitCompletionTest, UnchangedDrawDateAnsweredYesFiles) {
    TTestMessageBoxes boxes;
    Start();
    TVisitCompletionInput in = Input();
    in.InrOrder = false;
    // The stored appointment carries a time as well. The date still counts as unchanged, so the
    // comparison goes by the day alone.
    FSession.Record.NextAppointment = TVisitEntry::DateText(in.NextDraw) + u"@10:30 AM";
    boxes.Expect(DrawUnchangedCaption, DrawUnchanged(TVisitEntry::DateText(in.NextDraw)), Question,
                 MsgBox::IdYes);
    // The INR a day after the planned draw makes the visit code 1.
    FSession.Entry.ShownInrDate = TVisitEntry::DateText(in.NextDraw.addDays(1));
    EXPECT_TRUE(TVisitCompletion(FSession, in, Seams()).Complete().Completed);
    EXPECT_EQ(FSession.Entry.VisitCode, 1);
    // The caret is part of the match, so a code such as 11 could not pass for 1.
    EXPECT_TRUE(ListValues(QStringLiteral("KXPL1 COMPTEST")).value(1).endsWith(u"^1"));
}

TEST_F(VisitCompletionTest, ServerErrorOfTheEraseIsShownAndFilingGoesOn) {
    TTestMessageBoxes boxes;
    Start();
    // Only a part of the message is compared, since the error text has further lines around the
    // procedure's name.
    boxes.ExpectContaining(QCoreApplication::applicationName(),
                           QStringLiteral("Function was: KXPL1 TERASE"),
                           MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    TVisitCompletionInput in = Input();
    in.InrOrder = false;
    TOneAnswerCalls calls(QStringLiteral("KXPL1 TERASE"), {}, true);
    TCompletionSeams seams = Seams();
    // The seams hold just a pointer, so the wrapper has to live as long as the completion that
    // uses it.
    seams.Calls = &calls;
    TVisitCompletion completion(FSession, in, seams);
    EXPECT_TRUE(completion.Complete().Completed);
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Erase), TStepOutcome::Failed);
    // The erase is missing here because the wrapper raised its error before anything reached the
    // server; the steps after it were filed all the same.
    EXPECT_EQ(FiledProcedures(),
              (QStringList{QStringLiteral("KXPLX EVXSET"), QStringLiteral("KXPL1 ADDTOP"),
                           QStringLiteral("KXPL1 COMPTEST")}));
}

TEST_F(VisitCompletionTest, ATemporarySaveFailingOnTheServerLeavesACompleteVisitToFile) {
    TTestMessageBoxes boxes;
    Start();
    TVisitCompletionInput in = Input();
    boxes.Expect(TodayOnTempSaveCaption, TodayOnTempSave, Warning, MsgBox::IdOk);
    TOneAnswerCalls calls(QStringLiteral("KXPL1 COMPTEST"), {}, true);
    TCompletionSeams seams = Seams();
    seams.Calls = &calls;
    TVisitCompletion completion(FSession, in, seams);
    // Unlike an error in the erase, one in the entry is not turned into a box but passes on to the
    // caller, because without the entry the visit is not filed.
    EXPECT_THROW(completion.TempSave(), EBrokerError);
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Entry), TStepOutcome::Failed);
    // The mode must be back at Save, or a later completion would file the visit as one still in
    // progress.
    EXPECT_EQ(FSession.SaveMode, SaveModes::Save);
}

TEST_F(VisitCompletionTest, RefusedOrderShowsTheReasonAndFilingGoesOn) {
    TTestMessageBoxes boxes;
    Start();
    TVisitCompletionInput in = Input();
    ASSERT_TRUE(in.InrOrder);
    boxes.Expect(QStringLiteral("Order Failed!"), QStringLiteral("Not orderable today"),
                 MsgBox::IconError | MsgBox::OkCancel, MsgBox::IdOk);
    // The leading 0 refuses the order, and the piece after the caret is the reason the box shows.
    TOneAnswerCalls calls(QStringLiteral("KXPL ORDER"), {QStringLiteral("0^Not orderable today")});
    TCompletionSeams seams = Seams();
    seams.Calls = &calls;
    TVisitCompletion completion(FSession, in, seams);
    EXPECT_TRUE(completion.Complete().Completed);
    // A refused order counts as skipped, not failed, whereas a refused erase counts as failed.
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Orders), TStepOutcome::Skipped);
    EXPECT_EQ(completion.OutcomeOf(TFilingStep::Entry), TStepOutcome::Filed);
}

TEST_F(VisitCompletionTest, CancelledQuestionsFileNothingAfterTheOrders) {
    TTestMessageBoxes boxes;
    Start();
    TVisitCompletionInput in = Input();
    TCompletionSeams seams = Seams();
    seams.AskVisitRelated = [](const QString&, const QString&, const QString&) {
        // An empty optional means the questions were cancelled, which is not the same as a
        // TEVXData without answers.
        return std::optional<TEVXData>();
    };
    TVisitCompletion completion(FSession, in, seams);
    const TCompletionResult result = completion.Complete();
    EXPECT_EQ(result.Stop, TCompletionStop::EncounterCancelled);
    EXPECT_FALSE(result.Completed);
    // Orders go out before the questions are asked, so cancelling does not take them back. The
    // cancelled encounter itself leaves no step record.
    EXPECT_EQ(FiledProcedures(),
              (QStringList{QStringLiteral("KXWU HASKEY"), QStringLiteral("KXPL ORDER")}));
    EXPECT_EQ(completion.Steps(), (QList<TStepRecord>{{TFilingStep::Orders, TStepOutcome::Filed}}));
}

TEST_F(VisitCompletionTest, UserWhoMayNotOrderAloneChoosesAProvider) {
    TTestMessageBoxes boxes;
    // This user lacks what the key check asks for, so the order goes to ChooseOrderProvider
    // instead of being placed directly.
    Start(QStringLiteral("1001"), QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    TVisitCompletionInput in = Input();
    in.CbcOrder = true;
    TCompletionSeams seams = Seams();
    QList<TLabOrderRequest> requests;
    seams.ChooseOrderProvider = [&](const TLabOrderRequest& r) {
        requests << r;
        return true;
    };
    TVisitCompletion completion(FSession, in, seams);
    EXPECT_TRUE(completion.Complete().Completed);
    // One request carries both tests, so the user chooses a provider once and not for each order.
    // The size is asserted first because the next lines index the list.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].Inr);
    EXPECT_TRUE(requests[0].Cbc);
    EXPECT_EQ(requests[0].Context.InrOrderItem, FSession.Clinic->InrOrderItem);
    EXPECT_EQ(requests[0].Context.DrawText, DrawText(in.NextDraw));
    const QStringList procedures = FiledProcedures();
    EXPECT_EQ(procedures.count(QStringLiteral("KXWU HASKEY")), 3);
    // Placing the orders is left to the seam here, and this one only notes the request, so no
    // order call may appear.
    EXPECT_FALSE(procedures.contains(QStringLiteral("KXPL ORDER")));
}

TEST_F(VisitCompletionTest, NewPatientIsEnteredBeforeItsHeaderAndNothingIsErased) {
    TTestMessageBoxes boxes;
    Start();
    FSession.NewPatient = true;
    TVisitCompletionInput in = Input();
    in.InrOrder = false;
    EXPECT_TRUE(TVisitCompletion(FSession, in, Seams()).Complete().Completed);
    // PTENTER has to come before ADDTOP, so that the patient is entered when the header arrives.
    // The erase gives way altogether for a new patient.
    EXPECT_EQ(FiledProcedures(),
              (QStringList{QStringLiteral("KXPLX EVXSET"), QStringLiteral("KXPL1 PTENTER"),
                           QStringLiteral("KXPL1 ADDTOP"), QStringLiteral("KXPL1 COMPTEST")}));
    EXPECT_EQ(FiledCall(QStringLiteral("KXPL1 PTENTER")).Params,
              QStringList{QStringLiteral("1001")});
}

} // namespace
