// The start-up and closing of a run through the real call layer against a real halden-server
// with its demo clinic: the call order (from the server's journal), every ending path the demo
// allows, and the record as the session holds it afterwards.

#include "addtoplist.h"
#include "demoserversuite.h"
#include "kxfn.h"
#include "kxnet.h"
#include "messagebox.h"
#include "otherworkstation.h"
#include "recordloader.h"
#include "recordunlock.h"
#include "recordwriteback.h"
#include "rpcbroker.h"
#include "sessionclosing.h"
#include "startup.h"
#include "startupcalls.h"
#include "testboxes.h"
#include "testenv.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs start-ups against the demo server and keeps the session, the hooks and the start-up object
// as members, so that a test can still inspect them after Run has returned.
class StartupTest : public TDemoServerSuite {
protected:
    void SetUp() override {
        TDemoServerSuite::SetUp();
        // The hooks only count and record what start-up asks for; no real timer runs during a
        // test.
        FHooks.StartTimeoutTimer = [this] { ++FTimerStarts; };
        FHooks.SetTimeoutInterval = [this](int ms) { FIntervalMs = ms; };
    }
    void TearDown() override { ShutdownCallLayer(); }

    // The port is asked from the running server. The patient switch is passed whole, so a test can
    // vary its letter case as well as its number.
    static QStringList Arguments(const QString& patientSwitch) {
        return {QStringLiteral("S=127.0.0.1"),
                QStringLiteral("P=") + QString::number(FServer->Port()), patientSwitch};
    }
    // The broker gets its codes before Run, which makes the connection. The start-up object
    // replaces the one of an earlier call and stays alive for End() and View().
    bool Start(const QString& patientSwitch,
               const QString& codes = QStringLiteral("PLN1DEMO;PLN1DEMO!!")) {
        ProvideBroker().AccessVerifyCodes = codes;
        FStartup = std::make_unique<TStartup>(FSession, FHooks);
        return FStartup->Run(Arguments(patientSwitch));
    }
    TPatientSession FSession;
    TStartupHooks FHooks;
    // Declared after the session and the hooks it is built with, so it is destroyed before them.
    std::unique_ptr<TStartup> FStartup;
    int FTimerStarts = 0;
    int FIntervalMs = 0;
};

