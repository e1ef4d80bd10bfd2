// Each fault switch as the client library sees it.

#include "qjnwinsock.h"
#include "servertestutil.h"
#include "thrown.h"

#include <gtest/gtest.h>

namespace {

// Starts a demo server with the fault switches in `args`. ADD_FAILURE records the reason and lets
// the function return null, which the ASSERT macros can't do in a function with a return value. A
// test must therefore check the pointer before it uses the server.
std::unique_ptr<THaldenServerProcess> Start(const QStringList& args) {
    auto server = std::make_unique<THaldenServerProcess>();
    QString error;
    if (!server->StartDemo(args, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return server;
}

// The probe call of these tests: one procedure with one parameter, whose normal answer is the
// single line "1".
QStringList HasKey(TRPCBroker& b) {
    return CallLines(b, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")});
}

TEST(FaultTest, DelayedAnswersStillArrive) {
    auto server = Start({QStringLiteral("--fault-delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(server);
    auto broker = SignedOnBroker(*server);
    ASSERT_TRUE(broker);
    // The clock starts after the sign-on, so the time covers the one HASKEY call alone.
    const auto start = SocketIo::Clock::now();
    EXPECT_EQ(HasKey(*broker), QStringList{QStringLiteral("1")});
    // Ten milliseconds of slack below the 300 ms of the switch keep clock rounding from failing
    // the test.
    EXPECT_GE(SocketIo::Clock::now() - start, std::chrono::milliseconds(290));
}

// Counts the answers up to the drop twice: through a broker, whose sign-on uses up part of the 20
// calls, and on a bare connection, where the count is exact.
TEST(FaultTest, TheConnectionIsDroppedAfterNCalls) {
    auto server = Start({QStringLiteral("--fault-drop-after"), QStringLiteral("20")});
    ASSERT_TRUE(server);
    auto broker = SignedOnBroker(*server);
    ASSERT_TRUE(broker);
    // Captured by reference, so the count survives the exception. A call that throws skips the
    // increment, and `answered` holds the completed calls only.
    int answered = 0;
    if (const auto e = Thrown<EBrokerError>(
            [&] {
                // The bound of 50 ends the loop even when the server never drops the connection.
                for (; answered < 50; ++answered)
                    ASSERT_EQ(HasKey(*broker), QStringList{QStringLiteral("1")});
            },
            "never dropped")) {
        EXPECT_EQ(e->Action, QStringLiteral("connection lost"));
    }
    EXPECT_GT(answered, 0);
    // Strictly below 20 because the sign-on calls count too: had they been 3, say, 17 HASKEY calls
    // would be answered.
    EXPECT_LT(answered, 20);
    EXPECT_FALSE(broker->Connected());

    // Exactly N on a bare connection.
    TQJNWinsock wire;
    // This connection never signs on, so the loop below has all 20 calls to itself. The broker's
    // connection has used up its own 20 by now, so this part also shows that the count belongs to
    // a connection and not to the server.
    const auto socket = wire.NetworkConnect(false, QStringLiteral("127.0.0.1"), 30, server->Port());
    TParams none;
    QString app, sec;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(wire.tCall(socket, QStringLiteral("QJN IM HERE"), QStringLiteral("0"), none, 30,
                             &app, &sec),
                  QStringLiteral("1\r\n"));
    // Calls 1 to 20 were answered above; this is call 21.
    if (const auto e = Thrown<EBrokerError>(
            [&] {
                wire.tCall(socket, QStringLiteral("QJN IM HERE"), QStringLiteral("0"), none, 30,
                           &app, &sec);
            },
            "call 21 was answered")) {
        EXPECT_EQ(e->Action, QStringLiteral("connection lost"));
    }
    // The server has already ended this connection, so only the local handle is left to close.
    SocketIo::Close(socket);
}

// The client sends a call up to four times. With three U411 answers the fourth send gets the real
// one, so the caller notices nothing; the next test takes one more and uses up the sends.
TEST(FaultTest, ThreeU411AnswersAreRetriedAndTheCallStillAnswers) {
    auto server = Start({QStringLiteral("--fault-u411"), QStringLiteral("3")});
    ASSERT_TRUE(server);
    auto broker = SignedOnBroker(*server);
    ASSERT_TRUE(broker) << "the first sign-on call was answered on its fourth send";
    EXPECT_EQ(HasKey(*broker), QStringList{QStringLiteral("1")});
}

TEST(FaultTest, FourU411AnswersFailWith20008) {
    auto server = Start({QStringLiteral("--fault-u411"), QStringLiteral("4")});
    ASSERT_TRUE(server);
    TQJNWinsock wire;
    // A bare connection shows the error of the call itself, before the broker's sign-on turns it
    // into another code.
    const auto socket = wire.NetworkConnect(false, QStringLiteral("127.0.0.1"), 30, server->Port());
    TParams none;
    QString app, sec;
    if (const auto e = Thrown<EBrokerError>(
            [&] {
                // One tCall uses up all four faults, one for each send, and then gives up.
                wire.tCall(socket, QStringLiteral("QJN IM HERE"), QStringLiteral("0"), none, 30,
                           &app, &sec);
            },
            "answered")) {
        EXPECT_EQ(e->Code, 20008);
        EXPECT_EQ(e->Action, QStringLiteral("Repeated Incomplete Reads on the server"));
    }
    // The fifth call of the session is answered.
    EXPECT_EQ(wire.tCall(socket, QStringLiteral("QJN IM HERE"), QStringLiteral("0"), none, 30, &app,
                         &sec),
              QStringLiteral("1\r\n"));
    // Unlike after a drop, the connection still works here, so it is ended the regular way.
    wire.NetworkDisconnect(socket);
    // Through the broker the sign-on itself fails.
    TRPCBroker broker;
    // A new connection meets four U411 answers of its own, although the first one has used up its
    // four. The broker reports the failed sign-on as 20004, not as the 20008 of the call.
    server->Prepare(broker);
    if (const auto e = Thrown<EBrokerError>([&] { broker.SetConnected(true); }, "signed on")) {
        EXPECT_EQ(e->Code, 20004);
    }
}

// Only the named procedure hangs, so the sign-on before it works as usual.
TEST(FaultTest, AHungProcedureTimesOutTheCallAndOtherSessionsGoOn) {
    auto server = Start({QStringLiteral("--fault-hang"), QStringLiteral("KXWU HASKEY")});
    ASSERT_TRUE(server);
    auto broker = SignedOnBroker(*server);
    ASSERT_TRUE(broker);
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("PROVIDER");
    QString app, sec;
    const auto start = SocketIo::Clock::now();
    if (const auto e = Thrown<EBrokerError>(
            [&] {
                // Calls the connection directly, not through HasKey, to pass a time limit of 2
                // seconds.
                broker->Connection().tCall(broker->Socket(), QStringLiteral("KXWU HASKEY"),
                                           QStringLiteral("0"), params, 2, &app, &sec);
            },
            "answered")) {
        EXPECT_EQ(e->Code, 10060);
    }
    // Shows that the call really waited for its limit and did not fail early; 100 ms of the 2
    // seconds are slack.
    EXPECT_GE(SocketIo::Clock::now() - start, std::chrono::milliseconds(1900));
    // The first session's procedure is still hanging while a second user signs on and calls, so a
    // server that served its sessions one after another would fail here.
    auto other = SignedOnBroker(*server, QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    ASSERT_TRUE(other);
    EXPECT_EQ(CallLines(*other, QStringLiteral("QJN IM HERE")), QStringList{QStringLiteral("1")});
}

TEST(FaultTest, AnErrorSwitchAnswersWithAServerError) {
    auto server = Start({QStringLiteral("--fault-error"), QStringLiteral("KXWU HASKEY")});
    ASSERT_TRUE(server);
    auto broker = SignedOnBroker(*server);
    ASSERT_TRUE(broker);
    if (const auto e = Thrown<EBrokerError>([&] { HasKey(*broker); }, "answered")) {
        EXPECT_EQ(e->Code, 20002);
        EXPECT_EQ(e->Action,
                  QStringLiteral("Fault switch: \"KXWU HASKEY\" answers with a server error."));
    }
    // A server error belongs to the call: the same session stays connected and answers the next
    // one.
    EXPECT_TRUE(broker->Connected());
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN IM HERE")), QStringList{QStringLiteral("1")});
}

TEST(FaultTest, AnAnswerSwitchReplacesTheAnswerAndSplitsItsLines) {
    // The switch may be repeated, once for each procedure. In the C++ literals "\\n" is a
    // backslash and an "n", not a line break, so the first answer has three lines with an empty
    // one in the middle.
    auto server =
        Start({QStringLiteral("--fault-answer"), QStringLiteral("KXWU HASKEY=first^a\\n\\nthird=x"),
               QStringLiteral("--fault-answer"), QStringLiteral("QJN IM HERE=")});
    ASSERT_TRUE(server);
    auto broker = SignedOnBroker(*server);
    ASSERT_TRUE(broker);
    // Split at the two characters "\n" only; the first "=" ends the procedure's name.
    EXPECT_EQ(HasKey(*broker),
              (QStringList{QStringLiteral("first^a"), QString(), QStringLiteral("third=x")}));
    // Nothing follows the "=" in this switch, and an empty answer gives an empty list, not a list
    // with one empty line.
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN IM HERE")), QStringList{});
    // Other procedures still run.
    EXPECT_FALSE(CallLines(*broker, QStringLiteral("KXPL PROVIDER")).isEmpty());
    EXPECT_TRUE(broker->Connected());
}

} // namespace
