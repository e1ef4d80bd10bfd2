// The server under hostile clients, on loopback: silent connections that would fill every
// session slot, connections that never sign on, many connections from one address, and code
// guessing over many connections. Each probe is bounded in count and time.

#include "coreprocedures.h"
#include "journalcalls.h"
#include "scrambler.h"
#include "servertestutil.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using Clock = SocketIo::Clock;
using namespace std::chrono_literals;

// Sockets that connect and say nothing.
struct TSilentSockets {
    std::vector<SocketIo::Handle> Handles;
    ~TSilentSockets() {
        for (SocketIo::Handle h : Handles)
            SocketIo::Close(h);
    }
    void Open(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const SocketIo::Handle h =
                SocketIo::ConnectByName(QStringLiteral("127.0.0.1"), port, 5s, nullptr);
            if (h != SocketIo::InvalidHandle) Handles.push_back(h);
        }
    }
    // The ones the server has not closed (a closed one reads as the end at once).
    int StillOpen() const {
        int open = 0;
        for (SocketIo::Handle h : Handles)
            if (!SocketIo::WaitReadable(h, Clock::now())) ++open;
        return open;
    }
};

TEST(HostileLoadTest, TwoHundredSilentSocketsDoNotKeepARealClientOut) {
    THaldenServerProcess server;
    QString error;
    // The silent sockets would be closed at their time limit after 60 s; the real client must
    // get in long before that.
    ASSERT_TRUE(server.StartDemo({QStringLiteral("--connect-timeout"), QStringLiteral("60"),
                                  QStringLiteral("--max-unauthenticated-per-address"),
                                  QStringLiteral("16")},
                                 &error))
        << error.toStdString();
    TSilentSockets silent;
    silent.Open(server.Port(), 200);
    ASSERT_EQ(silent.Handles.size(), 200u);

    const auto start = Clock::now();
    auto broker = SignedOnBroker(server, QStringLiteral("PLN1DEMO;PLN1DEMO!!"), true, &error);
    const auto took = Clock::now() - start;
    ASSERT_TRUE(broker) << error.toStdString();
    EXPECT_LT(took, 1s) << "signing on took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN IM HERE")), QStringList{QStringLiteral("1")});
    // The server kept at most its per-address share of them; it closed the others.
    EXPECT_LE(silent.StillOpen(), 16);
}

TEST(HostileLoadTest, ConnectionsThatDoNotConnectOrSignOnInTimeAreClosed) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({QStringLiteral("--connect-timeout"), QStringLiteral("1"),
                                  QStringLiteral("--signon-timeout"), QStringLiteral("2")},
                                 &error))
        << error.toStdString();
    auto signedOn = SignedOnBroker(server);
    ASSERT_TRUE(signedOn);
    const auto start = Clock::now();
    TRawClient silent, unsigned_;
    ASSERT_TRUE(silent.Connect(server.Port()));
    ASSERT_TRUE(unsigned_.Connect(server.Port()));
    ASSERT_TRUE(unsigned_.Handshake());

    EXPECT_TRUE(silent.WaitClosed(15000)) << "the connect command never came";
    EXPECT_GE(Clock::now() - start, 900ms);
    EXPECT_TRUE(unsigned_.WaitClosed(15000)) << "the sign-on never came";
    EXPECT_GE(Clock::now() - start, 1900ms);
    // The signed-on session is past both limits and goes on.
    EXPECT_EQ(CallLines(*signedOn, QStringLiteral("QJN IM HERE")),
              QStringList{QStringLiteral("1")});
}

