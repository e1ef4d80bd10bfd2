// Start-up against a halden-server with a fault switched on: broker errors while reading INR
// values are reported and start-up goes on; each ending path an answer decides shows its box,
// skips the remaining steps and leaves no lock (one table); a lost connection ends it after the
// call layer's one "Server Error" box; a long outside history still fits its one literal.

#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "messagebox.h"
#include "otherworkstation.h"
#include "rpcbroker.h"
#include "startup.h"
#include "testboxes.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

class StartupFaultTest : public ::testing::Test {
protected:
    void TearDown() override {
        ShutdownCallLayer();
        SetTerminationHandler(nullptr);
    }
    void StartServer(const QStringList& faults) {
        ASSERT_TRUE(FServer.StartDemo(
            QStringList{QStringLiteral("--journal"), FServer.JournalPath()} + faults))
            << FServer.StandardError().toStdString();
    }
    bool RunStartup() {
        ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
        return FStartup.Run({QStringLiteral("S=127.0.0.1"),
                             QStringLiteral("P=") + QString::number(FServer.Port()),
                             QStringLiteral("D=1001")});
    }

    // The procedures the ended start-up called, in order.
    QStringList CalledProcedures() const {
        QStringList names;
        for (const auto& c : PatientSessionCalls(ReadJournal(FServer.JournalPath())))
            names << c.Procedure;
        return names;
    }

    THaldenServerProcess FServer;
    TPatientSession FSession;
    TStartup FStartup{FSession};
};

TEST_F(StartupFaultTest, ErrorReadingClinicInrsIsReportedAndStartupGoesOn) {
    StartServer({QStringLiteral("--fault-error"), QStringLiteral("KXPL INR")});
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Connection Error"),
                 QStringLiteral("A problem was encountered communicating with the server."),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    ASSERT_TRUE(RunStartup());
    EXPECT_EQ(FSession.FCreateProgress, 99);
    // Nothing of "KXPL INR" reached the panel; the outside results may still fill it.
    EXPECT_GT(FSession.Flowsheet.EntryCount(), 0);
}

TEST_F(StartupFaultTest, ErrorReadingOutsideInrsIsReportedAndStartupGoesOn) {
    StartServer({QStringLiteral("--fault-error"), QStringLiteral("KXPL1 OUTINR")});
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Connection Error"),
                 QStringLiteral("A problem was encountered communicating with the servers."),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    ASSERT_TRUE(RunStartup());
    EXPECT_FALSE(FStartup.View().OutsideLastInrShown);
    EXPECT_FALSE(FSession.Chart.Points().isEmpty());
    EXPECT_FALSE(FSession.GoalFigures.PercentText().isEmpty());
}

// The ending paths a server's answer decides: the fault switch, the one box it shows, the
// ending, the last procedure called (a chart given back when it was locked) and the procedures
// the ending skips.
struct TEndingCase {
    const char* Name;
    QStringList Faults;
    QString Caption, Text; // the box; its text contains Text
    TStartupEnd End;
    QString LastCalled;
    QStringList NotCalled;
};

const QString kConfigurationLine2 = QStringLiteral("\\nSigner^Title^Clinic^555-0100|555-0101^");

