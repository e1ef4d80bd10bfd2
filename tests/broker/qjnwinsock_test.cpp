// The socket session against a scripted peer: connect command, the exchange loop with its
// retries, server errors, lost connections, time-outs and the drain that follows them.

#include "brokererrors.h"
#include "exceptions.h"
#include "qjnwinsock.h"
#include "qtprint.h"
#include "scriptedpeer.h"
#include "scriptedwaitui.h"
#include "socketio.h"
#include "thrown.h"
#include "wirecodec.h"

#include <algorithm>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Drives a socket session against a scripted peer on the loopback address and checks the requests
// the peer received, the answers returned and the fields of the errors raised. The fixture
// connects before each of its tests and disconnects afterwards, while tests that need another
// connect or a new session per case build their own pair. The time-out tests follow one path: a
// call gives up, xFlush records that an answer is still owed, and the next call reads that answer
// away before it sends its own request. Elapsed times are checked against bounds wide enough for a
// busy machine.
const QString kLocal = QStringLiteral("127.0.0.1");

// Takes the length from the array type, less the closing null, so zero bytes inside the text
// survive. The three bytes 00 00 04 stay three; a constructor that looks for the end of a C string
// would stop at the first and give an empty array.
template <size_t N> QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, qsizetype(N - 1));
}

class WinsockTest : public ::testing::Test {
protected:
    void SetUp() override { FSocket = FWinsock.NetworkConnect(false, kLocal, 30, FPeer.Port()); }
    // Runs after tests that have already disconnected as well, so a second disconnect must do no
    // harm.
    void TearDown() override { FWinsock.NetworkDisconnect(FSocket); }

    // Sends a call without parameters and drops the two segments that come with the data. The peer
    // answers a name it has no script for with the name itself, so a test can tell by the text
    // whether a call got its own answer.
    QString CallNamed(const QString& name, int limit = 30) {
        TParams params;
        QString application, security;
        return FWinsock.tCall(FSocket, name, QStringLiteral("0"), params, limit, &application,
                              &security);
    }
    EBrokerError FailingCall(const QString& name, int limit = 30) {
        return Thrown<EBrokerError>([&] { CallNamed(name, limit); }, "the call returned")
            .value_or(EBrokerError({}, {}, -1, {}));
    }

    // Declared before the session, so the peer is destroyed after it and is still there while the
    // session goes away.
    TScriptedPeer FPeer;
    TQJNWinsock FWinsock;
    TQJNWinsock::Handle FSocket = 0;
};

// A loopback port that refuses connections: bound for the whole run, never listening.
int ClosedPort() {
    // The lambda runs on the first call only; later calls return the stored number without opening
    // a descriptor. The test that runs out of descriptors relies on this.
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The socket was bound to port 0, which lets the system choose one; reading the address
        // back tells which, in network byte order.
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        return int(ntohs(addr.sin_port)); // the descriptor stays open for the run
    }();
    return port;
}

TEST_F(WinsockTest, ConnectCommandIntroducesTheWorkstation) {
    ASSERT_TRUE(FWinsock.IsConnected);
    EXPECT_EQ(FWinsock.IPprotocol, 4);
    const auto connects = FPeer.RequestsNamed(QStringLiteral("TCPConnect"));
    // Stops the test here on a wrong count, because the next line takes the first element.
    ASSERT_EQ(connects.size(), 1u);
    const auto& params = connects[0].Request.Params;
    ASSERT_EQ(params.size(), 3u);
    // The dual-stack socket's mapped address travels in dotted form.
    EXPECT_EQ(params[0].Value, kLocal);
    EXPECT_EQ(params[1].Value, QStringLiteral("0"));
    EXPECT_FALSE(params[2].Value.isEmpty());
}

TEST_F(WinsockTest, GoodbyeOnDisconnect) {
    FWinsock.NetworkDisconnect(FSocket);
    EXPECT_FALSE(FWinsock.IsConnected);
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("#BYE#")), 1);
    // Compares the whole message, so a change in its framing fails even when the name can still be
    // read.
    EXPECT_EQ(FPeer.RequestsNamed(QStringLiteral("#BYE#"))[0].Bytes, Wire::BuildGoodbyeMessage());
}

