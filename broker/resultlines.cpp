#include "resultlines.h"

#include "exceptions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

constexpr quint32 kCrLf = 0x80000000u;
constexpr qsizetype kMaxText = 0x7FFFFFFF;

void CheckSize(qsizetype size) {
    if (size > kMaxText)
        throw Exception(QStringLiteral("The result of ") + QString::number(size) +
                        QStringLiteral(" characters is too large to be read."));
}

// The ends of the lines found so far, written through a pointer into a block allocated once for
// the expected count (no filling first) and grown by copying when a text's lines turn out
// shorter than its start promised.
class TEndWriter {
public:
    explicit TEndWriter(qsizetype expected) { Allocate(std::max<qsizetype>(expected, 64), 0); }
    // Room for a whole block of breaks (kBlock) at the write position.
    void Room() {
        if (FLimit - FOut < kBlock) Allocate(FCapacity * 2, Count());
    }
    void Put(quint32 end) { *FOut++ = end; }
    qsizetype Count() const { return FOut - FData.data(); }
    QList<quint32> Take() {
        FData.size = Count();
        return QList<quint32>(std::move(FData));
    }
    static constexpr qsizetype kBlock = 16;

private:
    void Allocate(qsizetype capacity, qsizetype count) {
        QArrayDataPointer<quint32> block(QTypedArrayData<quint32>::allocate(capacity + kBlock));
        if (count > 0) std::memcpy(block.data(), FData.data(), size_t(count) * sizeof(quint32));
        FData.swap(block);
        FCapacity = capacity;
        FOut = FData.data() + count;
        FLimit = FData.data() + capacity + kBlock;
    }

    QArrayDataPointer<quint32> FData;
    qsizetype FCapacity = 0;
    quint32* FOut = nullptr;
    quint32* FLimit = nullptr;
};

// One break at `pos`: its first character becomes the line's terminating zero.
inline void Break(char16_t* chars, qsizetype pos, bool crlf, TEndWriter& out) {
    chars[pos] = 0;
    out.Put(quint32(pos) | (crlf ? kCrLf : 0));
}

// The lines to expect in the text, from the breaks in its first stretch.
qsizetype ExpectedLines(const char16_t* chars, qsizetype n) {
    const qsizetype sample = std::min<qsizetype>(n, 8192);
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < sample; ++i)
        if (chars[i] == u'\n' || (chars[i] == u'\r' && chars[i + 1] != u'\n')) ++breaks;
    return qsizetype(double(breaks) * double(n) / double(sample) * 1.1) + 1;
}

// Finds every break in one pass, sixteen characters at a time where the processor allows: a
// CR and an LF right after it are one break, every other CR or LF is one. chars[n] must be
// readable (a string's terminating zero).
void ScanBreaks(char16_t* chars, qsizetype n, TEndWriter& out) {
    qsizetype i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
    unsigned carry = 0; // 1 when the last character of the block before was a CR
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i + 8));
        const unsigned crs = unsigned(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(b, cr))));
        const unsigned lfs = unsigned(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf))));
        if ((crs | lfs) == 0) {
            carry = 0;
            continue;
        }
        // An LF right after a CR ends nothing; a CR right before an LF starts a CR LF.
        const unsigned pairedLfs = lfs & ((crs << 1) | carry);
        const unsigned nextLf = chars[i + 16] == u'\n' ? 1u : 0u;
        const unsigned pairingCrs = crs & ((lfs >> 1) | (nextLf << 15));
        unsigned ends = (crs | lfs) & ~pairedLfs & 0xFFFFu;
        carry = (crs >> 15) & 1u;
        out.Room();
        while (ends != 0) {
            const int bit = std::countr_zero(ends);
            Break(chars, i + bit, (pairingCrs >> bit) & 1u, out);
            ends &= ends - 1;
        }
    }
    // A CR closing the last block pairs with an LF that starts the rest.
    if (carry != 0 && i < n && chars[i] == u'\n') ++i;
#endif
    for (; i < n; ++i) {
        if (chars[i] != u'\r' && chars[i] != u'\n') continue;
        const bool crlf = chars[i] == u'\r' && i + 1 < n && chars[i + 1] == u'\n';
        out.Room();
        Break(chars, i, crlf, out);
        if (crlf) ++i;
    }
}

} // namespace

TResultLines::TResultLines(std::initializer_list<QString> lines) {
    for (const QString& line : lines)
        append(line);
}

TResultLines::TResultLines(const QStringList& lines) {
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 1;
    CheckSize(total);
    FText.reserve(total);
    FEnds.reserve(lines.size());
    for (const QString& line : lines)
        append(line);
}