TEST(HostileLoadTest, OneAddressHasItsShareOfConnectionsNotSignedOn) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo(
        {QStringLiteral("--max-unauthenticated-per-address"), QStringLiteral("2")}, &error))
        << error.toStdString();
    TRawClient first, second, third;
    ASSERT_TRUE(first.Connect(server.Port()) && first.Handshake());
    ASSERT_TRUE(second.Connect(server.Port()) && second.Handshake());
    // A third one signing on is refused at its connect command, and closed.
    ASSERT_TRUE(third.Connect(server.Port()));
    ASSERT_TRUE(third.Send(
        Wire::BuildConnectMessage(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))));
    const auto refused = third.Read();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Data.startsWith("\x18"));
    EXPECT_TRUE(refused->Data.contains("signing on") && refused->Data.contains("(2)"))
        << refused->Data.constData();
    EXPECT_TRUE(third.WaitClosed());

    // A silent newcomer from the address pushes out the one silent before it.
    TSilentSockets older, newer;
    older.Open(server.Port(), 1);
    newer.Open(server.Port(), 1);
    ASSERT_EQ(older.Handles.size() + newer.Handles.size(), 2u);
    EXPECT_TRUE(SocketIo::WaitReadable(older.Handles[0], Clock::now() + 10s));
    EXPECT_EQ(older.StillOpen(), 0);
    EXPECT_EQ(newer.StillOpen(), 1);

    // Once one of the two is gone, a real client signs on.
    first.Close();
    std::unique_ptr<TRPCBroker> broker;
    for (int attempt = 0; attempt < 200 && !broker; ++attempt)
        broker = SignedOnBroker(server);
    EXPECT_TRUE(broker);
}

TEST(HostileLoadTest, SilentConnectionsInAllStayWithinTheSessionLimit) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({QStringLiteral("--max-sessions"), QStringLiteral("3")}, &error))
        << error.toStdString();
    TSilentSockets older, newer;
    older.Open(server.Port(), 1);
    newer.Open(server.Port(), 3);
    ASSERT_EQ(older.Handles.size() + newer.Handles.size(), 4u);
    EXPECT_TRUE(SocketIo::WaitReadable(older.Handles[0], Clock::now() + 10s));
    EXPECT_EQ(older.StillOpen(), 0) << "the oldest silent one made room";
    EXPECT_EQ(newer.StillOpen(), 3);
    // None of them holds a session: three real clients still sign on.
    std::vector<std::unique_ptr<TRPCBroker>> brokers;
    for (int i = 0; i < 3; ++i)
        brokers.push_back(SignedOnBroker(server));
    for (const auto& b : brokers)
        EXPECT_TRUE(b);
}

// One connection, one "ZKS AV CODE" with the codes: the answer lines, when they came, and
// whether the server then closed the connection (waited for when `closing` says it should be).
struct TAttempt {
    QStringList Lines;
    Clock::time_point Answered;
    bool Closed = false;
};

TAttempt TryCodes(int port, const QString& accessVerify, bool closing = true) {
    TRawClient c;
    TAttempt a;
    if (!c.Connect(port) || !c.Handshake()) return a;
    c.Send(CallMessage(QStringLiteral("ZKS AV CODE"), {ScrambleText(accessVerify)}));
    if (const auto r = c.Read(30000)) a.Lines = SplitResultLines(QString::fromLatin1(r->Data));
    a.Answered = Clock::now();
    a.Closed = c.WaitClosed(closing ? 10000 : 50);
    return a;
}

class SignOnThrottleServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(
            FServer.StartDemo({QStringLiteral("--journal"), FServer.JournalPath(),
                               QStringLiteral("--signon-delay-ms"), QStringLiteral("300"),
                               QStringLiteral("--signon-lockout-failures"), QStringLiteral("3"),
                               QStringLiteral("--signon-address-failures"), QStringLiteral("50")},
                              &error))
            << error.toStdString();
    }
    THaldenServerProcess FServer;
};

const QStringList kInvalid{QStringLiteral("0"),      QStringLiteral("0"), QStringLiteral("0"),
                           CoreText::InvalidCodes(), QStringLiteral("0"), QStringLiteral("0")};
const QStringList kLocked{QStringLiteral("0"),   QStringLiteral("1"), QStringLiteral("0"),
                          CoreText::LockedOut(), QStringLiteral("0"), QStringLiteral("0")};

