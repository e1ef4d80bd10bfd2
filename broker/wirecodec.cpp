/*
 * Turns calls, commands and responses into wire bytes and reads requests back from them. Call
 * messages go through TMessageWriter, which writes straight into the caller's buffer, while
 * command messages and responses are put together from SPack and LPack pieces. In the other
 * direction ParseRequest checks the tag and header itself and lets TParser walk the parameters
 * over a TCursor. There a false return means either that bytes ran out or that the input is
 * malformed, and TParser::Fail tells which. Length prefixes are taken from the text as encoded for
 * the wire.
 */
#include "wirecodec.h"

#include "ansicodec.h"
#include "exceptions.h"

#include <algorithm>
#include <cstring>

namespace Wire {

namespace {

QByteArray Encode(const QString& text) {
    return TAnsiCodec::Wire().Encode(text);
}

[[noreturn]] void LPackTooLong(qsizetype length, int width) {
    throw Exception(QStringLiteral("In generation of message to server, call to LPack where "
                                   "Length of string of ") +
                    QString::number(length) +
                    QStringLiteral(" chars exceeds number of chars for output length (") +
                    QString::number(width) + u')');
}

// The zero-padded length prefix written in place; returns where the value goes.
char* AppendLength(QByteArray& out, qsizetype length, int width, qsizetype valueSize) {
    char digits[24];
    qsizetype rest = length, count = 0;
    // Digits come out lowest first and are copied back in reverse: 45 at width 3 is collected as
    // "54", padded with one zero and written as "045". The do loop makes a length of 0 yield one
    // digit.
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    // Checked before `out` is resized, so a value that is too long leaves the buffer as it was.
    if (count > width) LPackTooLong(length, width);
    const qsizetype at = out.size();
    out.resize(at + width + valueSize);
    char* p = out.data() + at;
    for (qsizetype k = 0; k < width - count; ++k)
        *p++ = '0';
    while (count > 0)
        *p++ = digits[--count];
    return p;
}

// LPack written straight into the message, without temporaries.
void AppendLPack(QByteArray& out, QByteArrayView value, int width = CountWidth) {
    char* p = AppendLength(out, value.size(), width, value.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!value.isEmpty()) std::memcpy(p, value.data(), size_t(value.size()));
}

// A call message written through a pointer into `out`, which grows when the room runs out and is
// cut to what was written at the end: messages are built per call, and most are a few short
// ASCII values, each copied once with no conversion and no call per byte.
class TMessageWriter {
public:
    explicit TMessageWriter(QByteArray& out)
        : FOut(out) {
        // The buffer is stretched over its whole capacity so that bytes can be stored through FP
        // without resizing each time. What lies beyond FP is leftover content until Finish() cuts
        // it off, so Finish() has to be the last step of every message.
        FOut.resize(std::max<qsizetype>(FOut.capacity(), 256));
        FP = FOut.data();
        FEnd = FP + FOut.size();
    }
    void Put(char c) {
        Room(1);
        *FP++ = c;
    }
    void Put(QByteArrayView bytes) {
        Room(bytes.size());
        if (!bytes.isEmpty()) std::memcpy(FP, bytes.data(), size_t(bytes.size()));
        FP += bytes.size();
    }
    // LPack with CountWidth digits of a text on the wire code page.
    void LPackText(const QString& text) {
        const qsizetype n = text.size();
        // The length test comes first because PutLength would drop digits above the width: 1000 at
        // width 3 would read "000". Longer or non-ASCII text is encoded and then judged by its
        // byte count, so 1000 ASCII characters end in the exception.
        if (n <= MaxLPackLength && PutAscii(text, CountWidth)) return;
        const QByteArray bytes = Encode(text);
        if (bytes.size() > MaxLPackLength) LPackTooLong(bytes.size(), CountWidth);
        PutLength(bytes.size(), CountWidth);
        Put(bytes);
    }
    // SPack of a text on the wire code page.
    void SPackText(const QString& text) {
        // Width 0 selects the single length byte. Text that does not qualify goes through SPack(),
        // which raises above 255 bytes.
        if (text.size() <= 255 && PutAscii(text, 0)) return;
        Put(SPack(Encode(text)));
    }
    void Finish() { FOut.resize(FP - FOut.data()); }

private:
    void Room(qsizetype n) {
        if (FEnd - FP >= n) return;
        // Resizing may move the block, so the position is kept as an offset and both pointers are
        // set again. With 256 bytes, 250 of them used and 20 wanted, the new size is max(512, 526)
        // = 526.
        const qsizetype at = FP - FOut.data();
        FOut.resize(std::max(FOut.size() * 2, at + n + 256));
        FP = FOut.data() + at;
        FEnd = FOut.data() + FOut.size();
    }
    // `width` decimal digits, or one length byte for width 0. The length fits (checked before).
    void PutLength(qsizetype length, int width) {
        if (width == 0) {
            Put(char(uchar(length)));
            return;
        }
        Room(width);
        // Filled from the right, which pads with zeros by itself: 45 at width 3 stores '5', '4',
        // then '0'.
        for (int k = width - 1; k >= 0; --k) {
            FP[k] = char('0' + length % 10);
            length /= 10;
        }
        FP += width;
    }
    // The length and the text when it is all ASCII, which is one byte per character on every
    // code page; false, with nothing written, otherwise.
    bool PutAscii(const QString& text, int width) {
        const qsizetype n = text.size();
        // Room for the length and the text is made in one go. PutLength then cannot trigger a move
        // of the buffer, which would leave `start` pointing into freed memory.
        Room((width == 0 ? 1 : width) + n);
        char* const start = FP;
        PutLength(n, width);
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        char16_t high = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Collecting the bits of all characters allows one test after the loop instead of a
            // branch per character: 0x41 | 0xE9 gives 0xE9, which is above 0x7F. The bytes copied
            // by then are given up by moving FP back to `start`.
            high |= chars[i];
            FP[i] = char(chars[i]);
        }
        if (high > 0x7F) {
            FP = start;
            return false;
        }
        FP += n;
        return true;
    }

