// The broker component against a scripted peer: connecting, calls and their failure modes,
// the keep-alive, and application contexts on the shared socket.

#include "brokerconnections.h"
#include "brokerfixture.h"
#include "scriptedwaitui.h"
#include "wirecodec.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

// Runs a broker against a scripted peer from sign-on to goodbye and compares the requests the peer
// recorded with the state the broker is left in. A call connects first when there is no
// connection; its failure reaches the caller as an exception, through the failure handler, or
// under semQuiet in RPCBError alone. Context changes go through a temporary broker on the same
// socket, so several tests check that the socket, the registration and a pending drain are left in
// order. The keep-alive hangs on a timer and needs a running event loop, which the waits in these
// tests provide.
TEST_F(BrokerTest, ConnectSignsOnAndLeavesNoContext) {
    FBroker.SetConnected(true);
    ASSERT_TRUE(FBroker.Connected());
    EXPECT_EQ(
        Names(),
        (QStringList{QStringLiteral("TCPConnect"), QStringLiteral("ZKS SIGNON SETUP"),
                     QStringLiteral("ZKS AV CODE"), QStringLiteral("ZKS DIVISION GET"),
                     QStringLiteral("ZKS GET USER INFO"), QStringLiteral("QJN GET BROKER INFO"),
                     QStringLiteral("QJN CREATE CONTEXT")}));
    EXPECT_EQ(Unscrambled(QStringLiteral("ZKS AV CODE")), QStringLiteral("ACC1;VER1!"));
    EXPECT_EQ(Unscrambled(QStringLiteral("QJN CREATE CONTEXT")), QString());
    EXPECT_TRUE(FBroker.CurrentContext().isEmpty());
    EXPECT_TRUE(FBroker.PulseActive());
    EXPECT_NE(FBroker.Socket(), 0);
    EXPECT_EQ(FBroker.IPprotocol, 4);
    for (const TPeerRequest& r : FPeer.Requests())
        EXPECT_EQ(r.Connection, 1) << r.Name().toStdString();
}

TEST_F(BrokerTest, ConnectedTwiceSignsOnOnce) {
    // The first of the two does the work; the second finds the broker connected and must leave the
    // connection alone.
    FBroker.SetConnected(true);
    FBroker.SetConnected(true);
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS SIGNON SETUP")), 1);
    EXPECT_EQ(FPeer.Connections(), 1);
}

// The caller's prepared call survives the connect that the call itself starts.
TEST_F(BrokerTest, FirstCallConnectsAndSendsItsParameters) {
    // Clearing is on by default; the empty parameter list expected after the call depends on it.
    ASSERT_TRUE(FBroker.ClearParameters());
    FBroker.RemoteProcedure = QStringLiteral("KXPL ECHO");
    FBroker.Param[0].PType = TParamType::literal;
    FBroker.Param[0].Value = QStringLiteral("value");
    EXPECT_EQ(FBroker.strCall(), QStringLiteral("KXPL ECHO"));
    const auto sent = FPeer.RequestsNamed(QStringLiteral("KXPL ECHO"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Literal(0), QStringLiteral("value"));
    EXPECT_EQ(FBroker.Param.Count(), 0);
}

TEST_F(BrokerTest, TimeLimitHasAFloor) {
    // Values below 30 are raised to 30, others are kept: 29 becomes 30 and 31 stays 31. Zero is
    // raised too, so it does not mean no limit.
    const std::pair<int, int> cases[] = {{10, 30}, {45, 45}, {29, 30}, {31, 31}, {0, 30}};
    for (const auto& [set, stored] : cases) {
        FBroker.SetRPCTimeLimit(set);
        EXPECT_EQ(FBroker.RPCTimeLimit(), stored) << set;
    }
}

TEST_F(BrokerTest, ChangingServerWhileConnectedSaysGoodbye) {
    FBroker.SetConnected(true);
    // The new name takes effect on the connection at once: the broker says goodbye to the old
    // server here and does not wait for the next call.
    FBroker.SetServer(QStringLiteral("localhost"));
    EXPECT_FALSE(FBroker.Connected());
    EXPECT_EQ(FBroker.Socket(), 0);
    EXPECT_EQ(FBroker.Server(), QStringLiteral("localhost"));
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("#BYE#")), 1);
    EXPECT_EQ(Names().last(), QStringLiteral("#BYE#"));
}