// Closing must not hang on a server that stopped answering: the goodbye has a short limit.
TEST_F(WinsockTest, GoodbyeToASilentPeerStillCloses) {
    FPeer.On(QStringLiteral("#BYE#"), TPeerReply::Silent());
    const auto started = std::chrono::steady_clock::now();
    FWinsock.NetworkDisconnect(FSocket);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              7s); // sanity bound: the 5 s limit and a margin
    EXPECT_FALSE(FWinsock.IsConnected);
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("#BYE#")), 1);
}

TEST_F(WinsockTest, AnswerAfterThreeIncompleteReads) {
    // Seen counts the earlier requests of this name from 0, so requests 0, 1 and 2 are told U411
    // and the fourth gets the answer. The data sent along with U411 must not reach the caller.
    FPeer.On(QStringLiteral("RETRY"), [](const TPeerRequest& r) {
        return r.Seen < 3
                   ? TPeerReply::Segments({}, QStringLiteral("U411"), QStringLiteral("ignored"))
                   : TPeerReply::Data(QStringLiteral("answer"));
    });
    EXPECT_EQ(CallNamed(QStringLiteral("RETRY")), QStringLiteral("answer"));
    const auto sent = FPeer.RequestsNamed(QStringLiteral("RETRY"));
    ASSERT_EQ(sent.size(), 4u);
    // A resend repeats the first message byte for byte.
    for (const auto& r : sent)
        EXPECT_EQ(r.Bytes, sent[0].Bytes);
}

TEST_F(WinsockTest, FourIncompleteReadsFail) {
    // This reply does not change, so the call gives up after the first send and three resends,
    // which makes four requests.
    FPeer.On(QStringLiteral("RETRY"), TPeerReply::Segments({}, QStringLiteral("U411"), {}));
    const EBrokerError e = FailingCall(QStringLiteral("RETRY"));
    EXPECT_EQ(e.Code, 20008);
    EXPECT_EQ(e.Action, QStringLiteral("Repeated Incomplete Reads on the server"));
    EXPECT_EQ(e.Mnemonic, QStringLiteral("Server unable to read input data correctly."));
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("RETRY")), 4);
    // The session is still usable.
    EXPECT_EQ(CallNamed(QStringLiteral("NEXT")), QStringLiteral("NEXT"));
}

TEST_F(WinsockTest, ServerErrorMark) {
    FPeer.On(QStringLiteral("TRAP"),
             TPeerReply::Data(QStringLiteral("\x18M  ERROR=UNDEFINED^KXPL")));
    // The leading \x18 marks the reply as a server error. The mark is taken off and the rest
    // becomes the Action, which is why the server's own text appears after the words Function was
    // in the message.
    const EBrokerError e = FailingCall(QStringLiteral("TRAP"));
    EXPECT_EQ(e.Code, 20002);
    EXPECT_EQ(e.Action, QStringLiteral("M  ERROR=UNDEFINED^KXPL"));
    EXPECT_EQ(e.Message(),
              QStringLiteral("Error encountered.\r\nFunction was: M  ERROR=UNDEFINED^KXPL\r\n"
                             "Error was: M Error - Use ^QTRAP"));
}

TEST_F(WinsockTest, ResponseInOneByteChunks) {
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("line %1^piece").arg(i);
    // The breaks belong to the data here: the session hands the text back unsplit, CR LF pairs
    // included.
    const QString data = lines.join(QStringLiteral("\r\n"));
    FPeer.On(QStringLiteral("SLOWLY"),
             TPeerReply::Segments({}, QStringLiteral("app"), data).InChunks(1));
    // Arriving one byte at a time, the reply can be cut at any point, also between segments and
    // inside a CR LF pair, and must still come together unchanged.
    EXPECT_EQ(CallNamed(QStringLiteral("SLOWLY")), data);
    EXPECT_EQ(FWinsock.ApplicationSegment, QStringLiteral("app"));
    EXPECT_EQ(FWinsock.SecuritySegment, QString());
}

TEST_F(WinsockTest, EmptyResponse) {
    // Sent raw so that the peer adds nothing of its own: these three bytes are a complete response
    // without data.
    FPeer.On(QStringLiteral("NOTHING"), TPeerReply::Raw(Bytes("\x00\x00\x04")));
    EXPECT_EQ(CallNamed(QStringLiteral("NOTHING")), QString());
}