    QByteArray& FOut;
    char* FP = nullptr;
    char* FEnd = nullptr;
};

void AppendParamSection(TMessageWriter& out, TParams& params) {
    out.Put('5');
    bool any = false;
    for (int i = 0; i < params.Count(); ++i) {
        // An empty slot is left out altogether; no placeholder marks its index on the wire.
        if (!params.At(i)) continue;
        TParamRecord& p = params[i];
        switch (p.PType) {
        case TParamType::literal:
        case TParamType::reference:
        case TParamType::stream:
            // The enumerator's number is the type character on the wire, and TParser::Params turns
            // it back the same way. Renumbering TParamType would therefore change the message
            // format.
            out.Put(char('0' + int(p.PType)));
            out.LPackText(p.Value);
            out.Put('f');
            break;
        case TParamType::list:
        case TParamType::global: {
            out.Put(char('0' + int(p.PType)));
            TMult& mult = p.Mult;
            const QList<TMult::Entry>& entries = mult.Entries();
            bool first = true;
            for (int k = 0; k < mult.Count(); ++k) {
                const QString& subscript = entries.at(k).Subscript;
                // The first empty subscript ends the list, and entries behind it are not sent. On
                // the wire a zero-length subscript followed by 'f' means the end, as Pairs() reads
                // it.
                if (subscript.isEmpty()) break;
                if (entries.at(k).Value.isEmpty())
                    mult.ValueAt(k) = QString(QChar(char16_t(EmptyListValue)));
                if (!first) out.Put('t');
                out.LPackText(subscript);
                out.LPackText(entries.at(k).Value);
                first = false;
            }
            // A list without pairs is sent as one zero-length subscript. The three zeros must
            // match CountWidth.
            if (first) out.Put("000");
            out.Put('f');
            break;
        }
        case TParamType::empty:
            out.Put("4f");
            break;
        case TParamType::undefined:
            // Skips `any = true` as well, so a call whose parameters are all undefined still gets
            // the "4f" below.
            continue;
        }
        any = true;
    }
    if (!any) out.Put("4f");
}

// The bytes are the tag, kind '0' for a command, the count width, two fixed characters and the
// word with its length byte, which is 10 for "TCPConnect".
QByteArray CommandHeader(const char* word) {
    QByteArray out("[QJN]10");
    out.append(char('0' + CountWidth));
    out.append("04");
    out.append(SPack(QByteArray(word)));
    return out;
}

// Reader over the request bytes; every read reports whether the bytes ran out.
class TCursor {
public:
    explicit TCursor(QByteArrayView bytes)
        : FBytes(bytes) {}
    bool AtEnd() const { return FPos >= FBytes.size(); }
    qsizetype Pos() const { return FPos; }
    bool Peek(char* c) const {
        if (AtEnd()) return false;
        *c = FBytes[FPos];
        return true;
    }
    bool Take(char* c) {
        if (!Peek(c)) return false;
        ++FPos;
        return true;
    }
    // Consumes nothing when fewer than n bytes are left. The view points into the request's own
    // bytes, so it has to be decoded while they still exist.
    bool Take(qsizetype n, QByteArrayView* out) {
        if (FBytes.size() - FPos < n) return false;
        *out = FBytes.sliced(FPos, n);
        FPos += n;
        return true;
    }

private:
    QByteArrayView FBytes;
    qsizetype FPos = 0;
};

// The readers return false for two reasons. Fail starts as NeedMore and is changed only by
// Invalid(), so a bare `return false` says that the bytes ran out.
struct TParser {
    TCursor In;
    int Width = CountWidth;
    TParseStatus Fail = TParseStatus::NeedMore;
    QString Error;