TEST_F(BrokerTest, ClearParametersDecidesWhetherParametersAreSentAgain) {
    for (const bool clear : {true, false}) {
        FBroker.SetClearParameters(clear);
        FBroker.RemoteProcedure = QStringLiteral("KXPL ECHO");
        FBroker.Param[0].PType = TParamType::literal;
        FBroker.Param[0].Value = QStringLiteral("p");
        FBroker.strCall();
        EXPECT_EQ(FBroker.Param.Count(), clear ? 0 : 1);
        // Nothing is set between the two calls, so this one goes out with whatever the first left
        // behind: the same procedure name, and the parameter only if clearing is off.
        FBroker.strCall();
        EXPECT_EQ(FPeer.RequestsNamed(QStringLiteral("KXPL ECHO")).back().Literal(0),
                  clear ? QString() : QStringLiteral("p"));
    }
}

TEST_F(BrokerTest, ResultsAreSplitIntoLines) {
    FPeer.On(QStringLiteral("KXPL LINES"),
             TPeerReply::Data(QStringLiteral("a^1\r\nb^2\rc\n\r\nd\r\n")));
    FBroker.RemoteProcedure = QStringLiteral("KXPL LINES");
    FBroker.Call();
    // The LF and the CR LF after c are two breaks, which gives the empty line before d. The break
    // at the very end adds no line, so there are five.
    const QStringList lines{QStringLiteral("a^1"), QStringLiteral("b^2"), QStringLiteral("c"),
                            QString(), QStringLiteral("d")};
    EXPECT_EQ(FBroker.Results, lines);
    // With clearing off, the second call appends its five lines to the first five.
    FBroker.SetClearResults(false);
    FBroker.RemoteProcedure = QStringLiteral("KXPL LINES");
    FBroker.Call();
    EXPECT_EQ(FBroker.Results, lines + lines);
    QStringList target{QStringLiteral("old")};
    FBroker.RemoteProcedure = QStringLiteral("KXPL LINES");
    // The target is replaced, not extended, even though clearing of the results is still off at
    // this point.
    FBroker.lstCall(target);
    EXPECT_EQ(target, lines);
}

// What a failed call leaves in Results (and in the target of lstCall) is its own: nothing.
TEST_F(BrokerTest, AFailedCallLeavesNoEarlierResults) {
    // Three ways for a call to fail: the connection, the data and the security segment. The length
    // 6 is given because the text starts with zero bytes, and \x18 stands apart from failed
    // because the letters f and a would be read as part of the hex escape.
    const std::pair<const char*, TPeerReply> cases[] = {
        {"connection lost", TPeerReply::Raw(QByteArray("\x00\x00"
                                                       "half",
                                                       6))
                                .ThenClose()},
        {"server error", TPeerReply::Data(QStringLiteral("\x18"
                                                         "failed"))},
        {"security refusal",
         TPeerReply::Segments(QStringLiteral("Not registered to the context."), {}, {})},
    };
    for (const auto& [label, reply] : cases) {
        FBroker.AccessVerifyCodes =
            QStringLiteral("ACC1;VER1!"); // a lost connection signs on again
        // A good call fills Results first; otherwise finding it empty after the failure would
        // prove nothing.
        FBroker.RemoteProcedure = QStringLiteral("KXPL FIRST");
        FBroker.Call();
        ASSERT_EQ(FBroker.Results, QStringList{QStringLiteral("KXPL FIRST")}) << label;
        FPeer.On(QStringLiteral("KXPL FAIL"), reply);
        FBroker.RemoteProcedure = QStringLiteral("KXPL FAIL");
        EXPECT_TRUE(Raised([&] { FBroker.Call(); })) << label;
        EXPECT_TRUE(FBroker.Results.isEmpty()) << label;

        // Set once more because the failed call above may have cost the connection, in which case
        // the next call has to sign on before it can fail.
        FBroker.AccessVerifyCodes = QStringLiteral("ACC1;VER1!");
        QStringList target{QStringLiteral("earlier")};
        FBroker.RemoteProcedure = QStringLiteral("KXPL FAIL");
        EXPECT_TRUE(Raised([&] { FBroker.lstCall(target); })) << label;
        EXPECT_TRUE(target.isEmpty()) << label;
    }
}