TEST_F(WinsockTest, PeerClosingMidResponseIsConnectionLost) {
    // The connection ends at three points: before any byte, after a first byte with two
    // characters, and inside the data with no end mark. The literals are split because a hex
    // escape takes in as many hex digits as follow, so \x05ab written in one piece would be a
    // single escape.
    const TPeerReply cases[] = {
        TPeerReply::Close(),
        TPeerReply::Raw(Bytes("\x05"
                              "ab"))
            .ThenClose(),
        TPeerReply::Raw(Bytes("\x00\x00"
                              "partial data"))
            .ThenClose(),
    };
    for (const TPeerReply& reply : cases) {
        // Each case uses up its connection, so it gets a peer and a session of its own.
        TScriptedPeer peer;
        peer.On(QStringLiteral("CUT"), reply);
        TQJNWinsock w;
        const auto s = w.NetworkConnect(false, kLocal, 30, peer.Port());
        TParams params;
        QString app, sec;
        if (const auto e = Thrown<EBrokerError>(
                [&] {
                    w.tCall(s, QStringLiteral("CUT"), QStringLiteral("0"), params, 30, &app, &sec);
                },
                "no error")) {
            EXPECT_EQ(e->Action, QStringLiteral("connection lost"));
            // A lost connection carries code 0, so it is told from other failures by its Action
            // and not by the code.
            EXPECT_EQ(e->Code, 0);
        }
        w.NetworkDisconnect(s);
    }
}

TEST_F(WinsockTest, SilentPeerTimesOutThenTheNextCallDrains) {
    FPeer.On(QStringLiteral("HANG"), TPeerReply::Silent());
    const auto started = std::chrono::steady_clock::now();
    // The limit of 1 second is taken as given at this level; the floor of 30 belongs to the
    // broker's own setter.
    const EBrokerError e = FailingCall(QStringLiteral("HANG"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              2s); // sanity bound: the limit plus one second
    EXPECT_EQ(e.Code, 10060);
    EXPECT_EQ(e.Mnemonic, QStringLiteral("WSAETIMEDOUT - Connection timed out."));
    EXPECT_EQ(e.Action, QStringLiteral("recv"));
    EXPECT_TRUE(FWinsock.xFlush);

    // The late answer to the abandoned call must not be read as the next call's.
    FPeer.Push(Wire::BuildResponse({}, {}, QStringLiteral("stale answer")));
    // The drain takes one whole response off the socket before NEXT is sent. Without it this call
    // would return the stale answer, and later calls would stay one answer behind.
    EXPECT_EQ(CallNamed(QStringLiteral("NEXT")), QStringLiteral("NEXT"));
    EXPECT_FALSE(FWinsock.xFlush);
}

TEST_F(WinsockTest, DrainThatTimesOutFailsTheCallAndStaysPending) {
    FPeer.On(QStringLiteral("HANG"), TPeerReply::Silent());
    EXPECT_EQ(FailingCall(QStringLiteral("HANG"), 1).Code, 10060);
    // The first answer still has not come, so the drain alone uses up this call's second. NEXT
    // fails with a time-out although the peer would have answered it at once.
    const EBrokerError e = FailingCall(QStringLiteral("NEXT"), 1);
    EXPECT_EQ(e.Code, 10060);
    // The flag stays up because the answer is still owed; the following call has to try the drain
    // again.
    EXPECT_TRUE(FWinsock.xFlush);
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("NEXT")), 0); // nothing was sent over the stale answer
}

// However the server is slow, a call ends with 10060 once its limit has passed and within a
// second of it: the limit covers the whole exchange, the drain of a late answer and the resends
// after "U411" included.
constexpr int kLimit = 2;