    bool Invalid(const char* why) {
        Fail = TParseStatus::Invalid;
        Error = QString::fromLatin1(why);
        return false;
    }
    bool Expect(char wanted, const char* why) {
        char c;
        if (!In.Take(&c)) return false;
        return c == wanted || Invalid(why);
    }
    bool ShortText(QString* out) {
        char len;
        QByteArrayView body;
        // Without the uchar cast a length byte of 200 would be negative where char is signed.
        if (!In.Take(&len) || !In.Take(uchar(len), &body)) return false;
        *out = TAnsiCodec::Wire().Decode(body);
        return true;
    }
    bool LongText(QString* out) {
        QByteArrayView digits;
        // Uses the width announced in the request's header rather than CountWidth. At most 9
        // digits are possible, so the length stays within 999,999,999 and cannot overflow.
        if (!In.Take(Width, &digits)) return false;
        qsizetype len = 0;
        for (char d : digits) {
            if (d < '0' || d > '9') return Invalid("length is not a number");
            len = len * 10 + (d - '0');
        }
        QByteArrayView body;
        if (!In.Take(len, &body)) return false;
        *out = TAnsiCodec::Wire().Decode(body);
        return true;
    }
    bool Pairs(TWireParam* p) {
        for (;;) {
            QString subscript;
            if (!LongText(&subscript)) return false;
            char c;
            // A zero-length subscript closes the list only if 'f' comes next. The byte is peeked
            // at because otherwise it is the first digit of the value's length: "000f" is an empty
            // list, while "000005hello" starts a pair with an empty subscript.
            if (subscript.isEmpty()) {
                if (!In.Peek(&c)) return false;
                if (c == 'f') {
                    In.Take(&c);
                    return true;
                }
            }
            QString value;
            if (!LongText(&value)) return false;
            // Undoes the substitution made when sending, so the reader sees the empty value again.
            if (value.size() == 1 && value[0] == QChar(char16_t(EmptyListValue))) value.clear();
            p->Pairs.emplace_back(std::move(subscript), std::move(value));
            if (!In.Take(&c)) return false;
            if (c == 'f') return true;
            if (c != 't') return Invalid("list pair not followed by t or f");
        }
    }
    bool Params(std::vector<TWireParam>* out) {
        for (;;) {
            char c;
            if (!In.Take(&c)) return false;
            // The end mark is accepted wherever a parameter could start, so a section with no
            // parameters at all is complete too.
            if (c == EndOfMessage) return true;
            TWireParam p;
            if (c < '0' || c > '5') return Invalid("unknown parameter type");
            p.Type = TParamType(c - '0');
            switch (p.Type) {
            case TParamType::literal:
            case TParamType::reference:
            case TParamType::stream:
                if (!LongText(&p.Value) || !Expect('f', "value not followed by f")) return false;
                break;
            case TParamType::list:
            case TParamType::global:
                if (!Pairs(&p)) return false;
                break;
            // Empty and undefined parameters carry no value, only the closing 'f'.
            default:
                if (!Expect('f', "empty parameter not followed by f")) return false;
            }
            out->push_back(std::move(p));
        }
    }
};

} // namespace

QByteArray LPack(const QByteArray& value, int width) {
    QByteArray out;
    out.reserve(width + value.size());
    AppendLPack(out, value, width);
    return out;
}

QByteArray SPack(const QByteArray& value) {
    if (value.size() > 255)
        throw Exception(QStringLiteral("In generation of message to server, call to SPack with "
                                       "Length of string of ") +
                        QString::number(value.size()) +
                        QStringLiteral(" chars which exceeds max of 255 chars"));
    QByteArray out;
    out.reserve(1 + value.size());
    out.append(char(uchar(value.size())));
    out.append(value);
    return out;
}