// The lines share the text's memory: each still reads, compares and changes as a string of its
// own, and the caller's text is left as it was.
TEST(SplitResultLinesTest, LinesAreStringsOfTheirOwn) {
    const QString text = QStringLiteral("first\r\nsecond\rthird\nlast");
    const QString before = text;
    QStringList lines = SplitResultLines(text);
    EXPECT_EQ(text, before);
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines) // each ends where it ends, for those reading a C string
        EXPECT_EQ(line.utf16()[line.size()], u'\0') << line.toStdString();
    // The line must move to memory of its own before it grows; written in place, the plus sign
    // would land on what follows it in the shared text.
    lines[1] += QStringLiteral("+");
    lines[0].replace(0, 1, QStringLiteral("F"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("First"), QStringLiteral("second+"),
                                  QStringLiteral("third"), QStringLiteral("last")}));
    // A line kept alone outlives the others and grows without touching freed neighbours.
    QString kept = lines[2];
    // After this only kept still refers to the text, so it has to keep the memory alive by itself.
    lines.clear();
    kept.append(QStringLiteral(" and more"));
    EXPECT_EQ(kept, QStringLiteral("third and more"));
}

// Large results of every shape, received and converted by the broker as the server sends them:
// windows-1252 text, short lines, LF-only and CR-only breaks, one long line; every size crosses
// the receive's chunks.
TEST_F(BrokerTest, LargeResultsInEveryShape) {
    FBroker.SetConnected(true);
    struct TCase {
        const char* Label;
        QString Line;
        QString Break;
        qsizetype Count;
    };
    // The first case uses characters such as curly quotes, the euro sign and the dash, which
    // windows-1252 keeps between 80 and 9F hex, where Latin-1 has control codes, so converting as
    // Latin-1 would fail. An LF-only line is 13 characters, a digit and the break, so 20000 of
    // them make 300000 bytes.
    const TCase cases[] = {
        {"windows-1252", QStringLiteral("KLINIK ÅLESUND^“é€”^Š–Ÿ"), QStringLiteral("\r\n"), 5000},
        {"3-byte lines", QStringLiteral("1^2"), QStringLiteral("\r\n"), 40000},
        {"LF only", QStringLiteral("12345^INR^2.5"), QStringLiteral("\n"), 20000},
        {"CR only", QStringLiteral("12345^INR^2.5"), QStringLiteral("\r"), 20000},
        {"one long line", QString(300000, u'A'), QString(), 1},
    };
    for (const TCase& c : cases) {
        QStringList lines;
        // The running digit makes neighbouring lines differ, so a line lost, doubled or out of
        // place does not go unnoticed.
        for (qsizetype i = 0; i < c.Count; ++i)
            lines << c.Line + QString::number(i % 10);
        // The text ends with a break, which must not produce an extra empty line; the single long
        // line has none.
        FPeer.On(QStringLiteral("KXPL LARGE"), TPeerReply::Data(lines.join(c.Break) + c.Break));
        FBroker.RemoteProcedure = QStringLiteral("KXPL LARGE");
        FBroker.Call();
        EXPECT_EQ(FBroker.Results, lines) << c.Label;
        // The same reply is read once more through lstCall, which fills a caller's list and not
        // Results.
        QStringList listed;
        FBroker.RemoteProcedure = QStringLiteral("KXPL LARGE");
        FBroker.lstCall(listed);
        EXPECT_EQ(listed, lines) << c.Label;
    }
}

