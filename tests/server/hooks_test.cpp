// The session-end hooks run however a session ends: goodbye, a dropped connection, the idle
// time-out, the server stopping. An in-process server, so the test can register a hook.

#include "demo.h"
#include "servertestutil.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// What the hook has recorded. Server code writes it while the test waits, so Sessions is touched
// only under Mutex.
struct TEnded {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::pair<int, qint64>> Sessions; // session id, user
};

// Built at the first call and kept until the process ends, so it outlasts each test's server. The
// list is never cleared; tests count from FBefore instead.
TEnded& Ended() {
    static TEnded ended;
    return ended;
}

// Every test's SetUp comes through here, but the hook must go in once: a second copy could record
// each session twice and break the exact counts.
void RegisterHookOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSessionEndHook([](TStore& store, const TSessionState& session) {
            // The hook gets a usable store.
            store.QueryOne("SELECT count(*) FROM users");
            std::lock_guard lock(Ended().Mutex);
            Ended().Sessions.emplace_back(session.SessionId, session.Duz);
            Ended().Changed.notify_all();
        });
    });
}

// Gives each test its own server and database, run on a thread of the test process so that the
// hook and the test share Ended().
class SessionEndHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreOnce();
        RegisterHookOnce();
        TServerOptions o;
        o.DbPath = FDir.path() + QStringLiteral("/hooks.db");
        o.Port = 0;
        // Short enough for the idle test to see the time-out; it holds for the other tests too.
        o.IdleTimeoutSeconds = 1;
        {
            // The block closes this store before the server opens the same database.
            auto store = TStore::Open(o.DbPath);
            SeedDemoUsers(*store);
        }
        FServer = std::make_unique<TServer>(o);
        QString error;
        // Listen() comes before the thread starts, so the port chosen for 0 is known when SetUp
        // returns and clients can already connect.
        ASSERT_TRUE(FServer->Listen(&error)) << error.toStdString();
        FThread = std::thread([this] { FServer->Run(); });
        std::lock_guard lock(Ended().Mutex);
        // Sessions of earlier tests are still in the list; this test's own begin at this index.
        FBefore = Ended().Sessions.size();
    }
    void TearDown() override {
        // Both checks matter: SetUp may have failed before the server or the thread existed, and
        // one test has already joined the thread itself.
        if (FServer) FServer->Stop();
        if (FThread.joinable()) FThread.join();
    }
    // Waits until `count` more sessions have ended; returns them.
    std::vector<std::pair<int, qint64>> WaitEnded(size_t count) {
        // Gives up after 15 seconds and returns what has come by then, so callers must check the
        // size. The copy is made while the lock is still held.
        std::unique_lock lock(Ended().Mutex);
        Ended().Changed.wait_for(lock, std::chrono::seconds(15),
                                 [&] { return Ended().Sessions.size() >= FBefore + count; });
        return {Ended().Sessions.begin() + qsizetype(FBefore), Ended().Sessions.end()};
    }
    // Signs on as the demo user whose id is 101, the one AfterGoodbye looks for.
    std::unique_ptr<TRPCBroker> Broker() {
        auto broker = std::make_unique<TRPCBroker>();
        broker->SetServer(QStringLiteral("127.0.0.1"));
        broker->SetListenerPort(FServer->Port());
        broker->AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
        broker->SetConnected(true);
        return broker;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServer> FServer;
    std::thread FThread;
    size_t FBefore = 0;
};

TEST_F(SessionEndHookTest, AfterGoodbye) {
    auto broker = Broker();
    ASSERT_TRUE(broker->Connected());
    broker->SetConnected(false);
    const auto ended = WaitEnded(1);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].second, 101) << "the hook sees who was signed on";
}

// The client closes its socket without a goodbye and never signed on; the hook still runs for its
// session.
TEST_F(SessionEndHookTest, AfterADroppedConnection) {
    TRawClient raw;
    ASSERT_TRUE(raw.Connect(FServer->Port()));
    ASSERT_TRUE(raw.Handshake());
    raw.Close();
    EXPECT_EQ(WaitEnded(1).size(), 1u);
}

TEST_F(SessionEndHookTest, AfterTheIdleTimeOut) {
    TRawClient raw;
    ASSERT_TRUE(raw.Connect(FServer->Port()));
    ASSERT_TRUE(raw.Handshake());
    // The client stays silent after the handshake, so it is the server that closes the connection.
    EXPECT_TRUE(raw.WaitClosed(15000));
    EXPECT_EQ(WaitEnded(1).size(), 1u);
}

// Two sessions are open at the stop, one signed on and one not, and both must reach the hook.
TEST_F(SessionEndHookTest, WhenTheServerStops) {
    auto broker = Broker();
    TRawClient raw;
    ASSERT_TRUE(raw.Connect(FServer->Port()));
    ASSERT_TRUE(raw.Handshake());
    EXPECT_EQ(FServer->SessionCount(), 2);
    FServer->Stop();
    // Run() has returned once the join is over, so the checks below see a server that has
    // finished.
    FThread.join();
    EXPECT_EQ(WaitEnded(2).size(), 2u);
    EXPECT_EQ(FServer->SessionCount(), 0);
}

} // namespace
