// Byte-exact tests of the broker's message formats, and of reading requests back.

#include "ansicodec.h"
#include "exceptions.h"
#include "params.h"
#include "qtprint.h"
#include "wirecodec.h"

#include <gtest/gtest.h>

namespace {

// A byte string from a literal that may hold NUL bytes.
template <size_t N> QByteArray Bytes(const char (&text)[N]) {
    // N counts the literal's closing NUL, which is dropped. Taking the length from the array keeps
    // embedded NULs, at which a plain char pointer would stop.
    return QByteArray(text, qsizetype(N - 1));
}

// The parameters are taken by non-const reference because building a message can change them: an
// empty list value is replaced in the list itself.
QByteArray Call(const QString& name, TParams& params,
                const QString& version = QStringLiteral("0")) {
    return Wire::BuildCallMessage(name, version, params);
}

// An EBrokerError gives a fixed marker instead of its text, so a test that compares the full
// message also shows that some other Exception was raised. A call that raises nothing has its own
// marker and cannot pass unnoticed.
QString ExceptionText(const std::function<void()>& f) {
    try {
        f();
    } catch (const EBrokerError&) {
        return QStringLiteral("<EBrokerError>");
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

TEST(WireCodecTest, KeepAliveMessage) {
    TParams params;
    // After the fixed header come version and name, each behind one length byte: 5 for "1.106" and
    // 0x0B for the eleven characters of "QJN IM HERE". The section "54f" stands for no parameters
    // and 0x04 ends the message.
    EXPECT_EQ(Call(QStringLiteral("QJN IM HERE"), params, QStringLiteral("1.106")),
              Bytes("[QJN]11302\x05"
                    "1.106\x0B"
                    "QJN IM HERE54f\x04"));
}

TEST(WireCodecTest, OneLiteralParameter) {
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("x");
    // The section "50001xf" reads as marker 5, type 0, length 001, the value x and the closing f.
    // The literal is split because a hex escape takes every hex digit after it: "\x03ABC" in one
    // piece would be read as a single escape.
    EXPECT_EQ(Call(QStringLiteral("ABC"), params), Bytes("[QJN]11302\x01"
                                                         "0\x03"
                                                         "ABC50001xf\x04"));
}

TEST(WireCodecTest, NoParametersAndUndefinedSlotsSend54f) {
    TParams none;
    TParams undefinedOnly;
    undefinedOnly[2]; // slots 0-2 exist, all undefined
    ASSERT_EQ(undefinedOnly.Count(), 3);
    const QByteArray expected = Bytes("[QJN]11302\x01"
                                      "0\x01"
                                      "P54f\x04");
    EXPECT_EQ(Call(QStringLiteral("P"), none), expected);
    EXPECT_EQ(Call(QStringLiteral("P"), undefinedOnly), expected);
}

// Each parameter kind alone, as its entry in the parameter section.
TEST(WireCodecTest, ParameterEntries) {
    // fill sets up slot 0 of a fresh parameter list, and section is what must then stand between
    // the name "P" and the final 0x04.
    struct Case {
        const char* label;
        std::function<void(TParamRecord&)> fill;
        QByteArray section;
    };
    // The digit after the 5 is the type: 0 literal, 1 reference, 2 list, 3 global, 4 empty, 5
    // stream. In a list both key and value carry a three-digit length, t joins pairs and f closes
    // the entry, so "001" "1" "002" "ab" "t" is the pair 1=ab with another to follow. The sorted
    // list puts "10" before "2", as its keys are ordered as text and not as numbers.
    const std::vector<Case> cases = {
        {"empty literal", [](TParamRecord& p) { p.PType = TParamType::literal; }, Bytes("50000f")},
        {"reference",
         [](TParamRecord& p) {
             p.PType = TParamType::reference;
             p.Value = QStringLiteral("^TMP(1)");
         },
         Bytes("51007^TMP(1)f")},
        {"stream",
         [](TParamRecord& p) {
             p.PType = TParamType::stream;
             p.Value = QStringLiteral("abc");
         },
         Bytes("55003abcf")},
        {"empty kind", [](TParamRecord& p) { p.PType = TParamType::empty; }, Bytes("54f")},
        {"empty list", [](TParamRecord& p) { p.PType = TParamType::list; }, Bytes("52000f")},
        {"two pairs",
         [](TParamRecord& p) {
             p.PType = TParamType::list;
             p.Mult[QStringLiteral("1")] = QStringLiteral("ab");
             p.Mult[QStringLiteral("x")] = QStringLiteral("c");
         },
         Bytes("520011002abt001x001cf")},
        {"global",
         [](TParamRecord& p) {
             p.PType = TParamType::global;
             p.Mult[QStringLiteral("0")] = QStringLiteral("tok");
         },
         Bytes("530010003tokf")},
        {"sorted list",
         [](TParamRecord& p) {
             p.PType = TParamType::list;
             p.Mult.SetSorted(true);
             p.Mult[QStringLiteral("2")] = QStringLiteral("b");
             p.Mult[QStringLiteral("10")] = QStringLiteral("a");
         },
         Bytes("5200210001at0012001bf")},
    };
    for (const Case& c : cases) {
        TParams params;
        c.fill(params[0]);
        const QByteArray expected = Bytes("[QJN]11302\x01"
                                          "0\x01"
                                          "P") +
                                    c.section + '\x04';
        EXPECT_EQ(Call(QStringLiteral("P"), params), expected) << c.label;
    }
}

TEST(WireCodecTest, EmptyListValueIsSentAsOneAndKeptInTheList) {
    TParams params;
    params[0].PType = TParamType::list;
    params[0].Mult[QStringLiteral("a")] = QString();
    // The value goes out as length 001 and the byte 0x01, not as length 000.
    EXPECT_EQ(Call(QStringLiteral("P"), params), Bytes("[QJN]11302\x01"
                                                       "0\x01"
                                                       "P52001a001\x01"
                                                       "f\x04"));
    // The caller's list now holds the placeholder too, so the value is no longer empty after the
    // call.
    EXPECT_EQ(params[0].Mult.Value(QStringLiteral("a")), QString(QChar(u'\x01')));
}

TEST(WireCodecTest, OnlyTheSetSlotIsSent) {
    TParams params;
    // Indexing slot 3 also creates slots 0 to 2, which stay undefined and leave no trace in the
    // message.
    params[3].Value = QStringLiteral("x");
    params[3].PType = TParamType::literal;
    EXPECT_EQ(Call(QStringLiteral("P"), params), Bytes("[QJN]11302\x01"
                                                       "0\x01"
                                                       "P50001xf\x04"));
}

TEST(WireCodecTest, LiteralLengthLimit) {
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QString(999, u'a');
    // The length field has three digits, so 999 is the longest value that fits; the 0 before it is
    // the literal's type.
    EXPECT_TRUE(Call(QStringLiteral("P"), params)
                    .contains(QByteArray("0999" + QByteArray(999, 'a') + 'f')));

    params[0].Value = QString(1000, u'a');
    EXPECT_EQ(
        ExceptionText([&] { Call(QStringLiteral("P"), params); }),
        QStringLiteral(
            "In generation of message to server, call to LPack where Length of string of 1000 "
            "chars exceeds number of chars for output length (3)"));
}

TEST(WireCodecTest, NameLengthLimit) {
    TParams params;
    const QByteArray message = Call(QString(255, u'N'), params);
    // The header takes ten bytes, then come the version's length and its "0", then the name's
    // length byte, here at its maximum of 255. The name itself thus starts at offset 13.
    EXPECT_EQ(message.mid(10, 4), Bytes("\x01"
                                        "0\xFF"
                                        "N"));
    EXPECT_EQ(message.mid(13, 255), QByteArray(255, 'N'));
    EXPECT_EQ(
        ExceptionText([&] { Call(QString(256, u'N'), params); }),
        QStringLiteral(
            "In generation of message to server, call to SPack with Length of string of 256 chars "
            "which exceeds max of 255 chars"));
}

TEST(WireCodecTest, PackingPrimitives) {
    EXPECT_EQ(Wire::LPack("abc"), Bytes("003abc"));
    EXPECT_EQ(Wire::LPack(""), Bytes("000"));
    // The expected value is a single NUL byte, the length of an empty string; Bytes keeps it.
    EXPECT_EQ(Wire::SPack(""), Bytes("\x00"));
    EXPECT_EQ(Wire::SPack("TCPConnect"), Bytes("\x0A"
                                               "TCPConnect"));
}

TEST(WireCodecTest, CommandMessages) {
    // Commands have their own header, 10304, and no version. The connect message carries three
    // literals: the address, a fixed "0" and the workstation name.
    EXPECT_EQ(Wire::BuildConnectMessage(QStringLiteral("127.0.0.1"), QStringLiteral("ws1")),
              Bytes("[QJN]10304\x0A"
                    "TCPConnect50009127.0.0.1f00010f0003ws1f\x04"));
    // Unlike a call without parameters, the goodbye has no parameter section at all, not even
    // "54f".
    EXPECT_EQ(Wire::BuildGoodbyeMessage(), Bytes("[QJN]10304\x05#BYE#\x04"));
}

TEST(WireCodecTest, Responses) {
    // Two empty length-prefixed strings and an empty body still give two zero length bytes before
    // the end mark.
    EXPECT_EQ(Wire::BuildResponse({}, {}, {}), Bytes("\x00\x00\x04"));
    // The first two parts carry length bytes while the body runs unprefixed up to the final 0x04.
    // The 0x04 before "U411" is that string's length, not an end mark.
    EXPECT_EQ(
        Wire::BuildResponse(QStringLiteral("no"), QStringLiteral("U411"), QStringLiteral("a\r\nb")),
        Bytes("\x02no\x04U411a\r\nb\x04"));
}

// Text travels in windows-1252, one byte per character; what the page lacks becomes "?".
TEST(WireCodecTest, TextInTheCodePage) {
    TParams params;
    params[0].PType = TParamType::literal;
    // The last character lies outside the basic plane and takes two UTF-16 units, so the string
    // has five units but four characters. It must become one "?" and not two, with 0004 in front
    // of the value: type 0, length 004.
    params[0].Value = QStringLiteral("\u00e9\u20ac\u03a9") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(Call(QStringLiteral("P"), params), Bytes("[QJN]11302\x01"
                                                       "0\x01"
                                                       "P50004\xE9\x80??f\x04"));
    EXPECT_EQ(TAnsiCodec::CharCount(params[0].Value), 4);
    TParams none;
    // Version and name are encoded as well, and their length bytes count encoded characters: 1 for
    // the euro sign, 6 for the name.
    EXPECT_EQ(Call(QStringLiteral("PROC \u00e9"), none, QStringLiteral("\u20ac")),
              Bytes("[QJN]11302\x01\x80\x06"
                    "PROC \xE9"
                    "54f\x04"));
    TParams list;
    list[0].PType = TParamType::list;
    list[0].Mult[QStringLiteral("\u00e9")] = QStringLiteral("ok \u20ac");
    EXPECT_EQ(Call(QStringLiteral("P"), list), Bytes("[QJN]11302\x01"
                                                     "0\x01"
                                                     "P52001\xE9"
                                                     "004ok \x80"
                                                     "f\x04"));
    EXPECT_EQ(TAnsiCodec::Wire().Decode("\xE9\x80\x9F"), QStringLiteral("\u00e9\u20ac\u0178"));
}

// ---- reading requests back ----

Wire::TParseResult Parse(const QByteArray& bytes) {
    return Wire::ParseRequest(bytes);
}

TEST(WireParseTest, CallRoundTripWithEveryKind) {
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("lit \u00e9");
    params[1].PType = TParamType::reference;
    params[1].Value = QStringLiteral("^REF");
    params[2].PType = TParamType::list;
    params[2].Mult[QStringLiteral("1")] = QStringLiteral("one");
    params[2].Mult[QStringLiteral("2")] = QString();
    params[3].PType = TParamType::global;
    params[3].Mult[QStringLiteral("0")] = QStringLiteral("g");
    params[4].PType = TParamType::empty;
    params[6].PType = TParamType::stream; // slot 5 stays undefined and is skipped
    params[6].Value = QStringLiteral("stream");
    const QByteArray message = Call(QStringLiteral("KXPL TEST"), params, QStringLiteral("1.1"));

    // The start of a next message is appended to show that parsing stops at the end of the first
    // one and that Consumed tells the caller where to go on.
    const Wire::TParseResult r = Parse(message + "[QJN]");
    ASSERT_EQ(r.Status, Wire::TParseStatus::Complete) << r.Error.toStdString();
    EXPECT_EQ(r.Consumed, message.size());
    EXPECT_FALSE(r.Request.IsCommand);
    EXPECT_EQ(r.Request.Version, QStringLiteral("1.1"));
    EXPECT_EQ(r.Request.Name, QStringLiteral("KXPL TEST"));
    // Six entries from seven slots: the undefined slot 5 is not sent, so the stream set in slot 6
    // comes back as entry 5.
    ASSERT_EQ(r.Request.Params.size(), 6u);
    const auto& p = r.Request.Params;
    EXPECT_EQ(p[0].Type, TParamType::literal);
    EXPECT_EQ(p[0].Value, QStringLiteral("lit \u00e9"));
    EXPECT_EQ(p[1].Type, TParamType::reference);
    EXPECT_EQ(p[1].Value, QStringLiteral("^REF"));
    EXPECT_EQ(p[2].Type, TParamType::list);
    using Pairs = std::vector<std::pair<QString, QString>>;
    // The empty value travelled as the byte 0x01 and is read back as empty, so the placeholder
    // does not reach the reader of a request.
    EXPECT_EQ(p[2].Pairs, (Pairs{{QStringLiteral("1"), QStringLiteral("one")},
                                 {QStringLiteral("2"), QString()}}));
    EXPECT_EQ(p[3].Type, TParamType::global);
    EXPECT_EQ(p[3].Pairs, (Pairs{{QStringLiteral("0"), QStringLiteral("g")}}));
    EXPECT_EQ(p[4].Type, TParamType::empty);
    EXPECT_EQ(p[5].Type, TParamType::stream);
    EXPECT_EQ(p[5].Value, QStringLiteral("stream"));
}

TEST(WireParseTest, CommandsAndEmptyParts) {
    const auto connect =
        Parse(Wire::BuildConnectMessage(QStringLiteral("10.0.0.1"), QStringLiteral("ws")));
    ASSERT_EQ(connect.Status, Wire::TParseStatus::Complete);
    EXPECT_TRUE(connect.Request.IsCommand);
    EXPECT_EQ(connect.Request.Name, QStringLiteral("TCPConnect"));
    ASSERT_EQ(connect.Request.Params.size(), 3u);
    EXPECT_EQ(connect.Request.Params[0].Value, QStringLiteral("10.0.0.1"));
    // The "0" that BuildConnectMessage puts between address and name by itself.
    EXPECT_EQ(connect.Request.Params[1].Value, QStringLiteral("0"));
    EXPECT_EQ(connect.Request.Params[2].Value, QStringLiteral("ws"));

    const auto bye = Parse(Wire::BuildGoodbyeMessage());
    ASSERT_EQ(bye.Status, Wire::TParseStatus::Complete);
    EXPECT_TRUE(bye.Request.IsCommand);
    EXPECT_EQ(bye.Request.Name, QStringLiteral("#BYE#"));
    EXPECT_TRUE(bye.Request.Params.empty());

    TParams none;
    const auto plain = Parse(Call(QStringLiteral("P"), none));
    ASSERT_EQ(plain.Status, Wire::TParseStatus::Complete);
    // The section "54f" on its own is read as no parameters, although a 4f among other entries
    // comes back as an entry of the empty kind, as in the round trip above.
    EXPECT_TRUE(plain.Request.Params.empty());

    TParams emptyList;
    emptyList[0].PType = TParamType::list;
    const auto list = Parse(Call(QStringLiteral("P"), emptyList));
    ASSERT_EQ(list.Status, Wire::TParseStatus::Complete);
    // An empty list is sent as "52000f" and stays one parameter without pairs, unlike a call
    // without parameters.
    ASSERT_EQ(list.Request.Params.size(), 1u);
    EXPECT_TRUE(list.Request.Params[0].Pairs.empty());
}

TEST(WireParseTest, EveryTruncationNeedsMore) {
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("abc");
    params[1].PType = TParamType::list;
    params[1].Mult[QStringLiteral("a")] = QStringLiteral("1");
    params[1].Mult[QStringLiteral("b")] = QString();
    params[2].PType = TParamType::empty;
    for (const QByteArray& message :
         {Call(QStringLiteral("NAME"), params), Wire::BuildGoodbyeMessage(),
          Wire::BuildConnectMessage(QStringLiteral("::1"), QStringLiteral("h"))}) {
        // Starts at 0, so an empty buffer also asks for more. A cut may fall inside the header, a
        // length or a value, and must never be taken for garbage, or a message arriving in pieces
        // would be refused.
        for (qsizetype n = 0; n < message.size(); ++n)
            EXPECT_EQ(Parse(message.left(n)).Status, Wire::TParseStatus::NeedMore)
                << "prefix " << n;
        EXPECT_EQ(Parse(message).Status, Wire::TParseStatus::Complete);
    }
}

TEST(WireParseTest, GarbageIsInvalid) {
    // Several entries have no end mark, the HTTP line among them: bytes that cannot begin a
    // message are refused at once rather than answered with NeedMore.
    const std::vector<QByteArray> garbage = {
        Bytes("GET / HTTP/1.1\r\n"),
        Bytes("[QJN]12302"), // unknown kind
        Bytes("[QJN]11002"), // width 0
        Bytes("[QJN]11302\x01"
              "0\x01"
              "P\x04"), // call without parameter section
        Bytes("[QJN]11302\x01"
              "0\x01"
              "P6f\x04"), // no parameter section marker
        Bytes("[QJN]11302\x01"
              "0\x01"
              "P57f\x04"), // unknown parameter type
        Bytes("[QJN]11302\x01"
              "0\x01"
              "P50x1af\x04"), // length not a number
        Bytes("[QJN]11302\x01"
              "0\x01"
              "P50001ax\x04"), // value not followed by f
        Bytes("[QJN]11302\x01"
              "0\x01"
              "P52001a001bx\x04"), // pair not followed by t or f
        Bytes("[QJN]11302\x01"
              "0\x01"
              "P54x\x04"), // empty kind not followed by f
    };
    for (const QByteArray& g : garbage) {
        const auto r = Parse(g);
        EXPECT_EQ(r.Status, Wire::TParseStatus::Invalid) << g.toStdString();
        EXPECT_FALSE(r.Error.isEmpty());
    }
}

// The message written into the buffer of the call before, whatever that one held: longer and
// shorter messages, values past the first room, text off ASCII after ASCII, empty list values.
TEST(WireCodecTest, ReusedBufferBuildsTheSameBytesAsThePackedPieces) {
    const TAnsiCodec& codec = TAnsiCodec::Wire();
    // Assembles the expected bytes piece by piece from SPack and LPack, separately from the
    // in-place builder under test. Its second pair is the empty value, always written as 0x01.
    const auto packed = [&](const QString& name, const QString& literal, const QString& listed) {
        QByteArray m = "[QJN]11302" + Wire::SPack(codec.Encode(QStringLiteral("1.2"))) +
                       Wire::SPack(codec.Encode(name)) + "50" + Wire::LPack(codec.Encode(literal)) +
                       "f2" + Wire::LPack("1") + Wire::LPack(codec.Encode(listed)) + "t" +
                       Wire::LPack("2") + Wire::LPack("\x01") + "f\x04";
        return m;
    };
    struct TCase {
        QString Name, Literal, Listed;
    };
    // The order matters, as each message overwrites the one before: a long one is followed by a
    // short one, and later the longest by one with an empty literal. In the fourth case both
    // values have 999 characters, the limit, the listed one ending in a euro sign that is a single
    // byte on the wire.
    const TCase cases[] = {
        {QStringLiteral("KXPL A"), QString(600, u'x'), QStringLiteral("short")},
        {QStringLiteral("KXPL B"), QStringLiteral("y"), QString()},
        {QStringLiteral("KXPL \u00c5LESUND"), QStringLiteral("caf\u00e9 \u20ac"),
         QStringLiteral("ASCII then \u201cquoted\u201d")},
        {QStringLiteral("KXPL C"), QString(999, u'z'), QString(998, u'w') + QChar(0x20AC)},
        {QStringLiteral("KXPL D"), QString(), QStringLiteral("tail")},
    };
    QByteArray reused;
    // The second pass lets the first case follow the last one, so it too is written over an old
    // message and not only into a new buffer.
    for (int pass = 0; pass < 2; ++pass)
        for (const TCase& c : cases) {
            // Made anew for every message, because building writes the placeholder into the list
            // and a second use would no longer start from an empty value.
            TParams params;
            params[0].PType = TParamType::literal;
            params[0].Value = c.Literal;
            params[1].PType = TParamType::list;
            params[1].Mult[QStringLiteral("1")] = c.Listed;
            params[1].Mult[QStringLiteral("2")] = QString();
            Wire::BuildCallMessage(reused, c.Name, QStringLiteral("1.2"), params);
            // The expected side needs the placeholder spelled out, since packing an empty string
            // would give 000.
            const QString listed = c.Listed.isEmpty() ? QStringLiteral("\x01") : c.Listed;
            EXPECT_EQ(reused, packed(c.Name, c.Literal, listed)) << c.Name.toStdString();
        }
}

// Decoding in blocks gives every byte its character wherever it falls, ASCII or not.
TEST(WireCodecTest, DecodingMatchesByteByByte) {
    const TAnsiCodec& codec = TAnsiCodec::Wire();
    QByteArray bytes;
    // Every seventh byte is 0x80 or above and the others run from 0x20 to 0x79, so ASCII runs are
    // short and broken at changing places.
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i % 7 == 0 ? 0x80 + i % 128 : 0x20 + i % 90));
    // Starts and lengths sit just below, at and above 16 and 32, where a decoder working in blocks
    // passes from whole blocks to the remainder. The largest slice ends at 217, well within the
    // 300 bytes.
    for (const qsizetype from : {0, 1, 15, 16, 17})
        for (const qsizetype length : {0, 1, 15, 16, 17, 31, 32, 33, 200}) {
            const QByteArrayView slice = QByteArrayView(bytes).sliced(from, length);
            QString expected;
            // Each byte is decoded alone, where no block can form, which gives the reference for
            // the whole slice.
            for (const char b : slice)
                expected += codec.Decode(QByteArrayView(&b, 1));
            EXPECT_EQ(codec.Decode(slice), expected) << from << "+" << length;
        }
    // Checked on its own, because the comparison above cannot tell a null string from an empty
    // one.
    EXPECT_TRUE(codec.Decode(QByteArrayView()).isNull());
}

} // namespace
