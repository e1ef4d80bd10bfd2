// Chart locks between workstations of different users, and their release when the holding
// workstation goes away.

#include "clinical_client.h"
#include "socketio.h"

#include <gtest/gtest.h>

namespace {

QString LockState(TClinicalClient& client, const char* dfn) {
    return client.Call(QStringLiteral("KXPL1 ACDATA"), {QString::fromLatin1(dfn), QString()})
        .value(3)
        .section(QLatin1Char('^'), 18, 18);
}

class ClinicalLockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FServer = StartDemoServer(); }
    static void TearDownTestSuite() { FServer.reset(); }
    void SetUp() override { ASSERT_TRUE(FServer) << "the server did not start"; }
    std::unique_ptr<TClinicalClient> Praxis() {
        return std::make_unique<TClinicalClient>(FServer->Port(), QStringLiteral("PLN1DEMO"),
                                                 QStringLiteral("PLN1DEMO!!"));
    }
    std::unique_ptr<TClinicalClient> Brandt() {
        return std::make_unique<TClinicalClient>(FServer->Port(), QStringLiteral("PLN2DEMO"),
                                                 QStringLiteral("PLN2DEMO!!"));
    }
    // The server notices a closed connection on the session's own thread; ask until it has.
    static QString LockStateOnceSettled(TClinicalClient& client, const char* dfn) {
        QString state;
        for (int attempt = 0; attempt < 2000; ++attempt) {
            state = LockState(client, dfn);
            if (state == QLatin1String("0")) break;
        }
        return state;
    }
    static inline std::unique_ptr<THaldenServerProcess> FServer;
};

TEST_F(ClinicalLockTest, AnotherUsersLockShowsInTheRecordAndIsNotTakenOver) {
    auto praxis = Praxis();
    auto brandt = Brandt();
    ASSERT_TRUE(praxis->Ready && brandt->Ready);
    EXPECT_EQ(praxis->Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1001^101")}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(LockState(*praxis, "1001"), QStringLiteral("0"))
        << "the holder's own lock does not bar the holder";
    EXPECT_EQ(LockState(*brandt, "1001"), QStringLiteral("1|PRAXIS,ANNA"));
    EXPECT_EQ(brandt->Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1001^102")}),
              QStringList{QStringLiteral("0^PRAXIS,ANNA")});
    EXPECT_EQ(LockState(*praxis, "1001"), QStringLiteral("0"))
        << "the refused lock left nothing behind";

    // A second workstation of the same user is not barred.
    auto praxisElsewhere = Praxis();
    EXPECT_EQ(LockState(*praxisElsewhere, "1001"), QStringLiteral("0"));

    const QStringList listed = brandt->Call(QStringLiteral("KXPL1 GETPT"));
    EXPECT_TRUE(listed.contains(QStringLiteral("1001^HALVORSEN,INGRID M^1001^PRAXIS,ANNA")));

    // The unlock utility frees the chart whoever holds it.
    EXPECT_EQ(brandt->Call(QStringLiteral("KXPL1 UNLOCK"), {QStringLiteral("1001")}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(LockState(*brandt, "1001"), QStringLiteral("0"));
}

TEST_F(ClinicalLockTest, LockEndsWithTheSessionThatHeldIt) {
    auto brandt = Brandt();
    ASSERT_TRUE(brandt->Ready);
    for (const bool crashed : {true, false}) {
        auto praxis = Praxis();
        ASSERT_TRUE(praxis->Ready);
        praxis->Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1004^101")});
        ASSERT_EQ(LockState(*brandt, "1004"), QStringLiteral("1|PRAXIS,ANNA"));
        if (crashed)
            SocketIo::Shutdown(praxis->Broker().Socket()); // no goodbye, as when a workstation dies
        praxis.reset();
        EXPECT_EQ(LockStateOnceSettled(*brandt, "1004"), QStringLiteral("0"))
            << (crashed ? "dropped" : "goodbye");
    }
}

TEST_F(ClinicalLockTest, ServerStartClearsLocksLeftByACrash) {
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo());
    {
        TClinicalClient praxis(server.Port(), QStringLiteral("PLN1DEMO"),
                               QStringLiteral("PLN1DEMO!!"));
        ASSERT_TRUE(praxis.Ready);
        praxis.Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1005^101")});
        server.Kill(); // no session ends: the lock stays in the database
    }
    ASSERT_TRUE(server.StartDemo());
    TClinicalClient brandt(server.Port(), QStringLiteral("PLN2DEMO"), QStringLiteral("PLN2DEMO!!"));
    ASSERT_TRUE(brandt.Ready);
    EXPECT_EQ(LockState(brandt, "1005"), QStringLiteral("0"));
}

} // namespace
