// The session core in process: every request form the client sends, the answers byte by byte,
// resynchronisation after unreadable bytes, and the limits.

#include "scrambler.h"
#include "servertestutil.h"
#include "wirecodec.h"

#include <gtest/gtest.h>

namespace {

using TKind = TSessionStep::TKind;

// Stops at the first zero byte, so it suits only texts without one. Expected answers, which begin
// with zero length bytes, are built with an explicit size instead.
QByteArray Bytes(const char* text) {
    return QByteArray(text);
}

// Answers with one line per parameter: type code, then the value or the pairs.
void RegisterEchoOnce() {
    // SetUp comes here before each test, while the registered procedures stay for the whole
    // process; the flag keeps them from being registered twice.
    static std::once_flag once;
    std::call_once(once, [] {
        TProcedureDef def;
        def.Name = QStringLiteral("ZZTEST ECHO");
        // The sessions in these tests never sign on, so a procedure that demanded it would be
        // refused before it ran.
        def.Access = TProcedureAccess::BeforeSignOn;
        def.Run = [](TCallEnv& env) {
            // The first line is the number of parameters, so a lost or an extra one shows even
            // when its own line would be empty. One literal "abc" gives "1" and "0:abc".
            QStringList lines{QString::number(env.Request.Count())};
            for (const Wire::TWireParam& p : env.Request.Params()) {
                QString line = QString::number(int(p.Type)) + u':' + p.Value;
                for (const auto& [sub, value] : p.Pairs)
                    line += u'|' + sub + u'=' + value;
                lines << line;
            }
            return lines;
        };
        RegisterProcedure(def);
        TProcedureDef boom;
        boom.Name = QStringLiteral("ZZTEST THROW");
        boom.Access = TProcedureAccess::BeforeSignOn;
        // The literal picks one of three ways to fail, each with its own answer: ERefusal goes
        // into the security segment, EServerError into the data behind 0x18, and any other
        // exception is replaced with a general text.
        boom.Run = [](TCallEnv& env) -> QStringList {
            if (env.Request.Literal(0) == u"refuse")
                throw ERefusal(QStringLiteral("no, thank you"));
            if (env.Request.Literal(0) == u"error") throw EServerError(QStringLiteral("it broke"));
            throw std::runtime_error("internal detail");
        };
        RegisterProcedure(boom);
    });
}

// Each test gets a harness of its own, with a new database and a session that has not seen the
// connect command. The harness is built in SetUp and not in a constructor, so that the virtual
// Options() reaches the derived fixture's version.
class SessionCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEchoOnce();
        FHarness = std::make_unique<TCoreHarness>(Options());
    }
    virtual TServerOptions Options() { return {}; }
    std::vector<TSessionStep> Feed(QByteArrayView bytes) { return FHarness->Feed(bytes); }
    // Returns void because the ASSERT macros need it; a failure leaves this method but not the
    // test that called it.
    void Connect() {
        const auto steps =
            Feed(Wire::BuildConnectMessage(QStringLiteral("127.0.0.1"), QStringLiteral("ws1")));
        ASSERT_EQ(steps.size(), 1u);
        // Nine bytes: two empty segments, the six letters of "accept" and the end mark. The size
        // is given because the text starts with zero bytes, and the literal is split so that \x00
        // does not swallow the letters "acce" as hex digits.
        ASSERT_EQ(steps[0].Bytes, QByteArray("\x00\x00"
                                             "accept\x04",
                                             9));
    }
    // For input that must give exactly one answer. It returns a value, so it can only use EXPECT;
    // when something is wrong the caller gets an empty response and its own comparisons still run.
    TRawResponse One(QByteArrayView bytes) {
        const auto steps = Feed(bytes);
        EXPECT_EQ(steps.size(), 1u);
        if (steps.empty()) return {};
        const auto r = ParseResponse(steps[0].Bytes);
        EXPECT_TRUE(r.has_value());
        return r.value_or(TRawResponse{});
    }
    std::unique_ptr<TCoreHarness> FHarness;
};