TEST(WinsockTimeLimitTest, TheTimeOutComesWithinTheLimit) {
    using TSetUp = std::function<void(TScriptedPeer&, TQJNWinsock&, TQJNWinsock::Handle)>;
    // In the last two cases every single wait is shorter than the limit and only their sum exceeds
    // it, so a limit that started anew for each step would let the call succeed.
    const std::pair<const char*, TSetUp> cases[] = {
        {"silent server",
         [](TScriptedPeer& peer, TQJNWinsock&, TQJNWinsock::Handle) {
             peer.On(QStringLiteral("CALL"), TPeerReply::Silent());
         }},
        {"slow incomplete reads",
         [](TScriptedPeer& peer, TQJNWinsock&, TQJNWinsock::Handle) {
             // Four replies at 800 ms each would bring the data after 3.2 seconds. The limit of 2
             // seconds runs out during the third wait, at which point 1.6 seconds have gone on the
             // first two.
             peer.On(QStringLiteral("CALL"), [](const TPeerRequest& r) {
                 return (r.Seen < 3 ? TPeerReply::Segments({}, QStringLiteral("U411"), {})
                                    : TPeerReply::Data(QStringLiteral("late")))
                     .After(800ms);
             });
         }},
        {"late answer to a timed-out call, then a slow answer",
         [](TScriptedPeer& peer, TQJNWinsock& w, TQJNWinsock::Handle s) {
             // The stale answer is due 3.5 seconds after HANG was sent, and HANG gives up after 2.
             // The drain therefore costs the next call about 1.5 seconds, its own answer needs 1.5
             // more, and the total of 3 is over the limit of 2.
             peer.On(QStringLiteral("HANG"), TPeerReply::Data(QStringLiteral("stale"))
                                                 .After(std::chrono::seconds(kLimit) + 1500ms));
             peer.On(QStringLiteral("CALL"),
                     TPeerReply::Data(QStringLiteral("CALL")).After(1500ms));
             TParams params;
             QString app, sec;
             EXPECT_THROW(w.tCall(s, QStringLiteral("HANG"), QStringLiteral("0"), params, kLimit,
                                  &app, &sec),
                          EBrokerError);
             // If HANG had left nothing owed, the case would not exercise the drain at all.
             EXPECT_TRUE(w.xFlush);
         }},
    };
    for (const auto& [label, setUp] : cases) {
        TScriptedPeer peer;
        TQJNWinsock w;
        const auto s = w.NetworkConnect(false, kLocal, 30, peer.Port());
        // Done before the clock starts, because the third case spends a whole time-out in here.
        setUp(peer, w, s);
        TParams params;
        QString app, sec;
        const auto started = std::chrono::steady_clock::now();
        std::optional<EBrokerError> error;
        try {
            w.tCall(s, QStringLiteral("CALL"), QStringLiteral("0"), params, kLimit, &app, &sec);
        } catch (const EBrokerError& e) {
            error = e;
        }
        // Taken before the disconnect, whose goodbye may wait on the peer for a while of its own.
        const auto took = std::chrono::steady_clock::now() - started;
        w.NetworkDisconnect(s);
        // Reports the case and moves on, as the checks below would read an empty optional.
        if (!error) {
            ADD_FAILURE() << label << ": no error";
            continue;
        }
        EXPECT_EQ(error->Code, 10060) << label;
        // The lower bound catches a call that ends early for some other reason and still reports a
        // time-out.
        EXPECT_GE(took, std::chrono::seconds(kLimit)) << label;
        EXPECT_LT(took, std::chrono::seconds(kLimit + 1))
            << label; // correctness bound: the limit and a second
    }
}

// Cancelling a wait ends the call exactly as a time-out; the late answer is drained by the next
// call, which reads its own.
TEST_F(WinsockTest, CancelledWaitEndsTheCallAsATimeOut) {
    FPeer.On(QStringLiteral("HANG"), TPeerReply::Silent());
    // The object is not handed to the session: its existence is enough for the waits that follow
    // to report to it.
    TScriptedWaitUi ui;
    // Returning true cancels the wait. The report is stored before the handler runs, so the third
    // one ends the call and exactly three are left.
    ui.OnWaiting = [&](std::chrono::milliseconds) { return ui.Reports.size() == 3; };
    const auto started = std::chrono::steady_clock::now();
    const EBrokerError e = FailingCall(QStringLiteral("HANG"), 300);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              10s); // sanity: ended by the cancel, not the limit
    EXPECT_EQ(e.Code, 10060);
    EXPECT_EQ(e.Action, QStringLiteral("recv"));
    // The whole message equals that of a real time-out, so a caller cannot tell a cancel from one.
    EXPECT_EQ(e.Message(), EBrokerError::ForCode(QStringLiteral("recv"), 10060).Message());
    EXPECT_TRUE(FWinsock.xFlush);
    ASSERT_EQ(ui.Reports.size(), 3u);
    // The reported waiting times must not go backwards.
    EXPECT_TRUE(std::is_sorted(ui.Reports.begin(), ui.Reports.end()));
    EXPECT_EQ(ui.Ended, 1);

    // From here on nothing cancels a wait, so the next call ends by its answer or by its limit.
    ui.OnWaiting = {};
    FPeer.Push(Wire::BuildResponse({}, {}, QStringLiteral("stale answer")));
    EXPECT_EQ(CallNamed(QStringLiteral("NEXT")), QStringLiteral("NEXT"));
    EXPECT_FALSE(FWinsock.xFlush);
}

