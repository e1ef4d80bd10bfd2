// The summary shown before a visit is filed: its rows for the cases that change them, the
// clinic's setting as "KXPLSET GET" line 4 delivers it, and the completion's ConfirmFiling seam
// against a real halden-server with the demo clinic: "&Back" files nothing and leaves nothing
// changed out of sight, "&File" goes on, and a clinic with the setting off never sees it.

#include "completionfixture.h"
#include "datetext.h"
#include "filinglist.h"
#include "fixturelines.h"
#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "patientsession.h"
#include "recordwriteback.h"
#include "rpcbroker.h"
#include "startup.h"
#include "testboxes.h"
#include "visitcompletion.h"
#include "visitsummary.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace SummaryText;

// The last filed entry: 5 mg every day, 35 mg a week.
const QString kLastEntry = QStringLiteral(
    "0,0|03/02/2026^12^2.6^VOZA^5^35^5|5|5|5|5|5|5^^3260302.1^PRAXIS,ANNA^A Fib^2.0-3.0^0");

// Sets up an ordinary complete visit with an unchanged dose, in memory and without a server. The
// tests change single parts of it and compare the rows that TVisitSummary::Build makes from the
// session and the input.
class VisitSummaryRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSession.Clinic =
            TClinicConfiguration::Read(FixtureLines(QStringLiteral("clinic-halden.txt")));
        // The clinic is dereferenced further down. A failed assertion in SetUp also keeps the test
        // body from running, so no test works on without a clinic.
        ASSERT_TRUE(FSession.Clinic);
        FSession.PatientName = QStringLiteral("HALVORSEN,INGRID M");
        FSession.SaveMode = SaveModes::Save;
        FSession.Flowsheet.Load({kLastEntry}, QDate(2026, 3, 16));
        FSession.Entry.ShownInr = QStringLiteral("2.4");
        FSession.Entry.ShownInrDate = QStringLiteral("03/16/26");
        FSession.Entry.NoteDate = QStringLiteral("03/16/26");
        // The encounter row joins the visit type with this location, so the two have to fit
        // together; the telephone case below changes both.
        FSession.Encounter.EncounterLocation = FSession.Clinic->FaceToFaceLocation;
        FInput.NextDraw = QDate(2026, 3, 30);
        FInput.AppointmentTime = QTime(10, 30);
        FInput.VisitType = TVisitType::SubsequentOffice;
        // Seven days of 5 mg with 5 mg tablets make 7 tablets and 35 mg a week, the same as the
        // last filed entry. The weekly dose therefore counts as unchanged until a test alters a
        // day.
        FInput.DayMg.fill(QStringLiteral("5"));
        FInput.PillStrength = 5;
    }
    TPatientSession FSession;
    TVisitCompletionInput FInput;
};

TEST_F(VisitSummaryRowsTest, ShowsTheScheduleInTabletsAndMilligramsDayByDay) {
    // Tablets are the day's dose divided by the strength: 5 mg is 2 tablets and 3.75 mg is 1.5.
    // Index 0 is Sunday. The week adds up to 25 mg or 10 tablets, which is 10 mg below the last 35
    // mg; 10 / 35 is 28.6 %, shown as 29.
    FInput.PillStrength = 2.5;
    FInput.DayMg = {QStringLiteral("5"),   QStringLiteral("3.75"), QStringLiteral("2.5"),
                    QStringLiteral("5"),   QStringLiteral("0"),    QStringLiteral("5"),
                    QStringLiteral("3.75")};
    const TVisitSummary s = TVisitSummary::Build(FSession, FInput);
    // The rows are compared by position, so their order is part of what is tested. A day without a
    // dose keeps its row, with 0 tablets.
    const QStringList expected[] = {
        {Patient, QStringLiteral("HALVORSEN,INGRID M")},
        {Inr, QStringLiteral("2.4 on 03/16/26")},
        {Strength, QStringLiteral("2.5 mg")},
        {QStringLiteral("Sunday"), QStringLiteral("2 tablets, 5 mg")},
        {QStringLiteral("Monday"), QStringLiteral("1.5 tablets, 3.75 mg")},
        {QStringLiteral("Tuesday"), QStringLiteral("1 tablet, 2.5 mg")},
        {QStringLiteral("Wednesday"), QStringLiteral("2 tablets, 5 mg")},
        {QStringLiteral("Thursday"), QStringLiteral("0 tablets, 0 mg")},
        {QStringLiteral("Friday"), QStringLiteral("2 tablets, 5 mg")},
        {QStringLiteral("Saturday"), QStringLiteral("1.5 tablets, 3.75 mg")},
        {WeeklyTotal, QStringLiteral("10 tablets, 25 mg")},
        {Change, QStringLiteral("-10 mg, -29 % vs 35 mg last visit")},
        {NextDraw, TVisitEntry::DateText(QDate(2026, 3, 30)) + QStringLiteral("@10:30")},
        {Orders, NoOrders},
        {Encounter, QStringLiteral("Visit: subsequent office, ANTICOAG CLINIC")},
        {Kind, Complete},
        {Note, NoNote},
    };
    // The size has to be settled first, because the loop indexes the expected array by the
    // summary's row number.
    ASSERT_EQ(s.Rows().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < s.Rows().size(); ++i) {
        EXPECT_EQ(s.Rows()[i].Label, expected[i][0]);
        EXPECT_EQ(s.Rows()[i].Value, expected[i][1]);
        // Only the row that compares the dose with the last visit is emphasised, and here the dose
        // did change.
        EXPECT_EQ(s.Rows()[i].Emphasised, s.Rows()[i].Label == Change) << i;
    }
    EXPECT_TRUE(s.DoseChanged());
}