// The byte 0x05 is the length of "1.106" and 0x0b that of the eleven characters of "QJN IM HERE";
// "54f" stands where parameters would be. That adds up to 10 + 6 + 12 + 3 + 1 = 32 bytes.
const QByteArray kKeepAlive("[QJN]11302\x05"
                            "1.106\x0bQJN IM HERE54f\x04",
                            32);

TEST_F(SessionCoreTest, TheConnectCommandIsAccepted) {
    Connect();
}

TEST_F(SessionCoreTest, TheKeepAliveOfThePartAnswersOneLine) {
    Connect();
    const auto steps = Feed(kKeepAlive);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].Bytes, QByteArray("\x00\x00"
                                         "1\r\n\x04",
                                         6));
    EXPECT_EQ(steps[0].Kind, TKind::Send);
}

TEST_F(SessionCoreTest, ACallBeforeTheConnectCommandIsRefused) {
    const TRawResponse r = One(kKeepAlive);
    EXPECT_EQ(r.Security, QStringLiteral("The connect command must come before any call."));
    // The refusal does not end the session: the connect command is still accepted, and the same
    // call then works.
    Connect();
    EXPECT_EQ(One(kKeepAlive).Data, "1\r\n");
}

TEST_F(SessionCoreTest, GoodbyeIsAnsweredAndEndsTheSession) {
    Connect();
    const auto steps = Feed(Wire::BuildGoodbyeMessage());
    ASSERT_EQ(steps.size(), 1u);
    // The step carries both the answer and the order to close, so the answer goes out before the
    // connection ends.
    EXPECT_EQ(steps[0].Kind, TKind::SendAndClose);
    EXPECT_EQ(steps[0].Bytes, QByteArray("\x00\x00#BYE#\x04", 8));
}

TEST_F(SessionCoreTest, EveryParameterTypeArrives) {
    Connect();
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("abc");
    params[1].PType = TParamType::reference;
    params[1].Value = QStringLiteral("X(1)");
    params[2].PType = TParamType::list;
    params[2].Mult[QStringLiteral("1")] = QStringLiteral("one");
    params[2].Mult[QStringLiteral("2")] = QString(); // sent as 0x01, read back as empty
    params[3].PType = TParamType::global;
    params[3].Mult[QStringLiteral("\"A\"")] = QStringLiteral("x");
    params[4].PType = TParamType::empty;
    params[5].PType = TParamType::stream;
    params[5].Value = QStringLiteral("s");
    params[7].PType = TParamType::literal; // slot 6 stays undefined and is skipped
    params[7].Value = QString();
    // Slots 0 to 5 and 7 make seven parameters. The skipped slot leaves no trace, so the last
    // line, "0:", belongs to slot 7. The numbers in front of the colons are the type codes, from 0
    // for a literal to 5 for a stream.
    const TRawResponse r =
        One(Wire::BuildCallMessage(QStringLiteral("ZZTEST ECHO"), QStringLiteral("0"), params));
    EXPECT_EQ(r.Security, QString());
    EXPECT_EQ(
        QString::fromLatin1(r.Data),
        QStringLiteral("7\r\n0:abc\r\n1:X(1)\r\n2:|1=one|2=\r\n3:|\"A\"=x\r\n4:\r\n5:s\r\n0:\r\n"));
}

TEST_F(SessionCoreTest, NoParametersAndAnEmptyListArrive) {
    Connect();
    TParams none;
    EXPECT_EQ(
        One(Wire::BuildCallMessage(QStringLiteral("ZZTEST ECHO"), QStringLiteral("0"), none)).Data,
        "0\r\n");
    TParams emptyList;
    emptyList[0].PType = TParamType::list;
    // An empty list still counts as one parameter, "2:" without pairs, which sets it apart from a
    // call without parameters.
    EXPECT_EQ(
        One(Wire::BuildCallMessage(QStringLiteral("ZZTEST ECHO"), QStringLiteral("0"), emptyList))
            .Data,
        "1\r\n2:\r\n");
}

TEST_F(SessionCoreTest, GarbageIsAnsweredU411AndTheNextRequestIsRead) {
    Connect();
    const auto steps = Feed(QByteArray(Bytes("this is not a request\x04") + kKeepAlive));
    ASSERT_EQ(steps.size(), 2u);
    // The first 0x04 here is the length of "U411" and the last one is the end mark. The garbage is
    // given up at its own 0x04, so the keep-alive behind it in the same feed is read from its
    // first byte.
    EXPECT_EQ(steps[0].Bytes, QByteArray("\x00\x04U411\x04", 7));
    EXPECT_EQ(ParseResponse(steps[1].Bytes)->Data, "1\r\n");
}