// Follows one complete run: the calls and their parameters, then what the session and the view
// hold, and last the closing. The closing empties the chart, so the checks on loaded data have to
// come before it.
TEST_F(StartupTest, LongHistoryPatientLoadsInTheFixedOrderAndIsLocked) {
    TTestMessageBoxes boxes;
    ASSERT_TRUE(Start(QStringLiteral("D=1001")));
    EXPECT_EQ(FStartup->End(), TStartupEnd::None);
    // The progress value tells how far a run got: 99 here, 70 when the chart is in use, 30 when
    // the patient is unknown.
    EXPECT_EQ(FSession.FCreateProgress, 99);
    EXPECT_EQ(FTimerStarts, 1);
    EXPECT_EQ(CallHistoryCapacity(), 50);

    const QList<TJournalCall> calls = OurCalls();
    EXPECT_EQ(OurProcedures(), kStartupCalls);
    // Asserted rather than expected, because the indexes below reach up to 16 and would run past
    // the end of a shorter list. They are positions in kStartupCalls: calls[5] is KXPLSET GET and
    // calls[13] is KXPL1 LOCK.
    ASSERT_EQ(calls.size(), kStartupCalls.size());
    EXPECT_EQ(calls[0].Params, QStringList{QStringLiteral("1001")});
    EXPECT_EQ(calls[2].Params, QStringList{QStringLiteral("ZKPROGMODE")});
    EXPECT_TRUE(calls[3].Params.isEmpty());
    EXPECT_EQ(calls[5].Params, (QStringList{FSession.ClinicId, FSession.EncounterDateTime}));
    EXPECT_EQ(calls[7].Params, QStringList{FSession.ClinicId});
    // The lock parameter joins the patient and the user: 1001 is the patient, and 101 is the
    // UserId checked further down.
    EXPECT_EQ(calls[13].Params, QStringList{QStringLiteral("1001^101")});
    // This parameter comes from the flowsheet, so KXPL1 FLOWTT at index 14 has to be answered
    // before KXPL1 OUTINR at index 15 can be sent.
    EXPECT_EQ(calls[15].Params, QStringList{FSession.Flowsheet.RecentInrList()});
    EXPECT_EQ(calls[16].Params, (QStringList{QStringLiteral("1001"), QStringLiteral("1")}));

    EXPECT_EQ(FSession.PatientName, u"HALVORSEN,INGRID M");
    EXPECT_EQ(FSession.PatientSSN, u"666-12-1001");
    // The session keeps the timeout in seconds, while the hook receives milliseconds.
    EXPECT_EQ(FIntervalMs, FSession.TimeoutSeconds * 1000);
    EXPECT_EQ(FSession.UserId, u"101");
    EXPECT_EQ(FSession.UserShortName, u"AP");
    EXPECT_EQ(FSession.LetterName, u"Ms. INGRID M HALVORSEN");
    EXPECT_EQ(FSession.ClinicId, u"512;HALDEN ANTICOAG");
    ASSERT_TRUE(FSession.Clinic);
    EXPECT_EQ(FSession.Clinics.Items().size(), 2);
    EXPECT_EQ(FStartup->View().SelectedClinicIndex,
              FSession.Clinics.IndexOfName(FSession.Clinic->ClinicName));
    EXPECT_TRUE(FStartup->View().LastBrokerCallShown);
    EXPECT_EQ(FSession.Indications.Items().last(), u"Other");
    // The filter matches the code anywhere in an item, so the clinic's automatic primary code must
    // not appear even as part of a longer text.
    EXPECT_EQ(FSession.Indications.Items().filter(FSession.Clinic->AutoPrimaryCode).size(), 0);
    // The due reminder is announced at the first activation only.
    EXPECT_EQ(FSession.ReminderState, 2);
    EXPECT_TRUE(FSession.TakeDueReminder().startsWith(
        u"Anticoagulation Reminder message for HALVORSEN,INGRID M: \r\n "));
    EXPECT_EQ(FSession.TakeDueReminder(), u"");
    EXPECT_GT(FSession.Flowsheet.EntryCount(), 100);
    // The table opens near its end: with 120 entries the top row would be 113.
    EXPECT_EQ(FSession.Flowsheet.TopRow(), FSession.Flowsheet.EntryCount() - 7);
    EXPECT_FALSE(FSession.Chart.Points().isEmpty());
    EXPECT_EQ(FSession.Record.ChartTitle(),
              QStringLiteral("INR  (Goal: ") + FSession.Record.Goal + u')');
    EXPECT_TRUE(FSession.TimeInRange.HasResult());
    EXPECT_TRUE(FSession.GoalFigures.PercentText().endsWith(u'%'));
    EXPECT_TRUE(FStartup->View().RunUpdateCommand);
    EXPECT_TRUE(FStartup->View().ColourInrPanel);
    EXPECT_TRUE(FStartup->View().StayOnTopUntilActivated);
    EXPECT_EQ(FSession.SaveMode, u"SAVE");

    // Closing unlocks the chart; no note is pending.
    CloseSession(FSession, [] { ADD_FAILURE() << "no note to file"; });
    // Nothing is called after the unlock, because without a pending note there is nothing to file
    // or delete.
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 UNLOCK");
    EXPECT_TRUE(FSession.Chart.Points().isEmpty());
}

TEST_F(StartupTest, LowerCasePatientSwitchIsAccepted) {
    TTestMessageBoxes boxes;
    ASSERT_TRUE(Start(QStringLiteral("d=1001")));
    // value(0) yields an empty call when the journal has none, so the test then fails on the
    // comparison instead of reading out of range.
    EXPECT_EQ(OurCalls().value(0).Params, QStringList{QStringLiteral("1001")});
    EXPECT_EQ(FSession.PatientId, u"1001");
}