QByteArray BuildCallMessage(const QString& name, const QString& version, TParams& params) {
    QByteArray out;
    // The writer takes over this capacity, so a message of up to 256 bytes needs no further
    // allocation.
    out.reserve(256);
    BuildCallMessage(out, name, version, params);
    return out;
}

void BuildCallMessage(QByteArray& out, const QString& name, const QString& version,
                      TParams& params) {
    TMessageWriter writer(out);
    // ParseRequest reads the fields in this same order. For version "0", name "ABC" and no
    // parameters the message is "[QJN]11302", byte 1, "0", byte 3, "ABC", "54f" and 0x04.
    writer.Put("[QJN]11");
    writer.Put(char('0' + CountWidth));
    writer.Put("02");
    writer.SPackText(version);
    writer.SPackText(name);
    AppendParamSection(writer, params);
    writer.Put(EndOfMessage);
    writer.Finish();
}

QByteArray BuildConnectMessage(const QString& localAddress, const QString& localName) {
    QByteArray out = CommandHeader("TCPConnect");
    out.append('5');
    // Each value goes out as a type '0' parameter, so the fixed middle one becomes "00010f": type,
    // length 001, the value "0" and the closing 'f'.
    for (const QString& value : {localAddress, QStringLiteral("0"), localName}) {
        out.append('0');
        out.append(LPack(Encode(value)));
        out.append('f');
    }
    out.append(EndOfMessage);
    return out;
}

QByteArray BuildGoodbyeMessage() {
    QByteArray out = CommandHeader("#BYE#");
    // No parameter section is written; the parser accepts the end mark right after the name for
    // commands only.
    out.append(EndOfMessage);
    return out;
}

QByteArray BuildResponse(const QString& security, const QString& application, const QString& data) {
    const TAnsiCodec& codec = TAnsiCodec::Wire();
    // Cut after encoding, so the limit applies to bytes and SPack() cannot raise here.
    QByteArray out = SPack(codec.Encode(security).left(255));
    out.append(SPack(codec.Encode(application).left(255)));
    out.append(codec.Encode(data));
    out.append(EndOfMessage);
    return out;
}

TParseResult ParseRequest(QByteArrayView bytes) {
    TParseResult result;
    TParser p{TCursor(bytes), CountWidth, TParseStatus::NeedMore, QString()};
    // An argument such as p.Invalid(...) is evaluated before the body runs, so Fail and Error are
    // already set when they are copied. Unless the status is Complete, Consumed stays 0 and
    // Request may be partly filled.
    auto done = [&](bool ok) {
        if (ok) {
            result.Status = TParseStatus::Complete;
            result.Consumed = p.In.Pos();
        } else {
            result.Status = p.Fail;
            result.Error = p.Error;
        }
        return result;
    };

    QByteArrayView tag;
    // With fewer than 6 bytes "[QJ" is NeedMore, while "GET" is rejected at once instead of
    // waiting for more. No bytes at all count as a prefix too.
    if (!p.In.Take(6, &tag)) {
        // A prefix of the tag may still become a request.
        if (QByteArrayView("[QJN]1").startsWith(bytes)) return done(false);
        return done(p.Invalid("not a request"));
    }
    if (tag != "[QJN]1") return done(p.Invalid("not a request"));
    char kind, width, fixed1, fixed2;
    if (!p.In.Take(&kind)) return done(false);
    if (kind != '0' && kind != '1') return done(p.Invalid("unknown message kind"));
    if (!p.In.Take(&width)) return done(false);
    if (width < '1' || width > '9') return done(p.Invalid("bad count width"));
    p.Width = width - '0';
    // These two characters are read past without a comparison; this client sends "02" in calls and
    // "04" in commands.
    if (!p.In.Take(&fixed1) || !p.In.Take(&fixed2)) return done(false);

    TWireRequest& r = result.Request;
    r.IsCommand = kind == '0';
    if (!r.IsCommand && !p.ShortText(&r.Version)) return done(false);
    if (!p.ShortText(&r.Name)) return done(false);
    char c;
    if (!p.In.Take(&c)) return done(false);
    // For a command this is a complete message without parameters; for a call the right-hand side
    // runs and marks it Invalid.
    if (c == EndOfMessage) return done(r.IsCommand || p.Invalid("call without parameter section"));
    if (c != '5') return done(p.Invalid("parameter section expected"));
    if (!p.Params(&r.Params)) return done(false);
    // "54f" stands for "no parameters".
    if (r.Params.size() == 1 && r.Params[0].Type == TParamType::empty) r.Params.clear();
    return done(true);
}

} // namespace Wire