TEST_F(VisitSummaryRowsTest, EachCaseChangesItsRow) {
    using TChange = std::function<void(TPatientSession&, TVisitCompletionInput&)>;
    // The member Change is the edit made to the session or the input; in the lists below, the
    // plain name Change is the label of the summary row. Emphasised is checked against
    // DoseChanged(), so it is false for each case that leaves the dose alone. For the percentages,
    // 40 mg against 35 is +5 or 14.3 %, shown as 14, and 33.75 mg is -1.25 or 3.6 %, shown as 4.
    const struct {
        const char* Name;
        TChange Change;
        QString Label, Value;
        bool Emphasised;
    } cases[] = {
        {"no INR", [](TPatientSession& s, TVisitCompletionInput&) { s.Entry.ShownInr.clear(); },
         Inr, NoInr, false},
        {"missed appointment",
         [](TPatientSession& s, TVisitCompletionInput&) { s.Entry.MissedAppointment(); }, Inr,
         QStringLiteral("No INR (missed appointment)"), false},
        {"historical entry",
         [](TPatientSession& s, TVisitCompletionInput& in) {
             // A historical entry takes its date and laboratory from the input. The entry's own
             // date, 03/16/26, must not appear, while the value 2.4 still comes from the entry.
             s.Entry.HistoricalEntry = true;
             in.DateDrawn = QStringLiteral("03/02/26");
             in.LabLocation = QStringLiteral("CITY LAB");
         },
         Inr, QStringLiteral("2.4 on 03/02/26, historical entry from CITY LAB"), false},
        {"dose up",
         [](TPatientSession&, TVisitCompletionInput& in) { in.DayMg[3] = QStringLiteral("10"); },
         Change, QStringLiteral("+5 mg, +14 % vs 35 mg last visit"), true},
        {"dose down by a quarter tablet",
         [](TPatientSession&, TVisitCompletionInput& in) { in.DayMg[0] = QStringLiteral("3.75"); },
         Change, QStringLiteral("-1.25 mg, -4 % vs 35 mg last visit"), true},
        {"dose unchanged", [](TPatientSession&, TVisitCompletionInput&) {}, Change,
         QStringLiteral("No change from 35 mg last visit"), false},
        {"new patient", [](TPatientSession& s, TVisitCompletionInput&) { s.NewPatient = true; },
         Change, QStringLiteral("New patient: no earlier weekly dose"), false},
        {"weekly dose not recorded",
         [](TPatientSession&, TVisitCompletionInput& in) { in.RecordWeeklyDose = false; },
         WeeklyTotal, QStringLiteral("7 tablets, 35 mg (total not recorded)"), false},
        {"discharged", [](TPatientSession&, TVisitCompletionInput& in) { in.Discharged = true; },
         NextDraw, Discharged, false},
        {"both orders",
         [](TPatientSession&, TVisitCompletionInput& in) { in.InrOrder = in.CbcOrder = true; },
         Orders, QStringLiteral("Local INR draw, Local CBC"), false},
        {"CBC only for a discharged patient",
         [](TPatientSession&, TVisitCompletionInput& in) {
             // The order is really ticked here, so the row is empty of orders because of the
             // discharge alone.
             in.CbcOrder = true;
             in.Discharged = true;
         },
         Orders, NoOrders, false},
        {"temporary save places no orders",
         [](TPatientSession& s, TVisitCompletionInput& in) {
             // Without a ticked order the row would say the same in any save mode, and the case
             // would show nothing.
             s.SaveMode = SaveModes::TempSave;
             in.InrOrder = true;
         },
         Orders, NoOrders, false},
        {"temporary save",
         [](TPatientSession& s, TVisitCompletionInput&) { s.SaveMode = SaveModes::TempSave; }, Kind,
         TemporarySave, false},
        {"no encounter data",
         [](TPatientSession& s, TVisitCompletionInput& in) {
             in.DoNotFile = true;
             s.Encounter.EncounterLocation = s.Clinic->NoFileLocation;
         },
         Encounter, NoEncounter, false},
        {"telephone",
         [](TPatientSession& s, TVisitCompletionInput& in) {
             // Type and location change together: the type decides the words before the comma, the
             // location those after it.
             in.VisitType = TVisitType::PhoneComplex;
             s.Encounter.EncounterLocation = s.Clinic->PhoneLocation;
         },
         Encounter, QStringLiteral("Phone: complex, ANTICOAG PHONE"), false},
        {"prepared note",
         [](TPatientSession& s, TVisitCompletionInput&) { s.NoteId = QStringLiteral("5001"); },
         Note, NoteSigned, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case edits copies, so no change reaches the next case. For the new patient the
        // copied flowsheet still holds the 35 mg entry, and the row has to follow the flag rather
        // than the flowsheet.
        TPatientSession session = FSession;
        TVisitCompletionInput input = FInput;
        c.Change(session, input);
        const TVisitSummary s = TVisitSummary::Build(session, input);
        // Just the named row is looked up by its label; the other rows may change with the case as
        // well.
        EXPECT_EQ(s.Value(c.Label), c.Value);
        EXPECT_EQ(s.DoseChanged(), c.Emphasised);
    }
}

// The setting is the third piece of the line when split at "^". Only a "0" there turns the summary
// off; a "1", an empty piece and a line with fewer pieces leave it on. "Z86.718^History of DVT^0"
// is off, the same line without its last piece is on.
TEST(VisitSummarySettingTest, LineFoursThirdPieceTurnsTheSummaryOff) {
    const QStringList halden = FixtureLines(QStringLiteral("clinic-halden.txt"));
    ASSERT_GE(halden.size(), 3);
    const struct {
        QString Line4;
        bool Enabled;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("Z86.718^History of DVT"), true},
        {QStringLiteral("^^1"), true},
        {QStringLiteral("^^0"), false},
        {QStringLiteral("Z86.718^History of DVT^0"), false},
        {QStringLiteral("^^"), true},
    };
    for (const auto& c : cases) {
        // The fixture's first three lines are kept and the fourth is always the case's own. An
        // empty text is added too, which makes an empty fourth line, not the three-line answer
        // checked at the end.
        QStringList lines = halden.mid(0, 3);
        lines << c.Line4;
        const auto config = TClinicConfiguration::Read(lines);
        ASSERT_TRUE(config);
        EXPECT_EQ(config->VisitSummaryEnabled, c.Enabled) << c.Line4.toStdString();
    }
    // A server that sends only three lines keeps the summary on.
    EXPECT_TRUE(TClinicConfiguration::Read(halden.mid(0, 3))->VisitSummaryEnabled);
}