TResultLines TResultLines::FromText(QString text) {
    TResultLines result;
    const qsizetype n = text.size();
    if (n == 0) return result;
    CheckSize(n);
    char16_t* chars = reinterpret_cast<char16_t*>(text.data()); // the text's own block now
    TEndWriter out(ExpectedLines(chars, n));
    ScanBreaks(chars, n, out);
    const qsizetype count = out.Count();
    result.FEnds = out.Take();
    // The last line without a final break ends at the text's own terminating zero.
    if (count == 0 || result.NextStart() < n) result.FEnds.append(quint32(n));
    result.FText = std::move(text);
    return result;
}

QString TResultLines::at(qsizetype i) const {
    const QStringView line = view(i);
    QTypedArrayData<char16_t>* block = const_cast<QString&>(FText).data_ptr().d_ptr();
    block->ref();
    return QString(QString::DataPointer(block, const_cast<char16_t*>(line.utf16()), line.size()));
}

qsizetype TResultLines::indexOf(QStringView line, qsizetype from) const {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < size(); ++i)
        if (view(i) == line) return i;
    return -1;
}

QString TResultLines::join(QStringView separator) const {
    if (isEmpty()) return {};
    qsizetype total = separator.size() * (size() - 1);
    for (qsizetype i = 0; i < size(); ++i)
        total += view(i).size();
    QString out(total, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < size(); ++i) {
        if (i > 0) {
            std::memcpy(p, separator.utf16(), size_t(separator.size()) * sizeof(char16_t));
            p += separator.size();
        }
        const QStringView line = view(i);
        std::memcpy(p, line.utf16(), size_t(line.size()) * sizeof(char16_t));
        p += line.size();
    }
    return out;
}

TResultLines TResultLines::mid(qsizetype pos, qsizetype length) const {
    TResultLines result;
    pos = std::clamp<qsizetype>(pos, 0, size());
    const qsizetype stop = length < 0 ? size() : std::min(size(), pos + length);
    if (pos >= stop) return result;
    const qsizetype base = Start(pos);
    const qsizetype until = std::min(Start(stop), FText.size());
    result.FText = FText.mid(base, until - base);
    result.FEnds.reserve(stop - pos);
    for (qsizetype i = pos; i < stop; ++i) {
        const quint32 e = FEnds.at(i);
        result.FEnds.append(quint32(qsizetype(e & kOffset) - base) | (e & kCrLf));
    }
    return result;
}

QStringList TResultLines::toStringList() const {
    QStringList lines;
    const qsizetype n = size();
    if (n == 0) return lines;
    lines.reserve(n);
    QTypedArrayData<char16_t>* block = const_cast<QString&>(FText).data_ptr().d_ptr();
    // The block's count is raised once for all the lines: nothing below can throw, the list's
    // room being reserved.
    block->ref_.fetchAndAddRelaxed(int(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView line = view(i);
        lines.emplace_back(
            QString::DataPointer(block, const_cast<char16_t*>(line.utf16()), line.size()));
    }
    return lines;
}

void TResultLines::clear() {
    FText.clear();
    FEnds.clear();
}

char16_t* TResultLines::PrepareAppend(qsizetype extra) {
    const qsizetype at = NextStart();
    CheckSize(at + extra);
    FText.resize(at + extra); // copies a block shared with others
    char16_t* chars = reinterpret_cast<char16_t*>(FText.data());
    // The last line's terminating zero was the string's own; it is part of the block now.
    if (at > 0) chars[FEnds.last() & kOffset] = 0;
    return chars;
}

void TResultLines::append(QStringView line) {
    // A line of this very block would move with it.
    const char16_t* own = reinterpret_cast<const char16_t*>(FText.constData());
    if (!line.isEmpty() && line.utf16() >= own && line.utf16() <= own + FText.size()) {
        const QString copy = line.toString();
        append(QStringView(copy));
        return;
    }
    const qsizetype at = NextStart();
    char16_t* chars = PrepareAppend(line.size() + 1);
    if (!line.isEmpty())
        std::memcpy(chars + at, line.utf16(), size_t(line.size()) * sizeof(char16_t));
    chars[at + line.size()] = 0;
    FEnds.append(quint32(at + line.size()));
}

void TResultLines::append(const TResultLines& other) {
    if (other.isEmpty()) return;
    if (&other == this) {
        const TResultLines copy = other;
        append(copy);
        return;
    }
    if (isEmpty()) {
        *this = other;
        return;
    }
    const qsizetype at = NextStart();
    const qsizetype length = std::min(other.NextStart(), other.FText.size());
    char16_t* chars = PrepareAppend(length);
    std::memcpy(chars + at, other.FText.constData(), size_t(length) * sizeof(char16_t));
    FEnds.reserve(FEnds.size() + other.size());
    for (const quint32 e : other.FEnds)
        FEnds.append(quint32(qsizetype(e & kOffset) + at) | (e & kCrLf));
}

bool operator==(const TResultLines& a, const TResultLines& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.view(i) != b.view(i)) return false;
    return true;
}

bool operator==(const TResultLines& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.view(i) != b[i]) return false;
    return true;
}

QStringList SplitResultLines(QString text) {
    return TResultLines::FromText(std::move(text)).toStringList();
}