TEST_F(BrokerTest, SecurityRefusalUnderBothModes) {
    const QString refusal = QStringLiteral("Remote procedure not registered to the context.");
    FPeer.On(QStringLiteral("KXPL SECRET"),
             TPeerReply::Segments(refusal, {}, QStringLiteral("data anyway")));
    FBroker.RemoteProcedure = QStringLiteral("KXPL SECRET");
    const auto raised = Raised([&] { FBroker.strCall(); });
    ASSERT_TRUE(raised);
    // The refusal is passed on as it came, without the Error encountered layout that other
    // failures have.
    EXPECT_EQ(raised->Message(), refusal);
    EXPECT_EQ(raised->Code, 0);
    EXPECT_EQ(raised->Action, QStringLiteral("Error Returned"));
    EXPECT_EQ(FBroker.RPCBError, refusal);

    FBroker.ShowErrorMsgs = TShowErrorMsgs::semQuiet;
    FBroker.RemoteProcedure = QStringLiteral("KXPL SECRET");
    // Under semQuiet the data sent with the refusal is returned like a normal result. A caller who
    // does not look at RPCBError cannot see that the call was refused.
    EXPECT_EQ(FBroker.strCall(), QStringLiteral("data anyway"));
    EXPECT_EQ(FBroker.RPCBError, refusal);
    EXPECT_TRUE(FBroker.Connected());
}

TEST_F(BrokerTest, FailureEventTakesPrecedenceAndTheContextIsRestored) {
    // Connected first so that the context requests can be counted one by one further down.
    FBroker.SetConnected(true);
    ASSERT_TRUE(FBroker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT")));
    FPeer.On(QStringLiteral("KXPL TRAP"), TPeerReply::Data(QStringLiteral("\x18"
                                                                          "failed")));
    int failures = 0;
    // The marker tells an event that ran with an empty result from one that did not run.
    QString seenResult = QStringLiteral("<not called>");
    // With a failure handler set, the error goes to it and strCall returns an empty string instead
    // of raising. The call event still follows, also after a failure.
    FBroker.OnRPCBFailure = [&](TRPCBroker& b) {
        ++failures;
        EXPECT_TRUE(b.RPCBError.contains(QStringLiteral("Function was: failed")));
    };
    FBroker.OnRPCCall = [&](TRPCBroker& b) { seenResult = b.OnCallResultStr(); };
    FBroker.RemoteProcedure = QStringLiteral("KXPL TRAP");
    EXPECT_EQ(FBroker.strCall(), QString());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(seenResult, QString());
    // One request for the empty context at sign-on, one for the context created above, and one
    // that sets it again after the failure.
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("QJN CREATE CONTEXT")), 3);
    EXPECT_EQ(FBroker.CurrentContext(), QStringLiteral("KXPL ANTICOAGULATION CONTEXT"));

    FBroker.RemoteProcedure = QStringLiteral("KXPL OK");
    FBroker.strCall();
    EXPECT_EQ(seenResult, QStringLiteral("KXPL OK"));
}

