#include "ansicodec.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned bytes map to the
// C1 controls of the same value so that decoding never loses a byte.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

TAnsiCodec& WireStorage() {
    static TAnsiCodec codec;
    return codec;
}

} // namespace

TAnsiCodec::TAnsiCodec(const QString& codePage) {
    const QString name = codePage.trimmed().toLower();
    for (int i = 0; i < 256; ++i)
        FToUnicode[i] = char16_t(i);
    if (name == u"windows-1252" || name == u"cp1252" || name.isEmpty()) {
        for (int i = 0; i < 32; ++i)
            FToUnicode[0x80 + i] = kCp1252High[i];
        FName = QStringLiteral("windows-1252");
        FValid = true;
    } else if (name == u"iso-8859-1" || name == u"latin1" || name == u"latin-1") {
        FName = QStringLiteral("iso-8859-1");
        FValid = true;
    } else {
        FName = codePage;
    }
}

char TAnsiCodec::EncodeOne(char32_t cp) const {
    if (cp < 0x80) return char(cp);
    if (cp <= 0xFFFF) {
        // The high half is small enough to search; it is not on any hot path for ASCII text.
        for (int i = 0x80; i < 256; ++i)
            if (FToUnicode[i] == cp) return char(i);
    }
    return '?';
}

QByteArray TAnsiCodec::Encode(QStringView text) const {
    // Plain ASCII, the usual case, is the same in every supported page.
    if (QtPrivate::isAscii(text)) return text.toLatin1();
    const qsizetype n = text.size();
    QByteArray out(n, Qt::Uninitialized);
    char* dst = out.data();
    qsizetype used = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            dst[used++] = char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            dst[used++] = '?';
        } else {
            dst[used++] = EncodeOne(c);
        }
    }
    out.truncate(used);
    return out;
}

QString TAnsiCodec::Decode(QByteArrayView bytes) const {
    const qsizetype n = bytes.size();
    if (n == 0) return QString::fromLatin1(bytes); // null or empty as the bytes are
    // One pass: sixteen ASCII bytes at a time are widened as they stand (the same in every
    // supported page), any other block goes through the table.
    QString out(n, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const uchar* src = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(v) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
        } else {
            for (qsizetype k = i; k < i + 16; ++k)
                dst[k] = FToUnicode[src[k]];
        }
    }
#endif
    for (; i < n; ++i)
        dst[i] = FToUnicode[src[i]];
    return out;
}

qsizetype TAnsiCodec::CharCount(QStringView text) {
    qsizetype count = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

const TAnsiCodec& TAnsiCodec::Wire() {
    return WireStorage();
}

// Called once at start, before any connection exists.
void TAnsiCodec::SetWire(const TAnsiCodec& codec) {
    WireStorage() = codec;
}