// A wait that ends with the answer is over for the desktop too, once.
TEST_F(WinsockTest, AnsweredWaitEnds) {
    TScriptedWaitUi ui;
    // The delay makes the wait long enough to be reported at least once.
    FPeer.On(QStringLiteral("SLOW"), TPeerReply::Data(QStringLiteral("slow")).After(200ms));
    EXPECT_EQ(CallNamed(QStringLiteral("SLOW")), QStringLiteral("slow"));
    EXPECT_FALSE(ui.Reports.empty());
    EXPECT_EQ(ui.Ended, 1);
}

// A call started from an event handled during a wait would read the waiting call's answer as
// its own: it is refused before anything is sent.
TEST_F(WinsockTest, ACallWhileAnotherWaitsIsRefused) {
    FPeer.On(QStringLiteral("HANG"), TPeerReply::Silent());
    TScriptedWaitUi ui;
    std::optional<EBrokerError> nested;
    // Runs inside the outer call's wait. The nested error is caught here and kept, so that it does
    // not escape through the waiting call and is checked once that call has ended.
    ui.OnWaiting = [&](std::chrono::milliseconds) {
        EXPECT_TRUE(TQJNWinsock::ExchangeInProgress());
        try {
            CallNamed(QStringLiteral("NESTED"));
        } catch (const EBrokerError& e) {
            nested = e;
        }
        // Ends the outer call at its first report instead of after 300 seconds.
        return true;
    };
    EXPECT_EQ(FailingCall(QStringLiteral("HANG"), 300).Code, 10060);
    // The mark must also go when the call ends by an exception; left standing, it would have later
    // calls refused.
    EXPECT_FALSE(TQJNWinsock::ExchangeInProgress());
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Code, 10036);
    EXPECT_EQ(nested->Action, QStringLiteral("send"));
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("NESTED")), 0);
}

// A time-out leaves no trace on the next failure's classification.
TEST_F(WinsockTest, FailureAfterATimeOutKeepsItsOwnCode) {
    FPeer.On(QStringLiteral("HANG"), TPeerReply::Silent());
    EXPECT_EQ(FailingCall(QStringLiteral("HANG"), 1).Code, 10060);

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0); // bound, not listening: connects are refused
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // A new session has no time-out of its own, so a wrong 10060 here could come only from
    // something that outlives a session, such as errno.
    TQJNWinsock other;
    if (const auto e = Thrown<EBrokerError>(
            [&] { other.NetworkConnect(false, kLocal, 30, ntohs(addr.sin_port)); },
            "connected to a closed port")) {
        EXPECT_EQ(e->Action, QStringLiteral("WSAConnectByName"));
        EXPECT_EQ(e->Code, 10061);
    }
    ::close(fd);
}

TEST(WinsockConnectTest, ConnectionLostAnswerLeavesAnInvalidHandle) {
    TScriptedPeer peer;
    peer.On(QStringLiteral("TCPConnect"), TPeerReply::Data(QStringLiteral("(connection lost)")));
    TQJNWinsock w;
    // This particular answer does not raise: the connect returns an invalid handle, and the
    // failure shows in the handle and in IsConnected. The first call on that handle then fails at
    // the send.
    const auto s = w.NetworkConnect(false, kLocal, 30, peer.Port());
    EXPECT_EQ(s, SocketIo::InvalidHandle);
    EXPECT_FALSE(w.IsConnected);
    TParams params;
    QString app, sec;
    if (const auto e = Thrown<EBrokerError>(
            [&] { w.tCall(s, QStringLiteral("P"), QStringLiteral("0"), params, 30, &app, &sec); },
            "call on a closed connection")) {
        EXPECT_EQ(e->Action, QStringLiteral("send"));
        EXPECT_EQ(e->Code, 10009);
    }
}