TEST_F(BrokerTest, LostConnectionDisconnectsAndTheNextCallReconnects) {
    FPeer.On(QStringLiteral("KXPL CUT"), TPeerReply::Raw(QByteArray("\x00\x00"
                                                                    "half",
                                                                    6))
                                             .ThenClose());
    FBroker.RemoteProcedure = QStringLiteral("KXPL CUT");
    const auto raised = Raised([&] { FBroker.strCall(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->Action, QStringLiteral("connection lost"));
    EXPECT_FALSE(FBroker.Connected());
    EXPECT_EQ(FBroker.Socket(), 0);
    EXPECT_FALSE(FBroker.PulseActive());

    // The connection is gone, so the next call signs on from the start and needs the codes.
    FBroker.AccessVerifyCodes = QStringLiteral("ACC1;VER1!");
    FBroker.RemoteProcedure = QStringLiteral("KXPL AGAIN");
    EXPECT_EQ(FBroker.strCall(), QStringLiteral("KXPL AGAIN"));
    EXPECT_EQ(FPeer.Connections(), 2);
    // The call itself must have travelled on the second connection, not merely have been followed
    // by one.
    EXPECT_EQ(FPeer.RequestsNamed(QStringLiteral("KXPL AGAIN"))[0].Connection, 2);
}

// A broker whose connect failed under semQuiet does not send the call anywhere.
TEST_F(BrokerTest, QuietFailedConnectSendsNothing) {
    FPeer.On(QStringLiteral("TCPConnect"), TPeerReply::Data(QStringLiteral("reject")));
    // Nothing is raised in this mode, so the empty result, the missing connection and RPCBError
    // are the signs of the failed connect.
    FBroker.ShowErrorMsgs = TShowErrorMsgs::semQuiet;
    FBroker.RemoteProcedure = QStringLiteral("KXPL ECHO");
    EXPECT_EQ(FBroker.strCall(), QString());
    EXPECT_FALSE(FBroker.Connected());
    EXPECT_TRUE(FBroker.RPCBError.contains(QStringLiteral("Function was: NetCall")))
        << FBroker.RPCBError.toStdString();
}

TEST_F(BrokerTest, KeepAliveOnItsInterval) {
    FBroker.SetConnected(true);
    // The default works out to 270000 ms, which is four and a half minutes.
    EXPECT_EQ(FBroker.PulseInterval(), 600 * 10 * 45);
    // A call is prepared but not sent, so a keep-alive that borrowed the broker's own fields would
    // overwrite it or send its parameter.
    FBroker.RemoteProcedure = QStringLiteral("KXPL PENDING");
    FBroker.RpcVersion = QStringLiteral("2");
    FBroker.Param[0].PType = TParamType::literal;
    FBroker.Param[0].Value = QStringLiteral("kept");
    FBroker.SetPulseInterval(20);
    // Waiting this way runs the event loop, without which the timer would not fire. Two
    // keep-alives show that it goes on after the first.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return FPeer.CountOf(QStringLiteral("QJN IM HERE")) >= 2; }, 10000));
    const TPeerRequest pulse = FPeer.RequestsNamed(QStringLiteral("QJN IM HERE"))[0];
    // The keep-alive carries a version of its own and not the 2 set for the pending call.
    EXPECT_EQ(pulse.Request.Version, QStringLiteral("1.106"));
    EXPECT_TRUE(pulse.Request.Params.empty());
    TParams none;
    EXPECT_EQ(pulse.Bytes,
              Wire::BuildCallMessage(QStringLiteral("QJN IM HERE"), QStringLiteral("1.106"), none));
    // The caller's prepared call is untouched.
    EXPECT_EQ(FBroker.RemoteProcedure, QStringLiteral("KXPL PENDING"));
    EXPECT_EQ(FBroker.RpcVersion, QStringLiteral("2"));
    EXPECT_EQ(FBroker.Param[0].Value, QStringLiteral("kept"));
    EXPECT_TRUE(FBroker.ClearParameters());
}

// The timer is not re-armed for every call: a call since it was armed moves the keep-alive to a
// whole interval after that call, and without one the tick sends it.
TEST_F(BrokerTest, ACallPostponesTheKeepAlive) {
    FBroker.SetConnected(true);
    // Ten minutes, so the real timer stays out of the way and the ticks made by hand below are the
    // only ones.
    FBroker.SetPulseInterval(600000);
    FBroker.RemoteProcedure = QStringLiteral("KXPL NOW");
    FBroker.strCall();
    // There was a call after the timer was armed, so this tick sends nothing and starts a new
    // whole interval.
    FBroker.PulseTick();
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("QJN IM HERE")), 0);
    EXPECT_TRUE(FBroker.PulseActive());
    EXPECT_EQ(FBroker.PulseInterval(), 600000);
    // No call has come since the last tick, so this one does send.
    FBroker.PulseTick();
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("QJN IM HERE")), 1);
    EXPECT_TRUE(FBroker.PulseActive());
    // Calls on a short interval still leave room for the keep-alive once they stop.
    FBroker.SetPulseInterval(20);
    for (int i = 0; i < 3; ++i) {
        FBroker.RemoteProcedure = QStringLiteral("KXPL AGAIN");
        FBroker.strCall();
    }
    // One keep-alive is counted from the tick by hand; reaching two takes one from the timer after
    // the calls have stopped.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return FPeer.CountOf(QStringLiteral("QJN IM HERE")) >= 2; }, 10000));
}