TEST_F(StartupTest, UnknownPatientEndsWithNoPatientSelected) {
    TTestMessageBoxes boxes;
    // The last argument is the button the test presses. Expectations are set before Start, since
    // the box appears while Run is still going.
    boxes.Expect(QStringLiteral("No Patient Selected"),
                 QStringLiteral("No patient selected in your name.\r\nPlease sign into Tollan and "
                                "then activate this tool."),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(Start(QStringLiteral("D=9999")));
    EXPECT_EQ(FStartup->End(), TStartupEnd::NoPatient);
    // The run stops at its first call: the patient is not checked against the database and no
    // chart is read or locked.
    EXPECT_EQ(OurProcedures(), QStringList{QStringLiteral("KXPL PATIENT")});
    EXPECT_EQ(FSession.FCreateProgress, 30);
}

// The No answer ends the run right after KXPL1 PTCHECK, so neither the provider nor the clinic is
// asked for. NewPatient is already set by then, and the closing further down depends on it.
TEST_F(StartupTest, DeclinedNewPatientEndsWithoutAMessageAndIsNeverLocked) {
    TTestMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("New Anticoagulation Patient"),
        QStringLiteral(
            "Patient is NOT in Anticoagulation database.\r\nAdd patient to file and continue?"),
        MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo);
    EXPECT_FALSE(Start(QStringLiteral("D=1002")));
    EXPECT_EQ(FStartup->End(), TStartupEnd::DeclinedNewPatient);
    EXPECT_TRUE(FSession.NewPatient);
    EXPECT_EQ(OurProcedures(),
              (QStringList{QStringLiteral("KXPL PATIENT"), QStringLiteral("KXPL1 PTCHECK")}));

    // A new patient's run never unlocks.
    CloseSession(FSession, nullptr);
    EXPECT_FALSE(OurProcedures().contains(QStringLiteral("KXPL1 UNLOCK")));
}

TEST_F(StartupTest, AcceptedNewPatientStartsInTheMainClinicWithoutALock) {
    TTestMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("New Anticoagulation Patient"),
        QStringLiteral(
            "Patient is NOT in Anticoagulation database.\r\nAdd patient to file and continue?"),
        MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdYes);
    EXPECT_TRUE(Start(QStringLiteral("D=1002")));
    EXPECT_TRUE(FSession.NewPatient);
    // A clinic id is a number and a name joined by a semicolon, as in 512;HALDEN ANTICOAG. Only
    // the number is compared here.
    EXPECT_EQ(FSession.ClinicId.section(u';', 0, 0), QStringLiteral("512"));
    const QStringList calls = OurProcedures();
    EXPECT_TRUE(calls.contains(QStringLiteral("KXPLSET GET")));
    // A patient just added has no stored record to read, and the run takes no lock, yet the clinic
    // configuration is still loaded.
    EXPECT_FALSE(calls.contains(QStringLiteral("KXPL1 ACDATA")));
    EXPECT_FALSE(calls.contains(QStringLiteral("KXPL1 LOCK")));
}