const TEndingCase kEndings[] = {
    {"NoPatient",
     {QStringLiteral("--fault-answer"), QStringLiteral("KXPL PATIENT=0")},
     QStringLiteral("No Patient Selected"),
     QStringLiteral("No patient selected in your name.\r\nPlease sign into Tollan and then "
                    "activate this tool."),
     TStartupEnd::NoPatient,
     QStringLiteral("KXPL PATIENT"),
     {QStringLiteral("KXPL1 PTCHECK")}},
    {"ParametersMissingAtThePatientCheck",
     {QStringLiteral("--fault-answer"), QStringLiteral("KXPL1 PTCHECK=99")},
     QStringLiteral("Configuration Required"),
     QStringLiteral("Pellinor parameters must be set\r\nbefore patient data can be added"),
     TStartupEnd::ParametersMissing,
     QStringLiteral("KXPL1 PTCHECK"),
     {QStringLiteral("KXPL PROVIDER"), QStringLiteral("KXPL1 LOCK")}},
    {"NoClinics",
     {QStringLiteral("--fault-answer"), QStringLiteral("KXPLSET GETCLINS=0")},
     QStringLiteral("Configuration Required"),
     QStringLiteral("Pellinor Parameters must be set\r\nprior to using this program."),
     TStartupEnd::ParametersMissing,
     QStringLiteral("KXPLSET GETCLINS"),
     {QStringLiteral("KXPLSET GET")}},
    // Line 2 has a letter heading, so the 17 carets of line 1 alone end the run.
    {"AllCaretConfiguration",
     {QStringLiteral("--fault-answer"), QStringLiteral("KXPLSET GET=") + QString(17, u'^') +
                                            kConfigurationLine2 +
                                            QStringLiteral("HEADING^5^0^\\n^^^^^^^^^^\\n^")},
     QStringLiteral("Configuration Required"),
     QStringLiteral("Pellinor Parameters must be set prior to using this program."),
     TStartupEnd::ConfigurationMissing,
     QStringLiteral("KXPLSET GET"),
     {QStringLiteral("KXPLSET INDICS"), QStringLiteral("KXPL1 ACDATA"),
      QStringLiteral("KXPL1 LOCK")}},
    {"ConfigurationWithoutALetterHeading",
     {QStringLiteral("--fault-answer"),
      QStringLiteral("KXPLSET GET=Main Clinic^^^Intake^Interim^Discharge") + kConfigurationLine2 +
          QStringLiteral("^5^0^\\n^^^^^^^^^^\\n^")},
     QStringLiteral("Configuration Required"),
     QStringLiteral("Pellinor Parameters must be set prior to using this program."),
     TStartupEnd::ConfigurationMissing,
     QStringLiteral("KXPLSET GET"),
     {QStringLiteral("KXPL1 LOCK")}},
    {"ServerErrorBeforeTheLock",
     {QStringLiteral("--fault-error"), QStringLiteral("KXPL1 ACDATA")},
     QStringLiteral("Error"),
     QStringLiteral("KXPL1 ACDATA"),
     TStartupEnd::ServerError,
     QStringLiteral("KXPL1 ACDATA"),
     {QStringLiteral("KXPL1 LOCK")}},
    {"ChartLockedMeanwhile",
     {QStringLiteral("--fault-answer"), QStringLiteral("KXPL1 LOCK=0^BRANDT,JONAS")},
     QStringLiteral("Chart Unavailable"),
     QStringLiteral("in use by BRANDT,JONAS."),
     TStartupEnd::ChartInUse,
     QStringLiteral("KXPL1 LOCK"),
     {QStringLiteral("KXPL1 FLOWTT"), QStringLiteral("KXPL1 UNLOCK")}},
    // After the lock, the chart is given back.
    {"ServerErrorAtTheFlowsheet",
     {QStringLiteral("--fault-error"), QStringLiteral("KXPL1 FLOWTT")},
     QStringLiteral("Error"),
     QStringLiteral("KXPL1 FLOWTT"),
     TStartupEnd::ServerError,
     QStringLiteral("KXPL1 UNLOCK"),
     {QStringLiteral("KXPL1 OUTINR")}},
    {"ServerErrorAtThePercentInGoal",
     {QStringLiteral("--fault-error"), QStringLiteral("KXPL1 PCGOAL")},
     QStringLiteral("Error"),
     QStringLiteral("KXPL1 PCGOAL"),
     TStartupEnd::ServerError,
     QStringLiteral("KXPL1 UNLOCK"),
     {QStringLiteral("KXPL2 SHOWRATE")}},
    {"ServerErrorAtTheShowRate",
     {QStringLiteral("--fault-error"), QStringLiteral("KXPL2 SHOWRATE")},
     QStringLiteral("Error"),
     QStringLiteral("KXPL2 SHOWRATE"),
     TStartupEnd::ServerError,
     QStringLiteral("KXPL1 UNLOCK"),
     {}},
};

void PrintTo(const TEndingCase& c, std::ostream* os) {
    *os << c.Name;
}