// Timers handled while a call waits (the desktop keeps its windows painting) must not send the
// keep-alive in the middle of that call; it goes on once the call is over.
TEST_F(BrokerTest, KeepAliveSkipsWhileACallWaits) {
    FBroker.SetConnected(true);
    // Without an answer the context change stays in its wait, which gives the timer time to fall
    // due in the middle of a call.
    FPeer.On(QStringLiteral("QJN CREATE CONTEXT"), TPeerReply::Silent());
    QString pulseError;
    FBroker.OnPulseError = [&](TRPCBroker&, const QString& text) { pulseError = text; };
    FBroker.SetPulseInterval(20);
    TScriptedWaitUi ui;
    ui.OnWaiting = [&](std::chrono::milliseconds elapsed) {
        EXPECT_TRUE(TRPCBroker::CallInProgress());
        QCoreApplication::processEvents(); // the pulse falls due many times over in this wait
        // Cancels after 400 ms, time for about twenty intervals of 20 ms. The cancel surfaces as
        // the time-out code 10060 checked below.
        return elapsed >= 400ms;
    };
    // The context change runs on a temporary broker while this one's pulse is on.
    const auto raised =
        Raised([&] { FBroker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT")); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->Code, 10060);
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("QJN IM HERE")), 0);
    // A keep-alive that was skipped is no failure and must not be reported as one.
    EXPECT_TRUE(pulseError.isEmpty()) << pulseError.toStdString();
    EXPECT_FALSE(TRPCBroker::CallInProgress());

    // Lets later waits run to their answer, since a cancelled keep-alive would reach the error
    // handler.
    ui.OnWaiting = {};
    FPeer.Push(
        Wire::BuildResponse({}, {}, QStringLiteral("1"))); // the late context answer, drained first
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return FPeer.CountOf(QStringLiteral("QJN IM HERE")) >= 1; }, 10000));
    EXPECT_TRUE(pulseError.isEmpty()) << pulseError.toStdString();
}

TEST_F(BrokerTest, KeepAliveFailureGoesToTheHandler) {
    FBroker.SetConnected(true);
    FPeer.On(QStringLiteral("QJN IM HERE"), TPeerReply::Data(QStringLiteral("\x18"
                                                                            "no pulse")));
    QString error;
    // The keep-alive is started by the timer, with no caller to catch an exception, so its failure
    // arrives here as text.
    FBroker.OnPulseError = [&](TRPCBroker&, const QString& text) { error = text; };
    FBroker.SetPulseInterval(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !error.isEmpty(); }, 10000));
    EXPECT_TRUE(error.contains(QStringLiteral("Function was: no pulse")));
}

TEST_F(BrokerTest, ContextOnTheSharedSocket) {
    FBroker.SetConnected(true);
    // Counted after the connect, so this broker is included and the same number must come back
    // once the temporary one is gone.
    const int registered = BrokerConnections::Count();
    const QString name = QStringLiteral("KXPL ANTICOAGULATION CONTEXT");
    EXPECT_TRUE(FBroker.CreateContext(name));
    EXPECT_EQ(FBroker.CurrentContext(), name);
    // The last request is the one wanted, because the sign-on has already sent one for the empty
    // context.
    const TPeerRequest sent = FPeer.RequestsNamed(QStringLiteral("QJN CREATE CONTEXT")).back();
    EXPECT_EQ(UnscrambleText(sent.Literal(0)), name);
    EXPECT_NE(sent.Literal(0), name);
    EXPECT_EQ(sent.Connection, 1);
    // The temporary broker left the socket open and itself unregistered.
    EXPECT_EQ(BrokerConnections::Count(), registered);
    // A goodbye from the temporary broker would end the session that this broker goes on using.
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("#BYE#")), 0);
    FBroker.RemoteProcedure = QStringLiteral("KXPL AFTER");
    EXPECT_EQ(FBroker.strCall(), QStringLiteral("KXPL AFTER"));
    EXPECT_EQ(FPeer.Connections(), 1);
}