// The completion against the demo server: 1001 at Halden (summary on), 1004 at Northfield (off).
class VisitSummarySeamTest : public CompletionServerTest {
protected:
    // With a prepared note.
    void Start(const QString& patient) {
        // The base has to start the session first; the note id is then set on the session it
        // prepared.
        CompletionServerTest::Start(patient);
        FSession.NoteId = QStringLiteral("5001");
    }
    // Every seam a completion may use; the summary answers `file` and is recorded.
    TCompletionSeams Seams(bool file) {
        TCompletionSeams s;
        // `file` is copied into the lambda because the parameter is gone once Seams returns. The
        // fixture is captured by pointer, so the seams may only be used while the test is running.
        s.ConfirmFiling = [this, file](const TVisitSummary& summary) {
            FShown << summary;
            // Taken at the moment of the question, not afterwards: this is how a test can tell
            // that the summary came before the first filing call.
            FCallsBeforeSummary << FiledProcedures();
            return file;
        };
        // Answers with an empty set of data rather than with no answer, so the completion can go
        // on without a dialog.
        s.AskVisitRelated = [](const QString&, const QString&, const QString&) {
            return std::optional<TEVXData>(TEVXData());
        };
        // Only counts, so a test can check both that the note was filed and that it was filed
        // once.
        s.FileNote = [this] { ++FNotesFiled; };
        return s;
    }
    // Element `element` of this session's last filing list.
    QString FiledListValue(int element) const {
        return ListValues(QStringLiteral("KXPL1 COMPTEST")).value(element);
    }
    QString EncounterLocationFiled() const {
        return FiledCall(QStringLiteral("KXPLX EVXSET")).Params.value(2);
    }

