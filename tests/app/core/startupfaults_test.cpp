// Start-up against a halden-server with a fault switched on: broker errors while reading INR
// values are reported and start-up goes on; any other server error ends it with the server's
// message; a lost connection ends it after the call layer's one "Server Error" box.

#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "messagebox.h"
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