// Each step of the connect fails under its own name: with no descriptor left, the socket.
TEST(WinsockConnectTest, NoDescriptorLeftFailsAtTheSocketStep) {
    // The same failure path once with descriptors to spare: the sanitizers check it with a pipe
    // the first time.
    EXPECT_THROW(TQJNWinsock().NetworkConnect(false, kLocal, 30, ClosedPort()), EBrokerError);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The system hands out the lowest free number, so duplicating and closing once shows which it
    // is. With 9 as the lowest free number, a limit of 9 allows 0 to 8, which are all taken, and
    // the next socket cannot be opened.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // Copies both limits and lowers only the soft one, since an ordinary process may raise that
    // again up to the hard one.
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    TQJNWinsock w;
    // The outcome is kept and checked after the limit is back. An assertion that left the test
    // earlier would leave the whole run without descriptors.
    const auto error = Thrown<EBrokerError>(
        [&] { w.NetworkConnect(false, kLocal, 30, ClosedPort()); }, "connected");
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Action, QStringLiteral("socket"));
    EXPECT_EQ(error->Code, 10024);
    EXPECT_FALSE(w.IsConnected);
}

TEST(WinsockConnectTest, UnexpectedAnswerIsAServerError) {
    TScriptedPeer peer;
    peer.On(QStringLiteral("TCPConnect"), TPeerReply::Data(QStringLiteral("reject")));
    TQJNWinsock w;
    // Unlike the connection lost text above, an answer the session does not expect raises, and the
    // session stays unconnected.
    if (const auto e = Thrown<EBrokerError>(
            [&] { w.NetworkConnect(false, kLocal, 30, peer.Port()); }, "connected")) {
        EXPECT_EQ(e->Action, QStringLiteral("NetCall"));
        EXPECT_EQ(e->Code, 20002);
    }
    EXPECT_FALSE(w.IsConnected);
}

TEST(BrokerErrorsTest, MessageLayoutAndTexts) {
    const EBrokerError e = EBrokerError::ForCode(QStringLiteral("recv"), 10060);
    EXPECT_EQ(e.Message(), QStringLiteral("Error encountered.\r\nFunction was: recv\r\nError was: "
                                          "WSAETIMEDOUT - Connection timed out."));
    EXPECT_EQ(e.Mnemonic, QStringLiteral("WSAETIMEDOUT - Connection timed out."));
    // Code 0 has a text of its own, and a code without one is shown as its number: 12345 gives the
    // text 12345.
    const std::pair<int, const char*> texts[] = {
        {0, "No error code returned"},
        {12345, "12345"},
        {10013, "WXAEACCES - Permission denied."},
        {10054, "WSAECONNRESET - Connection reset by peer."},
        {11004, "WSANO_DATA - Valid name, no data record of requested type."},
        {20004, "Sign-on was not completed."},
        {20006, "RpcVersion cannot be empty.\rDefault is 0 (zero)."},
        {20201, "Remote procedure not registered to application."},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(BrokerErrorText(code), QString::fromLatin1(text)) << code;
}

TEST(SockAddrToTextTest, Forms) {
    sockaddr_in v4{};
    // The converter gets a bare pointer and tells the two address kinds apart by the family, so it
    // has to be set before the call.
    v4.sin_family = AF_INET;
    ::inet_pton(AF_INET, "192.168.1.20", &v4.sin_addr);
    EXPECT_EQ(SocketIo::SockAddrToText(&v4), QStringLiteral("192.168.1.20"));

    // IPv6 comes out as eight groups of four upper-case digits without the :: shortening, so db8
    // becomes 0DB8. An IPv4 address mapped into IPv6 is written in dotted form instead.
    const std::pair<const char*, const char*> v6cases[] = {
        {"2001:db8::1", "2001:0DB8:0000:0000:0000:0000:0000:0001"},
        {"fe80::abcd:ef01", "FE80:0000:0000:0000:0000:0000:ABCD:EF01"},
        {"::1", "0000:0000:0000:0000:0000:0000:0000:0001"},
        {"::ffff:10.1.2.3", "10.1.2.3"},
    };
    for (const auto& [address, text] : v6cases) {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        ASSERT_EQ(::inet_pton(AF_INET6, address, &v6.sin6_addr), 1);
        EXPECT_EQ(SocketIo::SockAddrToText(&v6), QString::fromLatin1(text)) << address;
    }
}

} // namespace