TEST_F(SessionCoreTest, GarbageWithoutAnEndWaitsForIt) {
    Connect();
    // The "zz" stands where the parameters should begin, so the request can no longer be read. The
    // answer still waits for the end mark, since only that shows where the next request starts.
    EXPECT_TRUE(Feed(Bytes("[QJN]11302\x05"
                           "1.106\x0bQJN IM HEREzz"))
                    .empty());
    const auto steps = Feed(Bytes("zz\x04"));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(ParseResponse(steps[0].Bytes)->Application, QStringLiteral("U411"));
    EXPECT_EQ(One(kKeepAlive).Data, "1\r\n");
}

TEST_F(SessionCoreTest, ALengthThatIsNotANumberIsUnreadable) {
    Connect();
    // The three characters "x1y" stand where the length of the literal belongs.
    EXPECT_EQ(One(Bytes("[QJN]11302\x01"
                        "0\x03"
                        "ABC50x1yf\x04"))
                  .Application,
              QStringLiteral("U411"));
    EXPECT_EQ(One(kKeepAlive).Data, "1\r\n");
}

TEST_F(SessionCoreTest, ARequestArrivingByteByByteIsAnsweredOnceAtItsEnd) {
    Connect();
    // Feeds all bytes but the last; any step before that would mean an answer to an unfinished
    // request.
    for (qsizetype i = 0; i + 1 < kKeepAlive.size(); ++i)
        ASSERT_TRUE(Feed(kKeepAlive.mid(i, 1)).empty()) << i;
    const auto steps = Feed(kKeepAlive.right(1));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(ParseResponse(steps[0].Bytes)->Data, "1\r\n");
}

TEST_F(SessionCoreTest, AnEndMarkInsideAValueDoesNotEndTheRequest) {
    Connect();
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("a\x04"
                                     "b");
    const QByteArray message =
        Wire::BuildCallMessage(QStringLiteral("ZZTEST ECHO"), QStringLiteral("0"), params);
    // Finds the mark inside the value, because the length bytes in front of it are 0x01 and 0x0b.
    // A procedure name of four characters would put a 0x04 earlier and cut the message in the
    // wrong place.
    const qsizetype mark = message.indexOf('\x04');
    // The first part ends exactly with the mark inside the value. A reader that looked for 0x04
    // instead of counting the value's three bytes would answer here.
    EXPECT_TRUE(Feed(message.left(mark + 1)).empty());
    const auto steps = Feed(message.mid(mark + 1));
    ASSERT_EQ(steps.size(), 1u);
    // The 0x04 in the echoed value is blanked, so the answer still ends where it should.
    EXPECT_EQ(ParseResponse(steps[0].Bytes)->Data, "1\r\n0:a b\r\n");
}

TEST_F(SessionCoreTest, TwoRequestsInOneReadAreBothAnswered) {
    Connect();
    EXPECT_EQ(Feed(QByteArray(kKeepAlive + kKeepAlive)).size(), 2u);
}

TEST_F(SessionCoreTest, AnUnknownProcedureIsRefusedInTheSecuritySegment) {
    Connect();
    const TRawResponse r = One(CallMessage(QStringLiteral("ZZ NO SUCH THING")));
    // The name comes back in the security segment and the data stays empty, so the client sees a
    // refusal and not a result.
    EXPECT_EQ(r.Security, TSessionCore::UnknownProcedureText(QStringLiteral("ZZ NO SUCH THING")));
    EXPECT_TRUE(r.Data.isEmpty());
}

