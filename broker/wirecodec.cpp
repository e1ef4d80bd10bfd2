#include "wirecodec.h"

#include "ansicodec.h"
#include "exceptions.h"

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
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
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

// LPack written straight into the message, without temporaries: messages are built per call.
void AppendLPack(QByteArray& out, QByteArrayView value, int width = CountWidth) {
    char* p = AppendLength(out, value.size(), width, value.size());
    if (!value.isEmpty()) std::memcpy(p, value.data(), size_t(value.size()));
}

// LPack of a text on the wire code page; ASCII, the usual case, is copied without converting.
void AppendLPackText(QByteArray& out, const QString& text) {
    if (!QtPrivate::isAscii(text)) {
        AppendLPack(out, Encode(text));
        return;
    }
    char* p = AppendLength(out, text.size(), CountWidth, text.size());
    for (const QChar c : text)
        *p++ = char(c.unicode());
}

void AppendParamSection(QByteArray& out, TParams& params) {
    out.append('5');
    bool any = false;
    for (int i = 0; i < params.Count(); ++i) {
        if (!params.At(i)) continue;
        TParamRecord& p = params[i];
        switch (p.PType) {
        case TParamType::literal:
        case TParamType::reference:
        case TParamType::stream:
            out.append(char('0' + int(p.PType)));
            AppendLPackText(out, p.Value);
            out.append('f');
            break;
        case TParamType::list:
        case TParamType::global: {
            out.append(char('0' + int(p.PType)));
            TMult& mult = p.Mult;
            bool first = true;
            for (int k = 0; k < mult.Count(); ++k) {
                const QString subscript = mult.Subscript(k);
                if (subscript.isEmpty()) break;
                QString& value = mult.ValueAt(k);
                if (value.isEmpty()) value = QString(QChar(char16_t(EmptyListValue)));
                if (!first) out.append('t');
                AppendLPackText(out, subscript);
                AppendLPackText(out, value);
                first = false;
            }
            if (first) AppendLPack(out, {});
            out.append('f');
            break;
        }
        case TParamType::empty:
            out.append("4f");
            break;
        case TParamType::undefined:
            continue;
        }
        any = true;
    }
    if (!any) out.append("4f");
}

// SPack of a text on the wire code page, written in place.
void AppendSPackText(QByteArray& out, const QString& text) {
    if (!QtPrivate::isAscii(text) || text.size() > 255) {
        out.append(SPack(Encode(text)));
        return;
    }
    out.append(char(uchar(text.size())));
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* p = out.data() + at;
    for (const QChar c : text)
        *p++ = char(c.unicode());
}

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
        if (!In.Take(&len) || !In.Take(uchar(len), &body)) return false;
        *out = TAnsiCodec::Wire().Decode(body);
        return true;
    }
    bool LongText(QString* out) {
        QByteArrayView digits;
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
            if (subscript.isEmpty()) {
                if (!In.Peek(&c)) return false;
                if (c == 'f') {
                    In.Take(&c);
                    return true;
                }
            }
            QString value;
            if (!LongText(&value)) return false;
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
    out.reserve(256);
    BuildCallMessage(out, name, version, params);
    return out;
}

void BuildCallMessage(QByteArray& out, const QString& name, const QString& version,
                      TParams& params) {
    out.resize(0);
    out.append("[QJN]11");
    out.append(char('0' + CountWidth));
    out.append("02");
    AppendSPackText(out, version);
    AppendSPackText(out, name);
    AppendParamSection(out, params);
    out.append(EndOfMessage);
}

QByteArray BuildConnectMessage(const QString& localAddress, const QString& localName) {
    QByteArray out = CommandHeader("TCPConnect");
    out.append('5');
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
    out.append(EndOfMessage);
    return out;
}

QByteArray BuildResponse(const QString& security, const QString& application, const QString& data) {
    const TAnsiCodec& codec = TAnsiCodec::Wire();
    QByteArray out = SPack(codec.Encode(security).left(255));
    out.append(SPack(codec.Encode(application).left(255)));
    out.append(codec.Encode(data));
    out.append(EndOfMessage);
    return out;
}

TParseResult ParseRequest(QByteArrayView bytes) {
    TParseResult result;
    TParser p{TCursor(bytes), CountWidth, TParseStatus::NeedMore, QString()};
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
    if (!p.In.Take(&fixed1) || !p.In.Take(&fixed2)) return done(false);

    TWireRequest& r = result.Request;
    r.IsCommand = kind == '0';
    if (!r.IsCommand && !p.ShortText(&r.Version)) return done(false);
    if (!p.ShortText(&r.Name)) return done(false);
    char c;
    if (!p.In.Take(&c)) return done(false);
    if (c == EndOfMessage) return done(r.IsCommand || p.Invalid("call without parameter section"));
    if (c != '5') return done(p.Invalid("parameter section expected"));
    if (!p.Params(&r.Params)) return done(false);
    // "54f" stands for "no parameters".
    if (r.Params.size() == 1 && r.Params[0].Type == TParamType::empty) r.Params.clear();
    return done(true);
}

} // namespace Wire