TEST_F(SignOnThrottleServerTest, ReconnectingDoesNotResetTheCountAndUnknownCodesAnswerTheSame) {
    for (const char* access : {"PLN2DEMO", "NOSUCH99"}) {
        const QString codes = QString::fromLatin1(access) + QStringLiteral(";WRONG2!!");
        Clock::time_point last;
        for (int i = 0; i < 3; ++i) {
            const TAttempt a = TryCodes(FServer.Port(), codes, false);
            EXPECT_EQ(a.Lines, kInvalid) << access << " attempt " << i;
            EXPECT_FALSE(a.Closed) << "an invalid attempt leaves the connection open";
            // Each failure makes the next attempt wait longer: 300 ms, then 600 ms.
            if (i > 0) {
                EXPECT_GE(a.Answered - last, std::chrono::milliseconds(300 << (i - 1)) - 20ms)
                    << access << " attempt " << i;
            }
            last = a.Answered;
        }
        const TAttempt locked = TryCodes(FServer.Port(), codes);
        EXPECT_EQ(locked.Lines, kLocked) << access;
        EXPECT_TRUE(locked.Closed) << "the refusal ends the connection";
    }
    // Locked out even with the right codes; another user still signs on.
    EXPECT_EQ(TryCodes(FServer.Port(), QStringLiteral("PLN2DEMO;PLN2DEMO!!")).Lines, kLocked);
    EXPECT_TRUE(SignedOnBroker(FServer, QStringLiteral("PLN1DEMO;PLN1DEMO!!")));

    // The journal says why each sign-on was refused, without the codes.
    QStringList notes;
    for (const TJournalCall& c : ReadJournal(FServer.JournalPath()))
        if (c.Procedure == u"ZKS AV CODE" && !c.Note.isEmpty()) notes << c.Note;
    EXPECT_EQ(notes.count(QStringLiteral(
                  "sign-on refused from 127.0.0.1: not a valid access/verify code pair")),
              6);
    EXPECT_EQ(notes.count(
                  QStringLiteral("sign-on refused from 127.0.0.1: the access code is locked out")),
              3);
    QFile journal(FServer.JournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray text = journal.readAll();
    for (const char* secret : {"WRONG2", "NOSUCH99", "PLN2DEMO"})
        EXPECT_FALSE(text.contains(secret)) << secret;
    EXPECT_TRUE(FServer.StandardError().contains(QStringLiteral("locked out for 900 s")))
        << FServer.StandardError().toStdString();
}

TEST_F(SignOnThrottleServerTest, ParallelConnectionsGetNoMoreGuessesThanOne) {
    constexpr int kConnections = 8;
    std::atomic<int> invalid{0}, locked{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kConnections; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            const TAttempt a =
                TryCodes(FServer.Port(), QStringLiteral("PLN3DEMO;GUESS%1!!").arg(i), false);
            if (a.Lines == kInvalid) ++invalid;
            if (a.Lines == kLocked) ++locked;
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(invalid.load(), 3) << "only the lock-out's worth of guesses were checked";
    EXPECT_EQ(locked.load(), kConnections - 3);
}

TEST(SignOnAttemptLimitTest, TheAttemptAfterTheLimitIsRefusedAndTheConnectionClosed) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(
        server.StartDemo({QStringLiteral("--max-signon-attempts"), QStringLiteral("2")}, &error))
        << error.toStdString();
    TRawClient c;
    ASSERT_TRUE(c.Connect(server.Port()) && c.Handshake());
    const QByteArray wrong =
        CallMessage(QStringLiteral("ZKS AV CODE"), {ScrambleText(QStringLiteral("X;Y"))});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(c.Send(wrong));
        ASSERT_TRUE(c.Read());
    }
    ASSERT_TRUE(c.Send(wrong));
    const auto refused = c.Read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(SplitResultLines(QString::fromLatin1(refused->Data)).value(3),
              CoreText::TooManyAttempts());
    EXPECT_TRUE(c.WaitClosed());
}

} // namespace
