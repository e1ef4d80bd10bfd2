// The inactivity time-out in the real main window against the demo clinic: the timer the start-up
// starts and sizes, a time-out inside a start-up box ending the run without the warning, a
// time-out after start-up warning first and then closing the window the normal way, and a server
// error in that closing ending the process.

#include "formscaling.h"
#include "frmtimeout.h"
#include "inactivitytimer.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "mainmenu.h"
#include "modalrunner.h"
#include "otherworkstation.h"
#include "rpcbroker.h"
#include "testboxes.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// Boxes as scripted; while the box with `ExpireIn` is up, the timer runs out (nobody answers).
class TBoxesLeftAlone : public TTestMessageBoxes {
public:
    QString ExpireIn;
    int Warnings = 0;
    bool Expired = false;

    int Show(const TMessageBoxRequest& request) override {
        if (request.Caption == ExpireIn && !Expired) {
            Expired = true;
            TACTimeoutTimer* timer = TimeoutTimer();
            EXPECT_NE(timer, nullptr);
            if (timer) {
                timer->SetInterval(50);
                timer->SetWarning([this] {
                    ++Warnings;
                    return true;
                });
                timer->Expire();
            }
        }
        return TTestMessageBoxes::Show(request);
    }
};

// A death test's child reports no failed expectation; a box it shows goes where the parent reads.
class TBoxesToStandardError : public TMessageBoxHandler {
public:
    static constexpr const char* Marker = "box shown: ";
    TBoxesToStandardError()
        : FPrevious(SetMessageBoxHandler(this)) {}
    ~TBoxesToStandardError() override { SetMessageBoxHandler(FPrevious); }
    int Show(const TMessageBoxRequest& request) override {
        std::fprintf(stderr, "%s%s: %s\n", Marker, qPrintable(request.Caption),
                     qPrintable(request.Text));
        return request.Answers().first();
    }

private:
    TMessageBoxHandler* FPrevious;
};

class WindowTimeoutTest : public WindowEndingRunTest {
protected:
    TModalScript FDialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
};

TEST_F(WindowTimeoutTest, StartUpStartsTheTimerWithThePatientsLimitAndTheWindowScalesDialogs) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    TACTimeoutTimer* timer = TimeoutTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_GT(w.Session().TimeoutSeconds, 0);
    EXPECT_EQ(timer->Interval(), quint32(w.Session().TimeoutSeconds) * 1000);
    EXPECT_FALSE(w.TimeoutCondition());
    // Forms scale to the main window's font.
    QFont larger = w.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    w.setFont(larger);
    EXPECT_EQ(ScalingTargetFont(), larger);
    // The program's end stops the timer.
    FWindow->close();
    FWindow.reset();
    EXPECT_EQ(TimeoutTimer(), nullptr);
    EXPECT_EQ(ScalingTargetFont(), DesignFont());
}

TEST_F(WindowTimeoutTest, ATimeOutDuringStartUpEndsTheRunWithoutTheWarningOrTheLock) {
    TBoxesLeftAlone boxes;
    boxes.ExpireIn = u"Bad Address Indicator"_s;
    boxes.ExpectContaining(u"Bad Address Indicator"_s, QString(), MsgBox::IconWarning | MsgBox::Ok,
                           MsgBox::IdOk);
    TfrmPellinor& w = Open(u"D=1005"_s);
    EXPECT_TRUE(boxes.Expired);
    EXPECT_EQ(boxes.Warnings, 0);
    EXPECT_TRUE(w.GetTimedOut());
    EXPECT_LT(w.FCreateProgress(), 70);
    EXPECT_FALSE(w.StartupCompleted());
    EXPECT_TRUE(TerminationRequested());
    EXPECT_FALSE(w.isVisible());
    // The steps after the box never ran: no record read, no lock, nothing to give back.
    const QStringList calls = OurProcedures();
    EXPECT_EQ(calls.last(), u"KXPL3 PTFONE");
    EXPECT_FALSE(calls.contains(u"KXPL1 ACDATA"_s));
    EXPECT_FALSE(calls.contains(u"KXPL1 LOCK"_s));
    EXPECT_FALSE(calls.contains(u"KXPL1 UNLOCK"_s));
    w.close();
    EXPECT_FALSE(OurProcedures().contains(u"KXPL1 UNLOCK"_s));
}

