// The wire protocol against a real halden-server: the raw bytes the broker never sends, and
// the refusals the broker reports.

#include "coreprocedures.h"
#include "scrambler.h"
#include "servertestutil.h"
#include "thrown.h"
#include "wirecodec.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// A complete request, 32 bytes long. The bytes \x05 and \x0b are the lengths of the texts after
// them: 5 for "1.106" and 11 for "QJN IM HERE". The literal is split after \x05 because the digit
// 1 would otherwise be read as part of the escape.
const QByteArray kKeepAlive("[QJN]11302\x05"
                            "1.106\x0bQJN IM HERE54f\x04",
                            32);

// The tests of this suite share one demo server, started once with a message limit of 4096 bytes,
// low enough to exceed with a small request. Each test opens its own connections, so a test must
// not leave the server unusable for those after it.
class ProtocolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FServer = std::make_unique<THaldenServerProcess>();
        QString error;
        FStarted = FServer->StartDemo(
            {QStringLiteral("--max-message-bytes"), QStringLiteral("4096")}, &error);
        FError = error;
    }
    static void TearDownTestSuite() { FServer.reset(); }
    // Makes each test fail with the reason when the server did not start, instead of letting it go
    // on to use a connection that cannot exist.
    void SetUp() override { ASSERT_TRUE(FStarted) << FError.toStdString(); }

    // Returns a raw client that is past the handshake. The checks are EXPECT because ASSERT
    // returns without a value and so works only in void functions. After a failure the client is
    // still returned, and the test goes on to its own checks.
    static std::unique_ptr<TRawClient> Raw() {
        auto c = std::make_unique<TRawClient>();
        EXPECT_TRUE(c->Connect(FServer->Port()));
        EXPECT_TRUE(c->Handshake());
        return c;
    }

    static inline std::unique_ptr<THaldenServerProcess> FServer;
    static inline bool FStarted = false;
    static inline QString FError;
};

// Uses a bare client instead of Raw(), since the handshake is itself what is tested here.
TEST_F(ProtocolTest, TheConnectCommandIsAnsweredAccept) {
    TRawClient c;
    ASSERT_TRUE(c.Connect(FServer->Port()));
    ASSERT_TRUE(
        c.Send(Wire::BuildConnectMessage(QStringLiteral("127.0.0.1"), QStringLiteral("ws"))));
    const auto r = c.Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Security, QString());
    EXPECT_EQ(r->Application, QString());
    EXPECT_EQ(r->Data, "accept");
}

// The text ends in \x04, as a real request does, so the server has something complete to judge.
// The refusal is in the reply's application part, not in its data. The keep-alive that follows
// shows that nothing of the garbage was left over.
TEST_F(ProtocolTest, GarbageIsAnsweredU411AndTheConnectionStaysUsable) {
    auto c = Raw();
    ASSERT_TRUE(c->Send(QByteArray("GET / HTTP/1.0\r\n\r\n\x04")));
    auto r = c->Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Application, QStringLiteral("U411"));
    ASSERT_TRUE(c->Send(kKeepAlive));
    r = c->Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Data, "1\r\n");
}

TEST_F(ProtocolTest, ATruncatedRequestIsAnsweredWhenItsRestArrives) {
    auto c = Raw();
    // The first 12 bytes end after the "1" of "1.106", inside a field whose length was already
    // announced. The other 20 bytes follow only after the server has kept silent for 300 ms.
    ASSERT_TRUE(c->Send(kKeepAlive.left(12)));
    EXPECT_FALSE(c->Read(300)) << "nothing is answered before the request is whole";
    ASSERT_TRUE(c->Send(kKeepAlive.mid(12)));
    const auto r = c->Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Data, "1\r\n");
}

TEST_F(ProtocolTest, AnOversizedLengthIsAnsweredWithAServerErrorAndTheConnectionStaysUsable) {
    auto c = Raw();
    QByteArray request("[QJN]11302\x01"
                       "0\x0bQJN IM HERE50999");
    // The 9000 bytes go well beyond the limit of 4096 set for the suite. The server must get past
    // all of them up to the final \x04, or the keep-alive sent next would be read as part of this
    // request.
    request += QByteArray(9000, 'z');
    request += '\x04';
    ASSERT_TRUE(c->Send(request));
    auto r = c->Read();
    ASSERT_TRUE(r);
    // Unlike U411, this error arrives in the data, introduced by the byte \x18.
    EXPECT_TRUE(r->Data.startsWith("\x18The request is longer than the 4096 bytes"))
        << r->Data.constData();
    ASSERT_TRUE(c->Send(kKeepAlive));
    r = c->Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Data, "1\r\n");
}