class StartupEndingTest : public StartupFaultTest,
                          public ::testing::WithParamInterface<TEndingCase> {};

TEST_P(StartupEndingTest, ShowsItsBoxEndsTheRunAndLeavesNoLock) {
    const TEndingCase& c = GetParam();
    StartServer(c.Faults);
    TTestMessageBoxes boxes;
    boxes.ExpectContaining(c.Caption, c.Text, MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(RunStartup());
    boxes.Verify();
    EXPECT_EQ(FStartup.End(), c.End);
    const QStringList called = CalledProcedures();
    ASSERT_FALSE(called.isEmpty());
    EXPECT_EQ(called.last(), c.LastCalled) << called.join(u", ").toStdString();
    for (const QString& skipped : c.NotCalled)
        EXPECT_FALSE(called.contains(skipped)) << skipped.toStdString();
    // The chart is free at once, not only when the session ends (the lock's answer is the
    // fault's own in the chart-in-use case).
    if (c.End == TStartupEnd::ChartInUse) return;
    TOtherWorkstation other(FServer);
    ASSERT_TRUE(other.Ready);
    EXPECT_EQ(other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1001^102")), u"1");
}

INSTANTIATE_TEST_SUITE_P(Endings, StartupEndingTest, ::testing::ValuesIn(kEndings),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(StartupFaultTest, APatientWithManyRecentOutsideResultsStillOpens) {
    // 80 outside results in the last 80 days: more than one literal carries.
    QStringList lines;
    const QDate today = QDate::currentDate();
    for (int i = 80; i >= 1; --i)
        lines << QStringLiteral("0,0|%1^%2^2.%3^LAB^5^35^5|5|5|5|5|5|5^Phone^^PRAXIS,ANNA^^^0")
                     .arg(today.addDays(-i).toString(QStringLiteral("MM/dd/yyyy")))
                     .arg(81 - i)
                     .arg(i % 10);
    StartServer({QStringLiteral("--fault-answer"),
                 QStringLiteral("KXPL1 FLOWTT=") + lines.join(QStringLiteral("\\n"))});
    TTestMessageBoxes boxes;
    ASSERT_TRUE(RunStartup());
    EXPECT_EQ(FSession.Flowsheet.EntryCount(), 80);
    QString sent;
    for (const auto& c : PatientSessionCalls(ReadJournal(FServer.JournalPath())))
        if (c.Procedure == u"KXPL1 OUTINR") sent = c.Params.value(0);
    EXPECT_LE(sent.size(), 999);
    // The newest result is among those sent.
    EXPECT_TRUE(sent.endsWith(QStringLiteral("^2.1^") +
                              today.addDays(-1).toString(QStringLiteral("MM/dd/yyyy"))))
        << sent.right(40).toStdString();
}

TEST_F(StartupFaultTest, LostConnectionEndsAfterTheServerErrorBoxAlone) {
    // Learn how many calls sign-on takes, then drop the connection when the patient check comes.
    StartServer({});
    {
        TTestMessageBoxes boxes;
        ASSERT_TRUE(RunStartup());
    }
    ShutdownCallLayer();
    qsizetype beforePatient = 0;
    for (const auto& c : PatientSessionCalls(ReadJournal(FServer.JournalPath()))) {
        if (c.Procedure == u"KXPL PATIENT") break;
        ++beforePatient;
    }
    ASSERT_TRUE(FServer.Stop());
    ASSERT_TRUE(
        FServer.Start({QStringLiteral("--fault-drop-after"), QString::number(beforePatient + 1)}));

    int terminations = 0;
    SetTerminationHandler([&] { ++terminations; });
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Server Error"),
                 QStringLiteral("Application must shutdown due to lost Halden Connection."),
                 MsgBox::Ok, MsgBox::IdOk);
    TPatientSession session;
    TStartup startup(session);
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    EXPECT_FALSE(startup.Run({QStringLiteral("S=127.0.0.1"),
                              QStringLiteral("P=") + QString::number(FServer.Port()),
                              QStringLiteral("D=1001")}));
    EXPECT_EQ(startup.End(), TStartupEnd::LostConnection);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(session.FCreateProgress, 40);
}

} // namespace