TEST_F(WindowTimeoutTest, ATimeOutAfterStartUpWarnsFirstThenClosesTheWindow) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    TACTimeoutTimer* timer = TimeoutTimer();
    ASSERT_NE(timer, nullptr);
    timer->SetInterval(50);

    // The user is there: the full interval runs again and the window stays.
    FDialogs.Expect(u"TfrmTimeout"_s, [](QDialog& d) {
        auto& warning = static_cast<TfrmTimeout&>(d);
        EXPECT_EQ(warning.windowTitle(), u"PLR Timeout");
        EXPECT_EQ(warning.Count(), 20);
        warning.btnContinueClick();
    });
    timer->Expire();
    FDialogs.Verify();
    EXPECT_FALSE(w.GetTimedOut());
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->Interval(), 50u);
    EXPECT_FALSE(OurProcedures().contains(u"KXPL1 UNLOCK"_s));

    // Nobody answers: the count-down runs out and the window closes, unlocking the chart.
    FDialogs.Expect(u"TfrmTimeout"_s, [](QDialog& d) {
        auto& warning = static_cast<TfrmTimeout&>(d);
        while (warning.isVisible())
            warning.timCountDownTimer();
    });
    timer->Expire();
    FDialogs.Verify();
    EXPECT_TRUE(w.GetTimedOut());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(TimeoutTimer(), timer);
    EXPECT_FALSE(timer->IsRunning());
    // The chart is given back, the broker says goodbye and the program is asked to end.
    const QStringList calls = OurProcedures();
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{u"KXPL1 UNLOCK"_s, u"#BYE#"_s}));
    EXPECT_EQ(OurCalls()[calls.size() - 2].Params, QStringList{u"1001"_s});
    EXPECT_TRUE(TerminationRequested());
    EXPECT_FALSE(ProvideBroker().Connected());
    // Closing again (the program's end) sends nothing more.
    const qsizetype sent = OurProcedures().size();
    w.close();
    EXPECT_EQ(OurProcedures().size(), sent);
}

// Nobody is there to answer "File Progress Note?": the closing goes on without it and the note
// stays on the server unsigned.
TEST_F(WindowTimeoutTest, ATimeOutWithANotePendingClosesWithoutAskingOrDeleting) {
    TTestMessageBoxes boxes; // the note question would be an unexpected box
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    w.Session().NoteId = u"7777"_s;
    TACTimeoutTimer* timer = TimeoutTimer();
    ASSERT_NE(timer, nullptr);
    timer->SetWarning([] { return true; });
    timer->Expire();
    EXPECT_TRUE(w.GetTimedOut());
    EXPECT_FALSE(w.isVisible());
    const QStringList calls = OurProcedures();
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{u"KXPL1 UNLOCK"_s, u"#BYE#"_s}));
    EXPECT_FALSE(calls.contains(u"NTQ DELETE RECORD"_s));
}

TEST_F(WindowTimeoutTest, ATimeOutClosesWhateverBoxIsOpen) {
    TTestMessageBoxes boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    w.show();
    TACTimeoutTimer* timer = TimeoutTimer();
    ASSERT_NE(timer, nullptr);
    timer->SetWarning([] { return true; });
    bool closed = false;
    FDialogs.Expect(u"TfrmAboutPLN"_s, [&](QDialog& about) {
        about.show();
        timer->Expire();
        closed = !about.isVisible();
    });
    w.mnuMain->mnuHelpAbout->trigger();
    FDialogs.Verify();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(OurProcedures().mid(OurProcedures().size() - 2),
              (QStringList{u"KXPL1 UNLOCK"_s, u"#BYE#"_s}));
}

// The whole program as main runs it: the time-out with the about box open ends the message loop
// with every window closed, after the chart was given back and the goodbye said. A program that
// outlives its time-out is killed by the guard and fails.
TEST(WindowTimeoutDeathTest, ATimeOutWithTheAboutBoxOpenEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "fast");
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo({u"--journal"_s, server.JournalPath()}))
        << server.StandardError().toStdString();
    const auto runUntilTheTimeOut = [&server] {
        SetTerminationHandler({});
        TBoxesToStandardError boxes;
        ProvideBroker().AccessVerifyCodes = u"PLN1DEMO;PLN1DEMO!!"_s;
        TfrmPellinor w({u"S=127.0.0.1"_s, u"P="_s + QString::number(server.Port()), u"D=1001"_s});
        TACTimeoutTimer* timer = TimeoutTimer();
        if (!w.StartupCompleted() || !timer) std::_Exit(2);
        w.show();
        timer->SetWarning([] { return true; });
        QTimer::singleShot(0, &w, [&w, timer] {
            timer->SetInterval(100);
            w.mnuMain->mnuHelpAbout->trigger();
        });
        QTimer::singleShot(30000, [] { std::_Exit(4); });
        QApplication::exec();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) std::_Exit(3);
        std::_Exit(0);
    };
    EXPECT_EXIT(runUntilTheTimeOut(), ::testing::ExitedWithCode(0), "");
    const QList<TJournalCall> calls = PatientSessionCalls(ReadJournal(server.JournalPath()), 0);
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls[calls.size() - 2].Procedure, u"KXPL1 UNLOCK");
    EXPECT_EQ(calls.last().Procedure, u"#BYE#");
}