TEST_F(SessionCoreTest, AContextProcedureBeforeSignOnIsRefused) {
    Connect();
    EXPECT_EQ(
        One(CallMessage(QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")})).Security,
        TSessionCore::NotSignedOnText(QStringLiteral("KXWU HASKEY")));
}

TEST_F(SessionCoreTest, ProcedureFailuresBecomeRefusalsAndServerErrors) {
    Connect();
    EXPECT_EQ(One(CallMessage(QStringLiteral("ZZTEST THROW"), {QStringLiteral("refuse")})).Security,
              QStringLiteral("no, thank you"));
    // The 0x18 in front of the data marks a server error, while the security segment used for
    // refusals is not involved.
    EXPECT_EQ(One(CallMessage(QStringLiteral("ZZTEST THROW"), {QStringLiteral("error")})).Data,
              "\x18it broke");
    // Nothing of the exception's own text leaves the server.
    EXPECT_EQ(One(CallMessage(QStringLiteral("ZZTEST THROW"), {QStringLiteral("other")})).Data,
              "\x18\"ZZTEST THROW\" failed on the server.");
}

TEST(ResultDataTest, LinesEndWithCrLfAndControlMarksAreBlanked) {
    // No lines and one empty line stay different: the first gives nothing at all, the second a
    // lone CR LF.
    EXPECT_EQ(ResultData({}), QString());
    EXPECT_EQ(ResultData({QString()}), QStringLiteral("\r\n"));
    EXPECT_EQ(ResultData({QStringLiteral("a^b"), QStringLiteral("c")}),
              QStringLiteral("a^b\r\nc\r\n"));
    // At the start of the data 0x18 would read as a server error, and 0x04 would end the response
    // early. Each is replaced with one space, so the rest of the line keeps its position.
    EXPECT_EQ(ResultData({QStringLiteral("\x18x\x04y")}), QStringLiteral(" x y\r\n"));
}

// Limits low enough to be passed with small messages, yet high enough for the 32 bytes of the
// keep-alive, which the tests send afterwards to show that the session still works.
class SessionCoreLimitTest : public SessionCoreTest {
protected:
    TServerOptions Options() override {
        TServerOptions o;
        o.MaxMessageBytes = 200;
        o.MaxParams = 3;
        o.MaxListEntries = 4;
        return o;
    }
};

TEST_F(SessionCoreLimitTest, AnOversizedRequestIsDiscardedAndAnsweredWithAServerError) {
    Connect();
    const QByteArray big = CallMessage(QStringLiteral("ZZTEST ECHO"), {QString(600, u'x')});
    // Holds back the last byte, the end mark; std::min shortens the final piece so that it is not
    // sent along.
    for (qsizetype at = 0; at < big.size() - 1; at += 50)
        ASSERT_TRUE(Feed(big.mid(at, std::min<qsizetype>(50, big.size() - 1 - at))).empty());
    // The limit of 200 bytes plus one piece of 50: the buffer may pass the limit by the piece just
    // added, but must not collect all 600.
    EXPECT_LE(FHarness->Buffered(), 250);
    const TRawResponse r = One(big.right(1));
    EXPECT_TRUE(r.Data.startsWith("\x18The request is longer than the 200 bytes"))
        << r.Data.constData();
    EXPECT_EQ(One(kKeepAlive).Data, "1\r\n");
}

TEST_F(SessionCoreLimitTest, AWholeOversizedRequestInOneReadIsAServerErrorToo) {
    Connect();
    const auto steps = Feed(
        QByteArray(CallMessage(QStringLiteral("ZZTEST ECHO"), {QString(600, u'x')}) + kKeepAlive));
    // Discarding has to stop at the end of the large request; going on to the end of the feed
    // would swallow the keep-alive.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(ParseResponse(steps[0].Bytes)->Data.startsWith("\x18The request is longer"));
    EXPECT_EQ(ParseResponse(steps[1].Bytes)->Data, "1\r\n");
}

TEST_F(SessionCoreLimitTest, AClaimedLengthBeyondTheLimitNeverGrowsTheBuffer) {
    Connect();
    // The value claims 999 bytes where 200 are allowed, and the request is still unfinished, so
    // there is no answer yet.
    EXPECT_TRUE(Feed(Bytes("[QJN]11302\x01"
                           "0\x0bZZTEST ECHO50999"))
                    .empty());
    for (int i = 0; i < 20; ++i)
        Feed(QByteArray(100, 'y'));
    // 2000 bytes were fed in pieces of 100, and at most the limit plus one piece may be held.
    EXPECT_LE(FHarness->Buffered(), 300);
    EXPECT_EQ(One(Bytes("\x04")).Data.left(1), "\x18");
    EXPECT_EQ(One(kKeepAlive).Data, "1\r\n");
}

TEST_F(SessionCoreLimitTest, TooManyParametersOrListEntriesAreAServerError) {
    Connect();
    // Four empty literals are far below 200 bytes, so it is the count and not the size that is
    // refused.
    EXPECT_EQ(One(CallMessage(QStringLiteral("ZZTEST ECHO"), QStringList(4, QString()))).Data,
              "\x18The call has 4 parameters; this server reads at most 3.");
    TParams list;
    // A single parameter keeps within the limit of three, which leaves the five entries as the
    // only thing too large.
    list[0].PType = TParamType::list;
    for (int i = 0; i < 5; ++i)
        list[0].Mult[QString::number(i)] = QStringLiteral("v");
    EXPECT_EQ(
        One(Wire::BuildCallMessage(QStringLiteral("ZZTEST ECHO"), QStringLiteral("0"), list)).Data,
        "\x18The call has 5 list entries; this server reads at most 4.");
}

} // namespace

namespace {

// A call of about `bytes` bytes whose list values are all 0x04 marks, each of which could end
// the request for a reader that looks for the mark instead of walking the lengths.
QByteArray MarkFilledCall(qsizetype bytes) {
    // Each entry takes about 1000 bytes, 990 of them marks. For 65536 bytes, i runs from 0 to 65,
    // which gives 66 entries.
    TParams params;
    params[0].PType = TParamType::list;
    for (int i = 0; i * 1000 < bytes; ++i)
        params[0].Mult[QString::number(i)] = QString(990, QChar(u'\x04'));
    return Wire::BuildCallMessage(QStringLiteral("ZZTEST ECHO"), QStringLiteral("0"), params);
}

// Compares the core's own count of reading work instead of time, so the result does not depend on
// the machine. The entry limit is raised to make room for the 263 entries of the 256 KB message.
class SessionCoreReadingTest : public SessionCoreTest {
protected:
    TServerOptions Options() override {
        TServerOptions o;
        o.MaxListEntries = 10000;
        return o;
    }
    // The reading work for `message` arriving in pieces of `piece` bytes; the answer must come
    // once, at the end.
    qint64 WorkInPieces(const QByteArray& message, qsizetype piece) {
        // A new harness for each measurement keeps an earlier message out of the session. The
        // counter is read after the connect command, so that command's cost is not included.
        FHarness = std::make_unique<TCoreHarness>(Options());
        Connect();
        const qint64 before = FHarness->ReadWork();
        size_t answers = 0;
        for (qsizetype at = 0; at < message.size(); at += piece) {
            const auto steps = Feed(message.mid(at, piece));
            answers += steps.size();
            // True for all pieces but the last. An answer here would mean that a 0x04 inside a
            // value was taken for the end.
            if (at + piece < message.size()) {
                EXPECT_TRUE(steps.empty()) << "answered at " << at;
            }
        }
        EXPECT_EQ(answers, 1u);
        return FHarness->ReadWork() - before;
    }
};

TEST_F(SessionCoreReadingTest, ReadingCostsTheSameHoweverTheBytesArrive) {
    // With two sizes a cost that grows faster than the message cannot hide behind the bound. A
    // reader that began again with each new byte would need about n * n / 2 steps, some two
    // billion for 65,000 bytes, where 2 * n allows 130,000.
    for (const qsizetype size : {qsizetype(64) * 1024, qsizetype(256) * 1024}) {
        const QByteArray message = MarkFilledCall(size);
        const qint64 whole = WorkInPieces(message, message.size());
        const qint64 dripped = WorkInPieces(message, 1);
        // Each byte is framed at most once and parsed once.
        EXPECT_LE(whole, 2 * message.size()) << size;
        EXPECT_LE(dripped, 2 * message.size()) << size;
        // Arriving byte by byte may cost at most a hundredth of the message size more than
        // arriving in one piece.
        EXPECT_LE(dripped, whole + message.size() / 100) << size;
    }
}

} // namespace