TEST_F(ProtocolTest, TheBrokerReportsAnOversizedCallAsAServerError) {
    auto broker = SignedOnBroker(*FServer);
    ASSERT_TRUE(broker);
    broker->RemoteProcedure = QStringLiteral("KXWU HASKEY");
    broker->Param[0].PType = TParamType::list;
    // Ten entries of 900 characters make 9000, over the limit of 4096 although no single entry is.
    for (int i = 0; i < 10; ++i)
        broker->Param[0].Mult[QString::number(i)] = QString(900, u'v');
    if (const auto e = Thrown<EBrokerError>([&] { broker->Call(); }, "the call was answered")) {
        EXPECT_EQ(e->Code, 20002);
        EXPECT_TRUE(e->Action.startsWith(QStringLiteral("The request is longer than")))
            << e->Action.toStdString();
    }
    // The same broker is used again without connecting anew, so the refusal must have left its
    // session and context in place.
    EXPECT_EQ(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")}),
              QStringList{QStringLiteral("1")});
}

// Two kinds of bad client come before the real one: five that vanish after 10 to 14 bytes of a
// request, and ten that send random bytes without a handshake. A normal sign-on and call must then
// still work.
TEST_F(ProtocolTest, AClientThatGoesAwayMidRequestDoesNotDisturbOthers) {
    for (int i = 0; i < 5; ++i) {
        auto c = Raw();
        ASSERT_TRUE(c->Send(kKeepAlive.left(10 + i)));
    }
    // Keeps the noisy connections open while the broker signs on. The unfinished clients above are
    // different: each is destroyed at the end of its turn of the loop.
    std::vector<std::unique_ptr<TRawClient>> noisy;
    for (int i = 0; i < 10; ++i) {
        noisy.push_back(std::make_unique<TRawClient>());
        ASSERT_TRUE(noisy.back()->Connect(FServer->Port()));
        QByteArray junk(3000, '\0');
        for (char& ch : junk)
            ch = char(QRandomGenerator::global()->bounded(256));
        // The result is not checked, as the server may close the connection before all of the junk
        // is sent. The bytes differ from run to run.
        noisy.back()->Send(junk);
    }
    auto broker = SignedOnBroker(*FServer);
    ASSERT_TRUE(broker);
    EXPECT_EQ(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("ZKPROGMODE")}),
              QStringList{QStringLiteral("1")});
}

TEST_F(ProtocolTest, GoodbyeIsAnsweredAndTheServerCloses) {
    auto c = Raw();
    ASSERT_TRUE(c->Send(Wire::BuildGoodbyeMessage()));
    const auto r = c->Read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Data, "#BYE#");
    EXPECT_TRUE(c->WaitClosed());
}

TEST_F(ProtocolTest, AnUnknownProcedureIsRefusedWithAClearText) {
    auto broker = SignedOnBroker(*FServer);
    ASSERT_TRUE(broker);
    if (const auto e =
            Thrown<EBrokerError>([&] { CallLines(*broker, QStringLiteral("ZZZ NOT THERE")); },
                                 "the call was answered")) {
        // A refusal by the called procedure's side has code 0 and its text in Message(), whereas
        // the server errors in this suite come with code 20002 and their text in Action.
        EXPECT_EQ(e->Code, 0);
        EXPECT_EQ(e->Action, QStringLiteral("Error Returned"));
        EXPECT_EQ(e->Message(),
                  TSessionCore::UnknownProcedureText(QStringLiteral("ZZZ NOT THERE")));
    }
    // The session goes on.
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN IM HERE")), QStringList{QStringLiteral("1")});
}

// Signs on without a context, so the expected text is built with an empty context name. The same
// call is answered once the context exists, which shows that the context alone made the
// difference.
TEST_F(ProtocolTest, AProcedureOutsideTheSessionsContextIsRefused) {
    auto broker =
        SignedOnBroker(*FServer, QStringLiteral("PLN1DEMO;PLN1DEMO!!"), /*context*/ false);
    ASSERT_TRUE(broker);
    if (const auto e = Thrown<EBrokerError>(
            [&] {
                CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")});
            },
            "the call was answered")) {
        EXPECT_EQ(e->Code, 0);
        EXPECT_EQ(e->Message(),
                  TSessionCore::NotInContextText(QStringLiteral("KXWU HASKEY"), QString()));
    }
    ASSERT_TRUE(broker->CreateContext(AnticoagulationContext));
    EXPECT_EQ(broker->CurrentContext(), AnticoagulationContext);
    EXPECT_EQ(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")}),
              QStringList{QStringLiteral("1")});
}

// The broker starts with a working context. A failed CreateContext does not fall back to it: the
// current context is empty afterwards, and a call that it allowed is refused.
TEST_F(ProtocolTest, AnUnknownOptionIsRefusedAndLeavesNoContext) {
    auto broker = SignedOnBroker(*FServer);
    ASSERT_TRUE(broker);
    EXPECT_FALSE(broker->CreateContext(QStringLiteral("ZZ NO SUCH OPTION")));
    EXPECT_EQ(broker->CurrentContext(), QString());
    EXPECT_TRUE(broker->RPCBError.contains(QStringLiteral("does not have access to option")))
        << broker->RPCBError.toStdString();
    EXPECT_THROW(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")}),
                 EBrokerError);
}