// A server that fails "KXPL1 OUTINR", so start-up shows its "Connection Error" box after the
// chart was locked.
TEST(WindowTimeoutAfterLockTest, ATimeOutInAStartUpBoxAfterTheLockGivesTheChartBack) {
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo(
        {u"--journal"_s, server.JournalPath(), u"--fault-error"_s, u"KXPL1 OUTINR"_s}))
        << server.StandardError().toStdString();
    SetTerminationHandler([] {});
    TBoxesLeftAlone boxes;
    boxes.ExpireIn = u"Connection Error"_s;
    boxes.ExpectContaining(u"Connection Error"_s, QString(), MsgBox::IconError | MsgBox::Ok,
                           MsgBox::IdOk);
    ProvideBroker().AccessVerifyCodes = u"PLN1DEMO;PLN1DEMO!!"_s;
    {
        TfrmPellinor w({u"S=127.0.0.1"_s, u"P="_s + QString::number(server.Port()), u"D=1001"_s});
        EXPECT_TRUE(boxes.Expired);
        // Past the record the warning comes first; nobody answers it either.
        EXPECT_EQ(boxes.Warnings, 1);
        EXPECT_TRUE(w.GetTimedOut());
        EXPECT_FALSE(w.StartupCompleted());
        EXPECT_FALSE(w.isVisible());
        const QList<TJournalCall> calls = PatientSessionCalls(ReadJournal(server.JournalPath()), 0);
        QStringList names;
        for (const TJournalCall& c : calls)
            names << c.Procedure;
        EXPECT_TRUE(names.contains(u"KXPL1 LOCK"_s));
        EXPECT_FALSE(names.contains(u"KXPL1 PCGOAL"_s));
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.last().Procedure, u"KXPL1 UNLOCK");
        EXPECT_EQ(calls.last().Params, QStringList{u"1001"_s});
        w.close();
    }
    StopTimeoutTimer();
    ShutdownCallLayer();
    SetTerminationHandler({});
    // The chart is free for the next user.
    TOtherWorkstation other(server);
    ASSERT_TRUE(other.Ready);
    EXPECT_EQ(other.Call(u"KXPL1 LOCK"_s, u"1001^102"_s), u"1");
}

// Nobody is there to read an error from the closing after a time-out: the process ends at once
// with a failure code. The window runs in the forked child against the parent's server, so the
// server and its folder are the parent's to clean up; the "threadsafe" style would rerun the whole
// test in the child and leave a server of its own running after the child's end.
TEST(WindowTimeoutDeathTest, AServerErrorWhileClosingAfterATimeOutEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "fast");
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo(
        {u"--journal"_s, server.JournalPath(), u"--fault-error"_s, u"KXPL1 UNLOCK"_s}))
        << server.StandardError().toStdString();
    const auto timeOutAfterStartUp = [&server] {
        SetTerminationHandler([] {});
        TBoxesToStandardError boxes;
        ProvideBroker().AccessVerifyCodes = u"PLN1DEMO;PLN1DEMO!!"_s;
        TfrmPellinor w({u"S=127.0.0.1"_s, u"P="_s + QString::number(server.Port()), u"D=1001"_s});
        TACTimeoutTimer* timer = TimeoutTimer();
        // Returning instead of ending fails the death test.
        if (!w.StartupCompleted() || !timer) return;
        timer->SetWarning([] { return true; });
        timer->Expire();
    };
    EXPECT_EXIT(timeOutAfterStartUp(), ::testing::ExitedWithCode(EXIT_FAILURE),
                ::testing::Not(::testing::HasSubstr(TBoxesToStandardError::Marker)));
    // The end came from the closing: the failed unlock was the session's last call.
    const QList<TJournalCall> calls = PatientSessionCalls(ReadJournal(server.JournalPath()), 0);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().Procedure, u"KXPL1 UNLOCK");
    EXPECT_EQ(calls.last().Params, QStringList{u"1001"_s});
}

// A box of the closing after a time-out (here the lost connection's) waits for nobody: the
// record is off the screen before it shows.
TEST(WindowTimeoutLostConnectionTest, TheRecordLeavesTheScreenBeforeTheClosingsBoxes) {
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo()) << server.StandardError().toStdString();
    SetTerminationHandler([] {});
    TModalScript dialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
    ProvideBroker().AccessVerifyCodes = u"PLN1DEMO;PLN1DEMO!!"_s;
    auto w = std::make_unique<TfrmPellinor>(
        QStringList{u"S=127.0.0.1"_s, u"P="_s + QString::number(server.Port()), u"D=1001"_s});
    ASSERT_TRUE(w->StartupCompleted());
    w->show();
    server.Kill();

    class TWindowSeen : public TTestMessageBoxes {
    public:
        QWidget* Window = nullptr;
        bool ShownOverRecord = false;
        int Show(const TMessageBoxRequest& request) override {
            ShownOverRecord = ShownOverRecord || Window->isVisible();
            return TTestMessageBoxes::Show(request);
        }
    } boxes;
    boxes.Window = w.get();
    boxes.Expect(u"Server Error"_s, u"Application must shutdown due to lost Halden Connection."_s,
                 MsgBox::Ok, MsgBox::IdOk);
    TACTimeoutTimer* timer = TimeoutTimer();
    ASSERT_NE(timer, nullptr);
    timer->SetWarning([] { return true; });
    timer->Expire();
    boxes.Verify();
    EXPECT_FALSE(boxes.ShownOverRecord);
    EXPECT_FALSE(w->isVisible());
    w.reset();
    StopTimeoutTimer();
    ShutdownCallLayer();
    SetTerminationHandler({});
}

} // namespace
