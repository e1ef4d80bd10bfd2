// Start-up against a halden-server with a fault switched on: broker errors while reading INR
// values are reported and start-up goes on; any other server error ends it with the server's
// message and gives back a chart lock it took; a lost connection ends it after the call layer's
// one "Server Error" box; missing clinic parameters end it with "Configuration Required" before
// any lock is taken; a long outside history still fits its one literal.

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

TEST_F(StartupFaultTest, AnyOtherServerErrorEndsWithItsMessage) {
    StartServer({QStringLiteral("--fault-error"), QStringLiteral("KXPL1 ACDATA")});
    TTestMessageBoxes boxes;
    boxes.ExpectContaining(QStringLiteral("Error"), QStringLiteral("KXPL1 ACDATA"),
                           MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(RunStartup());
    EXPECT_EQ(FStartup.End(), TStartupEnd::ServerError);
    const auto calls = PatientSessionCalls(ReadJournal(FServer.JournalPath()));
    for (const auto& c : calls)
        EXPECT_NE(c.Procedure, u"KXPL1 LOCK");
}

// A server error at each step after the chart lock.
class StartupErrorAfterLockTest : public StartupFaultTest,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(StartupErrorAfterLockTest, EndsWithTheMessageAndGivesTheChartBack) {
    const QString failing = QString::fromLatin1(GetParam());
    StartServer({QStringLiteral("--fault-error"), failing});
    TTestMessageBoxes boxes;
    boxes.ExpectContaining(QStringLiteral("Error"), failing, MsgBox::IconError | MsgBox::Ok,
                           MsgBox::IdOk);
    EXPECT_FALSE(RunStartup());
    EXPECT_EQ(FStartup.End(), TStartupEnd::ServerError);
    const QStringList called = CalledProcedures();
    ASSERT_GE(called.size(), 2);
    EXPECT_EQ(called[called.size() - 2], failing);
    EXPECT_EQ(called.last(), u"KXPL1 UNLOCK");
    // Given back at once, not when the session ends.
    TOtherWorkstation other(FServer);
    ASSERT_TRUE(other.Ready);
    EXPECT_EQ(other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1001^102")), u"1");
}

INSTANTIATE_TEST_SUITE_P(Steps, StartupErrorAfterLockTest,
                         ::testing::Values("KXPL1 FLOWTT", "KXPL1 PCGOAL", "KXPL2 SHOWRATE"));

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

TEST_F(StartupFaultTest, ClinicParametersMissingAtThePatientCheckEndsBeforeTheUserIsRead) {
    StartServer({QStringLiteral("--fault-answer"), QStringLiteral("KXPL1 PTCHECK=99")});
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Configuration Required"),
                 QStringLiteral("Pellinor parameters must be set\r\n"
                                "before patient data can be added"),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(RunStartup());
    EXPECT_EQ(FStartup.End(), TStartupEnd::ParametersMissing);
    EXPECT_EQ(FSession.FCreateProgress, 40);
    EXPECT_FALSE(FSession.NewPatient);
    const QStringList called = CalledProcedures();
    ASSERT_FALSE(called.isEmpty());
    EXPECT_EQ(called.last(), u"KXPL1 PTCHECK");
    EXPECT_FALSE(called.contains(QStringLiteral("KXPL PROVIDER")));
    EXPECT_FALSE(called.contains(QStringLiteral("KXPL1 LOCK")));
}

TEST_F(StartupFaultTest, AllCaretConfigurationEndsWithConfigurationRequiredAndNoLock) {
    // Line 2 has a letter heading, so the 17 carets of line 1 alone end the run.
    StartServer({QStringLiteral("--fault-answer"),
                 QStringLiteral("KXPLSET GET=") + QString(17, u'^') +
                     QStringLiteral("\\nSigner^Title^Clinic^555-0100|555-0101^HEADING^5^0^\\n"
                                    "^^^^^^^^^^\\n^")});
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Configuration Required"),
                 QStringLiteral("Pellinor Parameters must be set prior to using this program."),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(RunStartup());
    EXPECT_EQ(FStartup.End(), TStartupEnd::ConfigurationMissing);
    EXPECT_EQ(FSession.FCreateProgress, 50);
    EXPECT_FALSE(FSession.Clinic.has_value());
    const QStringList called = CalledProcedures();
    ASSERT_FALSE(called.isEmpty());
    EXPECT_EQ(called.last(), u"KXPLSET GET");
    EXPECT_FALSE(called.contains(QStringLiteral("KXPLSET INDICS")));
    EXPECT_FALSE(called.contains(QStringLiteral("KXPL1 ACDATA")));
    EXPECT_FALSE(called.contains(QStringLiteral("KXPL1 LOCK")));
}

TEST_F(StartupFaultTest, ConfigurationWithoutALetterHeadingEndsLikeTheAllCaretOne) {
    StartServer({QStringLiteral("--fault-answer"),
                 QStringLiteral("KXPLSET GET=Main Clinic^^^Intake^Interim^Discharge\\n"
                                "Signer^Title^Clinic^555-0100|555-0101^^5^0^\\n^^^^^^^^^^\\n^")});
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Configuration Required"),
                 QStringLiteral("Pellinor Parameters must be set prior to using this program."),
                 MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    EXPECT_FALSE(RunStartup());
    EXPECT_EQ(FStartup.End(), TStartupEnd::ConfigurationMissing);
    EXPECT_FALSE(CalledProcedures().contains(QStringLiteral("KXPL1 LOCK")));
}

} // namespace