    // These three add up over all completions of a test. A second completion that asks makes
    // FShown two long, and entry n of both lists belongs to the same question.
    QList<TVisitSummary> FShown;
    QList<QStringList> FCallsBeforeSummary;
    int FNotesFiled = 0;
};

TEST_F(VisitSummarySeamTest, BackFilesNothingAndFileThenFilesEveryStep) {
    TTestMessageBoxes boxes;
    Start(QStringLiteral("1001"));
    ASSERT_TRUE(FSession.Clinic->VisitSummaryEnabled);
    TVisitCompletionInput in = Input();
    // The order row and the KXPL ORDER call expected below both depend on this order being in the
    // input.
    ASSERT_TRUE(in.InrOrder);

    TVisitCompletion back(FSession, in, Seams(false));
    const TCompletionResult declined = back.Complete();
    EXPECT_EQ(declined.Stop, TCompletionStop::SummaryDeclined);
    EXPECT_FALSE(declined.Completed);
    EXPECT_FALSE(declined.EndProgram);
    ASSERT_EQ(FShown.size(), 1);
    // Declining must show on both sides: no filing call was made, and the completion's own list of
    // steps is empty.
    EXPECT_EQ(FiledProcedures(), QStringList());
    EXPECT_TRUE(back.Steps().isEmpty());
    EXPECT_EQ(FNotesFiled, 0);
    // The summary shows what the checks settled.
    const TVisitSummary& shown = FShown.first();
    EXPECT_EQ(shown.Value(SummaryText::Inr),
              QStringLiteral("2.4 on ") + TVisitEntry::DateText(QDate::currentDate()));
    EXPECT_EQ(shown.Value(SummaryText::NextDraw),
              NextDrawTextFor(in.NextDraw, true, QStringLiteral("10:30"), false));
    EXPECT_EQ(shown.Value(SummaryText::Orders), QStringLiteral("Local INR draw"));
    EXPECT_EQ(shown.Value(SummaryText::Encounter),
              QStringLiteral("Visit: subsequent office, ") + FSession.Clinic->FaceToFaceLocation);
    EXPECT_EQ(shown.Value(SummaryText::Note), SummaryText::NoteSigned);

    // A new completion runs on the same session and the same input, so it also checks that going
    // back left both fit for filing.
    TVisitCompletion file(FSession, in, Seams(true));
    const TCompletionResult filed = file.Complete();
    EXPECT_TRUE(filed.Completed);
    ASSERT_EQ(FShown.size(), 2);
    // Shown before the first filing step: nothing had been called.
    EXPECT_EQ(FCallsBeforeSummary.last(), QStringList());
    // The lists are compared whole, so an extra call, a dropped one or a different order fails.
    // All six calls come from the second completion, as the first made none.
    EXPECT_EQ(FiledProcedures(),
              (QStringList{QStringLiteral("KXWU HASKEY"), QStringLiteral("KXPL ORDER"),
                           QStringLiteral("KXPLX EVXSET"), QStringLiteral("KXPL1 TERASE"),
                           QStringLiteral("KXPL1 ADDTOP"), QStringLiteral("KXPL1 COMPTEST")}));
    EXPECT_EQ(FNotesFiled, 1);
}