// Another workstation holds the lock before the run starts. The run learns this from the KXPL1
// ACDATA answer and ends there, so it never asks for the lock itself.
TEST_F(StartupTest, ChartInUseEndsWithoutTakingTheLock) {
    TOtherWorkstation other(*FServer);
    ASSERT_TRUE(other.Ready);
    const auto call = [&](const QString& name, const QString& value) {
        return other.Call(name, value);
    };
    // The server answers 1 when it grants the lock. Without it the rest of the test would have no
    // conflict to look at.
    ASSERT_EQ(call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1001^102")), u"1");

    {
        TTestMessageBoxes boxes;
        boxes.Expect(
            QStringLiteral("Chart Unavailable"),
            QStringLiteral("Chart for HALVORSEN,INGRID M not accessible; in use by BRANDT,JONAS."),
            MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
        EXPECT_FALSE(Start(QStringLiteral("D=1001")));
    }
    EXPECT_EQ(FStartup->End(), TStartupEnd::ChartInUse);
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 ACDATA");
    EXPECT_FALSE(OurProcedures().contains(QStringLiteral("KXPL1 LOCK")));
    EXPECT_EQ(FSession.FCreateProgress, 70);
    // Gives the lock back, so that 1001 is not left in use for a later test on the same server.
    call(QStringLiteral("KXPL1 UNLOCK"), QStringLiteral("1001"));
}

TEST_F(StartupTest, ChartLockedBetweenReadingAndLockingEndsAsInUse) {
    // The other user opens the chart just before this run asks for the lock.
    TOtherWorkstation other(*FServer);
    ASSERT_TRUE(other.Ready);
    // The listener gets each call's name before the call goes out. At KXPL1 LOCK it lets user 102
    // lock first, after this run's KXPL1 ACDATA has already found the chart free, so the server
    // has to refuse the run's own request.
    SetCallNameListener([&](const QString& name) {
        if (name == u"KXPL1 LOCK")
            other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1001^102"));
    });
    TTestMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("Chart Unavailable"),
        QStringLiteral("Chart for HALVORSEN,INGRID M not accessible; in use by BRANDT,JONAS."),
        MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    FStartup = std::make_unique<TStartup>(FSession, FHooks);
    // Start() passes only the server, the port and the patient, so this run is built by hand to
    // add one more switch.
    EXPECT_FALSE(FStartup->Run(Arguments(QStringLiteral("D=1001")) << QStringLiteral("SHOWRPCS")));
    // The listener refers to the local workstation object and has to be removed before that object
    // goes out of scope.
    SetCallNameListener(nullptr);
    EXPECT_EQ(FStartup->End(), TStartupEnd::ChartInUse);
    // Here the refusal comes from the lock call itself, whereas a chart locked beforehand ends the
    // run one call earlier, at KXPL1 ACDATA.
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 LOCK");
    other.Call(QStringLiteral("KXPL1 UNLOCK"), QStringLiteral("1001"));
}

TEST_F(StartupTest, WithoutAPatientSwitchTheUsersSelectedPatientOpens) {
    TTestMessageBoxes boxes;
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    FStartup = std::make_unique<TStartup>(FSession, FHooks);
    ASSERT_TRUE(FStartup->Run(
        {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(FServer->Port())}));
    // One empty parameter is expected, not an empty list: the call is still made, and the server's
    // answer names the patient.
    EXPECT_EQ(OurCalls().value(0).Params, QStringList{QString()});
    EXPECT_EQ(FSession.PatientId, u"1001");
}

TEST_F(StartupTest, UnlockUtilityListsTheClinicsPatientsAndFreesTheChosenOne) {
    TOtherWorkstation other(*FServer);
    ASSERT_TRUE(other.Ready);
    ASSERT_EQ(other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1005^102")), u"1");
    TTestMessageBoxes boxes;
    // This box belongs to the start-up of 1005 at the end of the test; 1001 opens without one.
    boxes.Expect(QStringLiteral("Bad Address Indicator"), ContactText::BadAddress,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    // Opening 1001 leaves the lock of 1005 alone.
    ASSERT_TRUE(Start(QStringLiteral("D=1001")));
    TRecordUnlock unlock;
    unlock.Load();
    // Each listed line also names the user who holds the lock, so filtering by that name finds the
    // charts user 102 has open.
    const QStringList locked = unlock.Patients().filter(QStringLiteral("BRANDT,JONAS"));
    ASSERT_EQ(locked.size(), 1);
    EXPECT_TRUE(locked.first().startsWith(u"1005^FOSS,MARTA^"));
    // An empty choice is refused before any call is made, which is why the list request KXPL1
    // GETPT is still the last one in the journal.
    EXPECT_FALSE(TRecordUnlock::Unlock(QString()));
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 GETPT");
    // The chosen line is handed over whole, and only its first piece reaches the server: 1005 from
    // 1005^FOSS,MARTA^.
    EXPECT_TRUE(TRecordUnlock::Unlock(locked.first()));
    EXPECT_EQ(OurCalls().last().Params, QStringList{QStringLiteral("1005")});
    unlock.Load();
    EXPECT_TRUE(unlock.Patients().filter(QStringLiteral("BRANDT,JONAS")).isEmpty());
    // Someone else can now open 1005.
    ShutdownCallLayer();
    // A new session and start-up take the place of a second user. The fixture's own session still
    // holds 1001.
    TPatientSession session;
    // The hooks may be left out; this run needs no timer.
    TStartup startup(session);
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    EXPECT_TRUE(startup.Run(Arguments(QStringLiteral("D=1005"))));
}

TEST_F(StartupTest, ChangingTheClinicLoadsItsConfigurationAndANewEncounterTime) {
    TTestMessageBoxes boxes;
    ASSERT_TRUE(Start(QStringLiteral("D=1001")));
    const int other = FSession.Clinics.IndexOfName(QStringLiteral("NORTHFIELD CBOC ANTICOAG"));
    // Guards the index used to pick the list item below.
    ASSERT_GE(other, 0);
    TRecordLoader loader(FSession);
    ASSERT_TRUE(loader.ChangeClinic(FSession.Clinics.Items()[other]));
    // The name in the clinic list and the one in the id differ: NORTHFIELD CBOC ANTICOAG is
    // chosen, and 613;NORTHFIELD ANTICOAG is what the server calls receive.
    EXPECT_EQ(FSession.ClinicId, u"613;NORTHFIELD ANTICOAG");
    EXPECT_TRUE(FSession.ClinicChanged());
    ASSERT_TRUE(FSession.Clinic);
    EXPECT_EQ(FSession.Clinic->ClinicName, u"NORTHFIELD CBOC ANTICOAG");
    EXPECT_DOUBLE_EQ(FSession.Clinic->DefaultPillStrength, 2.5);
    EXPECT_FALSE(FSession.Clinic->CbcOrderEnabled());
    const QList<TJournalCall> calls = OurCalls();
    // The start-up's calls come first in the journal, so the four made by the change are counted
    // from its end. With fewer than four the indexes would fall below zero.
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls[calls.size() - 4].Procedure, u"KXPLSET GET");
    EXPECT_EQ(calls[calls.size() - 4].Params.value(0), u"613;NORTHFIELD ANTICOAG");
    EXPECT_EQ(calls[calls.size() - 3].Procedure, u"KXPLSET INDICS");
    EXPECT_EQ(calls[calls.size() - 2].Procedure, u"KXPLSET USUALGOAL");
    EXPECT_EQ(calls[calls.size() - 2].Params.value(0), u"613;NORTHFIELD ANTICOAG");
    EXPECT_EQ(calls.last().Procedure, u"KXPL APPTMTCH");
    EXPECT_EQ(calls.last().Params,
              (QStringList{QStringLiteral("1001"), QStringLiteral("613;NORTHFIELD ANTICOAG")}));
    // Only the form of the new encounter time is checked, not its value.
    EXPECT_TRUE(IsServerDateText(FSession.EncounterDateTime));
}

TEST_F(StartupTest, RefusedConnectionEndsWithTheBrokersError) {
    TTestMessageBoxes boxes;
    // The failed connection shows two boxes that match the same title and text, so the expectation
    // is entered twice.
    boxes.ExpectContaining(QStringLiteral("Error"), QStringLiteral("Error was:"),
                           MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    boxes.ExpectContaining(QStringLiteral("Error"), QStringLiteral("Error was:"),
                           MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    // A local start-up is used because the port differs from the running server's. FStartup stays
    // null in this test.
    TStartup startup(FSession, FHooks);
    EXPECT_FALSE(startup.Run(
        {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=1"), QStringLiteral("D=1001")}));
    EXPECT_EQ(startup.End(), TStartupEnd::Connection);
    EXPECT_EQ(FSession.FCreateProgress, 30);
}

TEST_F(StartupTest, BadAndTemporaryAddressWarnsAndTheRecordShowsItsRestrictions) {
    TTestMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("Bad Address Indicator"),
        QStringLiteral(
            "Patient has a 'Bad Address Indicator' flag.\r\nPlease confirm his/her contact "
            "information and\r\ncorrect it if necessary."),
        MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    ASSERT_TRUE(Start(QStringLiteral("D=1005")));
    EXPECT_EQ(FSession.Contact.GroupCaption(), u"TEMPORARY address:");
    EXPECT_TRUE(FSession.Record.ComplexSelected());
    EXPECT_TRUE(FSession.Record.ComplexityLabelShown());
    // The leading space is part of the text and has to match as well.
    EXPECT_EQ(FSession.Record.NoDrawText(), u" Tues Thur");
    EXPECT_EQ(FSession.Record.SignedAgreementText(), u"NO signed agreement.");
}

// Discharge shows in several places at once: the next draw is hidden, the complexity label gives
// the inactive state instead, and the view disables the missed appointment letter.
TEST_F(StartupTest, DischargedPatientHasNoNextDrawAndNoMissedAppointmentLetter) {
    TTestMessageBoxes boxes;
    ASSERT_TRUE(Start(QStringLiteral("D=1004")));
    EXPECT_TRUE(FSession.Record.DischargedFromClinic());
    EXPECT_TRUE(FSession.Record.NextAppointmentHidden());
    EXPECT_EQ(FSession.Record.ComplexityLabelCaption(), u"Inactive Patient");
    EXPECT_FALSE(FStartup->View().MissedAppointmentLetterEnabled);
}

TEST_F(StartupTest, TemporarilySavedEntryIsContinuedAndAnUnfiledNoteIsDeletedOnNo) {
    TTestMessageBoxes boxes;
    ASSERT_TRUE(Start(QStringLiteral("D=1003")));
    EXPECT_EQ(FSession.Record.EntryStatus, u"TEMPSAVE");
    EXPECT_EQ(FSession.HandOver.ContinuedEntryIndex, FSession.Flowsheet.LastEntryIndex());
    // Rules out that the two indexes above are equal only because both are negative.
    EXPECT_GE(FSession.HandOver.ContinuedEntryIndex, 0);
    // Needed for the next check: on an empty list, value(-1) would also give an empty string and
    // match.
    EXPECT_FALSE(FSession.HandOver.Continued.Comments.isEmpty());
    EXPECT_EQ(
        FSession.HandOver.Continued.Comments.value(FSession.HandOver.Continued.Comments.size() - 1),
        u"");

    // Setting the id by hand is enough for the closing to treat a note as pending.
    FSession.NoteId = QStringLiteral("5001");
    boxes.Expect(QStringLiteral("File Progress Note?"),
                 QStringLiteral("You have a progress note, do you want to file it?"),
                 MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo);
    CloseSession(FSession, [] { ADD_FAILURE() << "No must not file"; });
    const QList<TJournalCall> calls = OurCalls();
    ASSERT_GE(calls.size(), 2);
    // The chart is unlocked before the note is deleted, so the order of these last two calls
    // matters here.
    EXPECT_EQ(calls[calls.size() - 2].Procedure, u"KXPL1 UNLOCK");
    EXPECT_EQ(calls.last().Procedure, u"NTQ DELETE RECORD");
    EXPECT_EQ(calls.last().Params, QStringList{QStringLiteral("5001")});
}

// Filing is left to the handler passed to CloseSession, which must run exactly once; the closing
// itself then sends no delete.
TEST_F(StartupTest, YesFilesThePendingNoteInsteadOfDeletingIt) {
    TTestMessageBoxes boxes;
    ASSERT_TRUE(Start(QStringLiteral("D=1001")));
    FSession.NoteId = QStringLiteral("7777");
    boxes.Expect(QStringLiteral("File Progress Note?"),
                 QStringLiteral("You have a progress note, do you want to file it?"),
                 MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdYes);
    int filed = 0;
    CloseSession(FSession, [&] { ++filed; });
    EXPECT_EQ(filed, 1);
    EXPECT_FALSE(OurProcedures().contains(QStringLiteral("NTQ DELETE RECORD")));
}

TEST_F(StartupTest, AnUnattendedClosingNeitherAsksNorDeletesThePendingNote) {
    TTestMessageBoxes boxes; // an unexpected box fails the test
    ASSERT_TRUE(Start(QStringLiteral("D=1001")));
    FSession.NoteId = QStringLiteral("7777");
    // Unattended closing skips the question, so neither answer's action follows, but the chart is
    // still unlocked.
    CloseSession(
        FSession, [] { ADD_FAILURE() << "nobody chose to file it"; }, TClosing::Unattended);
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 UNLOCK");
    EXPECT_FALSE(OurProcedures().contains(QStringLiteral("NTQ DELETE RECORD")));
    EXPECT_EQ(FSession.NoteId, u"7777") << "the note stays on the server, unsigned";
}

TEST_F(StartupTest, WriteBackStoresTheChangedRecord) {
    TTestMessageBoxes boxes;
    ASSERT_TRUE(Start(QStringLiteral("D=1001")));
    // Refers to the session's own record. The changes below go into the separate input, so r.Risks
    // keeps the value that was read at start-up.
    const TPatientRecord& r = FSession.Record;
    TAddTopInput in = RecordWriteBack(FSession);
    in.Goal = QStringLiteral("2.5-3.5");
    in.SpecialInstructions = {QStringLiteral("Takes warfarin at 6 PM.")};
    // RecordWriteBack does not set this flag, so the test sets it together with the new lines.
    in.InstructionsChanged = true;
    SendAddTop(TAddTopList(in));

    // Reads the record back into a fresh session, so that the values compared come from the server
    // and not from memory.
    TPatientSession again;
    again.PatientId = FSession.PatientId;
    CallRemote(QStringLiteral("KXPL1 ACDATA"), {FSession.PatientId, FSession.EncounterDateTime});
    // Results holds the answer of the call just made, so it is read before any other call.
    again.ReadRecord(ProvideBroker().Results.toStringList(), QDate::currentDate());
    EXPECT_EQ(again.Record.SpecialInstructions,
              QStringList{QStringLiteral("Takes warfarin at 6 PM.")});
    EXPECT_EQ(again.Record.Goal, u"2.5-3.5");
    // A field the test left alone has to survive the write-back unchanged.
    EXPECT_EQ(again.Record.Risks, r.Risks);
}

} // namespace