// The temporary broker of a context change keeps the default time limit, whatever this
// broker's calls allow.
TEST_F(BrokerTest, ContextChangeKeepsTheDefaultTimeLimit) {
    FBroker.SetConnected(true);
    FBroker.SetRPCTimeLimit(300);
    ASSERT_TRUE(FBroker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT")));
    // CallTiming is asked without naming a connection and gives the limit of the latest call: the
    // temporary broker's 30 here, and 300 once this broker has called again.
    EXPECT_EQ(TQJNWinsock::CallTiming().CallTimeLimit, TRPCBroker::MinTimeLimit);
    FBroker.RemoteProcedure = QStringLiteral("KXPL AFTER");
    FBroker.strCall();
    EXPECT_EQ(TQJNWinsock::CallTiming().CallTimeLimit, 300);
}

TEST_F(BrokerTest, ContextRefusals) {
    const QString noAccess =
        QStringLiteral("User ANNA does not have access to option KXPL ANTICOAGULATION CONTEXT");
    struct Case {
        const char* label;
        TPeerReply reply;
        bool raises;
    };
    // Three refusals for lack of access, in the data, in the security segment and as a server
    // error, make CreateContext return false. A refusal for another reason is raised.
    const Case cases[] = {
        {"answer 0", TPeerReply::Data(QStringLiteral("0")), false},
        {"no access in the security segment", TPeerReply::Segments(noAccess, {}, {}), false},
        {"no access as a server error", TPeerReply::Data(u'\x18' + noAccess), false},
        {"another refusal", TPeerReply::Segments(QStringLiteral("Context not found"), {}, {}),
         true},
    };
    FBroker.SetConnected(true);
    for (const Case& c : cases) {
        // Sets a context to begin with, so the empty one found afterwards shows that a refused
        // change does not leave the old one standing.
        ASSERT_TRUE(FBroker.CreateContext(QStringLiteral("KXPL FIRST"))) << c.label;
        FPeer.On(QStringLiteral("QJN CREATE CONTEXT"), c.reply);
        // Starts as true so that false can only come from the call. When the call raises, nothing
        // is assigned, which is why the value is checked only in the other cases.
        bool result = true;
        const auto raised = Raised([&] {
            result = FBroker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"));
        });
        EXPECT_EQ(bool(raised), c.raises) << c.label;
        if (!c.raises) {
            EXPECT_FALSE(result) << c.label;
        }
        EXPECT_TRUE(FBroker.CurrentContext().isEmpty()) << c.label;
        EXPECT_TRUE(FBroker.Connected()) << c.label;
        // Puts the accepting answer back, or the next round could not set its first context.
        FPeer.On(QStringLiteral("QJN CREATE CONTEXT"), TPeerReply::Data(QStringLiteral("1")));
    }
}

// A context change right after a timed-out call drains the late answer once, on the shared
// socket, and leaves nothing for the broker's next call to wait for.
TEST_F(BrokerTest, ContextAfterATimeOut) {
    FBroker.SetConnected(true);
    FPeer.On(QStringLiteral("KXPL HANG"), TPeerReply::Silent());
    TParams params;
    QString app, sec;
    const auto raised = Raised([&] {
        // Goes straight to the connection because the broker's own limit cannot be set below 30
        // seconds, and this time-out should take one.
        FBroker.Connection().tCall(FBroker.Socket(), QStringLiteral("KXPL HANG"),
                                   QStringLiteral("0"), params, 1, &app, &sec);
    });
    ASSERT_TRUE(raised);
    ASSERT_EQ(raised->Code, 10060);
    FPeer.Push(Wire::BuildResponse({}, {}, QStringLiteral("late")));
    // The temporary broker must learn that an answer is still owed on the socket; otherwise it
    // would take the text late for the reply to its own request.
    EXPECT_TRUE(FBroker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT")));
    // The drain done by the temporary broker has to count for this one too. With the flag still
    // up, the next call would wait for an answer already read, up to its limit of at least 30
    // seconds, well past the 10 allowed below.
    EXPECT_FALSE(FBroker.Connection().xFlush);
    const auto started = std::chrono::steady_clock::now();
    FBroker.RemoteProcedure = QStringLiteral("KXPL NEXT");
    EXPECT_EQ(FBroker.strCall(), QStringLiteral("KXPL NEXT"));
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              10s); // sanity: no drain waiting for its limit
}

} // namespace