TEST_F(ProtocolTest, AUserWithoutTheOptionCannotCreateTheContext) {
    auto broker = SignedOnBroker(*FServer, QStringLiteral("PLN5DEMO;PLN5DEMO!!"), false);
    ASSERT_TRUE(broker);
    EXPECT_FALSE(broker->CreateContext(AnticoagulationContext));
    EXPECT_TRUE(broker->RPCBError.contains(
        CoreText::NoAccessToOption(QStringLiteral("VANCE,TOM"), AnticoagulationContext)))
        << broker->RPCBError.toStdString();
    EXPECT_THROW(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")}),
                 EBrokerError);
}

// Calls the procedure directly instead of using CreateContext, to see the raw answer. The name has
// to be scrambled, even the empty one. Clearing also answers 1, so only the refused call at the
// end proves that the context is gone.
TEST_F(ProtocolTest, ContextCreationAnswersOneAndTheEmptyNameClearsTheContext) {
    auto broker = SignedOnBroker(*FServer);
    ASSERT_TRUE(broker);
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN CREATE CONTEXT"),
                        {ScrambleText(AnticoagulationContext)}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN CREATE CONTEXT"), {ScrambleText(QString())}),
              QStringList{QStringLiteral("1")});
    EXPECT_THROW(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")}),
                 EBrokerError);
}

TEST(ProtocolLimitsTest, AnIdleConnectionIsClosedAfterTheTimeOut) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start({QStringLiteral("--idle-timeout"), QStringLiteral("1")}, &error))
        << error.toStdString();
    TRawClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    ASSERT_TRUE(c.Handshake());
    const auto start = SocketIo::Clock::now();
    EXPECT_TRUE(c.WaitClosed(15000));
    // The limit is 1 second, but the clock here starts after the handshake, when the server may
    // already be counting. Hence 900 ms as the lower bound.
    EXPECT_GE(SocketIo::Clock::now() - start, std::chrono::milliseconds(900));
}

// The time-out comes from the user's record, so it is changed in the running server's database
// before that user signs on. DTime then shows that the sign-on picked up the new value.
TEST(ProtocolLimitsTest, ASignedOnSessionIdlesOutAfterTheUsersTimeOut) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({}, &error)) << error.toStdString();
    {
        RegisterCoreOnce();
        // The block closes the test's own store before the server is used again, so the two don't
        // work on the database at the same time.
        auto store = TStore::Open(server.DbPath());
        store->Exec("UPDATE users SET timeout_seconds = 1 WHERE duz = 102");
    }
    auto broker = SignedOnBroker(server, QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    ASSERT_TRUE(broker);
    EXPECT_EQ(broker->User.DTime, QStringLiteral("1"));
    char chunk[256];
    const auto start = SocketIo::Clock::now();
    // Reads the broker's socket directly, so that the broker sends nothing that would count as
    // activity. A result of 0 means that the other side closed the connection; the deadline is 15
    // seconds.
    EXPECT_EQ(
        SocketIo::Receive(broker->Socket(), chunk, sizeof chunk, start + std::chrono::seconds(15)),
        0)
        << "the server closes the idle session";
    EXPECT_GE(SocketIo::Clock::now() - start, std::chrono::milliseconds(500));
}

// With a limit of one session, the second broker is refused while connecting, before any sign-on,
// and the message names the limit. Once the first has disconnected, the same broker object must be
// able to connect.
TEST(ProtocolLimitsTest, ConnectionsBeyondTheLimitAreRefusedWithAServerError) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({QStringLiteral("--max-sessions"), QStringLiteral("1")}, &error))
        << error.toStdString();
    auto first = SignedOnBroker(server);
    ASSERT_TRUE(first);
    TRPCBroker second;
    server.Prepare(second);
    if (const auto e = Thrown<EBrokerError>([&] { second.SetConnected(true); },
                                            "a second session was served")) {
        EXPECT_EQ(e->Code, 20002);
        EXPECT_TRUE(e->Action.contains(QStringLiteral("most sessions it allows (1)")))
            << e->Action.toStdString();
    }
    first->SetConnected(false);
    // The first session's thread ends on its own time; the slot is free once it has.
    bool connected = false;
    // Tries up to 200 times and stops at the first success. Only EBrokerError counts as "still
    // full"; any other exception ends the test as a failure.
    for (int attempt = 0; attempt < 200 && !connected; ++attempt) {
        try {
            second.SetConnected(true);
            connected = second.Connected();
        } catch (const EBrokerError&) {
        }
    }
    EXPECT_TRUE(connected);
}

} // namespace