TEST_F(VisitSummarySeamTest, BackFromATemporarySaveLeavesACompleteVisitToFile) {
    TTestMessageBoxes boxes;
    Start(QStringLiteral("1001"));
    TVisitCompletionInput in = Input();
    // The temporary save puts today in place of the next draw, so the date is kept here to check
    // that it comes back.
    const QDate draw = in.NextDraw;
    ASSERT_EQ(FSession.Encounter.EncounterLocation, QString());
    boxes.Expect(CompletionText::TodayOnTempSaveCaption, CompletionText::TodayOnTempSave,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    TVisitCompletion back(FSession, in, Seams(false));
    EXPECT_EQ(back.TempSave().Stop, TCompletionStop::SummaryDeclined);
    boxes.Verify();
    ASSERT_EQ(FShown.size(), 1);
    EXPECT_EQ(FShown.first().Value(SummaryText::Kind), SummaryText::TemporarySave);
    // The input does ask for an INR draw, but a temporary save places no orders and files no
    // encounter data, and the summary has to say so before the user decides.
    EXPECT_EQ(FShown.first().Value(SummaryText::Encounter), SummaryText::NoEncounter);
    EXPECT_EQ(FShown.first().Value(SummaryText::Orders), SummaryText::NoOrders);
    EXPECT_EQ(FShown.first().Value(SummaryText::NextDraw),
              NextDrawTextFor(in.Today, true, QStringLiteral("10:30"), false));
    EXPECT_EQ(FiledProcedures(), QStringList());
    // What the temporary save changed out of sight is as before it.
    EXPECT_EQ(FSession.SaveMode, SaveModes::Save);
    EXPECT_FALSE(in.DoNotFile);
    EXPECT_EQ(in.NextDraw, draw);
    // Empty is the state before the temporary save. A location left over from it would be carried
    // into the complete visit filed next.
    EXPECT_EQ(FSession.Encounter.EncounterLocation, QString());

    in.InrOrder = false;
    // The values that reach the server settle it: the save mode in the filing list and the
    // encounter location must be those of a complete visit, not those of the declined temporary
    // save.
    TVisitCompletion file(FSession, in, Seams(true));
    EXPECT_TRUE(file.Complete().Completed);
    EXPECT_EQ(FiledListValue(2), SaveModes::Save);
    EXPECT_EQ(EncounterLocationFiled(), FSession.Clinic->FaceToFaceLocation);
}

TEST_F(VisitSummarySeamTest, AStoppedTemporarySaveLeavesACompleteVisitToFile) {
    TTestMessageBoxes boxes;
    Start(QStringLiteral("1001"));
    TVisitCompletionInput in = Input();
    const QString comments = in.CommentsText;
    // Empty comments raise the second box expected below. Its answer No ends the temporary save at
    // the checks, which is another way out than declining the summary, and the same values have to
    // be restored on it.
    in.CommentsText.clear();
    const QDate draw = in.NextDraw;
    boxes.Expect(CompletionText::TodayOnTempSaveCaption, CompletionText::TodayOnTempSave,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    boxes.Expect(CompletionText::NoCommentsCaption, CompletionText::NoComments,
                 MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo);
    // The summary would be answered with yes here, so the stop can come only from the question
    // about the comments.
    TVisitCompletion stopped(FSession, in, Seams(true));
    EXPECT_EQ(stopped.TempSave().Stop, TCompletionStop::NoComments);
    boxes.Verify();
    EXPECT_EQ(FiledProcedures(), QStringList());
    EXPECT_EQ(FSession.SaveMode, SaveModes::Save);
    EXPECT_FALSE(in.DoNotFile);
    EXPECT_EQ(in.NextDraw, draw);

    // The comments go back in, since the complete visit would otherwise meet the same question.
    in.CommentsText = comments;
    in.InrOrder = false;
    TVisitCompletion file(FSession, in, Seams(true));
    EXPECT_TRUE(file.Complete().Completed);
    EXPECT_EQ(FiledListValue(2), SaveModes::Save);
    EXPECT_EQ(EncounterLocationFiled(), FSession.Clinic->FaceToFaceLocation);
}

TEST_F(VisitSummarySeamTest, AClinicWithTheSettingOffFilesWithoutTheSummary) {
    TTestMessageBoxes boxes;
    Start(QStringLiteral("1004"));
    EXPECT_FALSE(FSession.Clinic->VisitSummaryEnabled) << FSession.Clinic->ClinicName.toStdString();
    TVisitCompletionInput in = Input();
    in.InrOrder = false;
    in.Discharged = true;
    boxes.ExpectContaining(CompletionText::EraseRefusedCaption, QStringLiteral("CAC"),
                           MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    // The seam would decline if it were asked. That the visit completes all the same, with nothing
    // in FShown, shows that this clinic's completion does not ask.
    TVisitCompletion completion(FSession, in, Seams(false));
    EXPECT_TRUE(completion.Complete().Completed);
    EXPECT_TRUE(FShown.isEmpty());
    // Looks just for the final filing call, since the steps before it are not the point here.
    EXPECT_TRUE(FiledProcedures().contains(QStringLiteral("KXPL1 COMPTEST")));
}

} // namespace
