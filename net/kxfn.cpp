/*
 * Supplies stateless text, number, date, list and checksum helpers. The piece readers first cut
 * the text at its first zero character and then work on views, so characters are copied when a
 * QString result is built. TPieces keeps such views for repeated reads, while PiecesFromTo walks
 * the line once for a range. Bad input ends in an empty text, a fallback, -1 or 0 rather than an
 * exception.
 */
#include "kxfn.h"

#include <QFile>
#include <QLocale>
#include <QStringView>
#include <array>
#include <cmath>

namespace {

// Text stops at the first zero character, as result lines always have.
QStringView UpToZero(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return zero < 0 ? QStringView(text) : QStringView(text).left(zero);
}

// Skips n - 1 delimiters and takes the text up to the next one. For "a^b^c" and n = 2, start is 2
// and end is 3, giving "b". The loop does not run for n of 1 or less, which therefore gives the
// first piece.
QStringView PieceView(QStringView text, QChar delimiter, int n) {
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype next = text.indexOf(delimiter, start);
        if (next < 0) return {};
        start = next + 1;
    }
    const qsizetype end = text.indexOf(delimiter, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Entry i is the result of running byte value i through eight single-bit steps, which lets
// FileCrc32 handle a whole byte with one lookup.
constexpr std::array<quint32, 256> MakeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> CrcTable = MakeCrcTable();

} // namespace

QString PieceAt(const QString& text, QChar delimiter, int n) {
    if (delimiter == QChar(u'\0'))
        return UpToZero(text).toString(); // nothing past the zero can be a piece
    return PieceView(UpToZero(text), delimiter, n).toString();
}

TPieces::TPieces(const QString& text, QChar delimiter) {
    const QStringView line = UpToZero(text);
    if (delimiter == QChar(u'\0')) {
        FPieces.append(line);
        return;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = line.indexOf(delimiter, start);
        if (end < 0) break;
        FPieces.append(line.mid(start, end - start));
        start = end + 1;
    }
    // The rest after the last delimiter is a piece even when empty, so FPieces holds at least one
    // element: "a^" gives "a" and "".
    FPieces.append(line.mid(start));
}

QStringView TPieces::Piece(int n) const {
    const qsizetype i = n < 1 ? 0 : n - 1;
    return i < FPieces.size() ? FPieces[i] : QStringView();
}

QString PiecesFromTo(const QString& text, QChar delimiter, int first, int last) {
    first = Larger(first, 1);
    if (first > last) return {};
    const QStringView line = UpToZero(text);
    QString result;
    // Walk the line once instead of searching it from the start for every piece.
    qsizetype start = 0;
    // Set once the line has run out. The loop still goes on to `last`, because the delimiters of
    // the missing pieces must be added.
    bool past = false;
    for (int i = 1; i <= last; ++i) {
        qsizetype end = past ? -1 : line.indexOf(delimiter, start);
        if (i >= first) {
            if (i > first) result += delimiter;
            if (!past) result += end < 0 ? line.mid(start) : line.mid(start, end - start);
        }
        if (end < 0)
            past = true;
        else
            start = end + 1;
    }
    return result;
}

double TextToNumberOr(const QString& text, double fallback) {
    QLocale locale;
    // Added to the locale's existing options, so that "1,234" is refused where the comma groups
    // digits.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Characters after the ninth are not looked at: "3240115.1x" passes here, and ServerDateNumber
// then gives -1 because the conversion fails.
bool IsServerDateText(const QString& text) {
    if (text.size() < 7) return false;
    for (qsizetype i = 0; i < 7; ++i)
        if (!IsAsciiDigit(text.at(i))) return false;
    if (text.size() == 7) return true;
    return text.at(7) == u'.' && (text.size() == 8 || IsAsciiDigit(text.at(8)));
}

double ServerDateNumber(const QString& text) {
    if (text.isEmpty() || !IsServerDateText(text)) return -1;
    // The server writes "." whatever the workstation's locale.
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : -1;
}

void CopyLines(const QStringList& source, QStringList& destination) {
    if (&source == &destination) return;
    destination = source;
}

void AppendLines(const QStringList& source, QStringList& destination) {
    const QStringList lines = source; // safe when both are the same list
    destination.append(lines);
}

int CountOccurrences(const QString& text, const QString& sub) {
    // An empty `sub` would match without moving `from` forward, and the loop below would not end.
    if (sub.isEmpty()) return 0;
    int count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(sub, from)) >= 0) {
        ++count;
        // Resuming behind the match keeps matches from overlapping: "aa" is found twice in "aaaa",
        // at 0 and 2.
        from += sub.size();
    }
    return count;
}

quint32 FileCrc32(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    constexpr qint64 BlockSize = 16383;
    std::array<char, BlockSize> block;
    quint32 crc = 0xFFFFFFFFu;
    for (;;) {
        const qint64 got = file.read(block.data(), BlockSize);
        // A read error discards the checksum so far, so a partly read file does not pass for a
        // complete one.
        if (got < 0) return 0;
        if (got == 0) break;
        for (qint64 i = 0; i < got; ++i)
            crc = CrcTable[(crc ^ quint8(block[size_t(i)])) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

QString PlainText(const QString& text, int tabWidth) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == 9) {
            // With a width of 8, a tab after "abc" adds 5 spaces and one after 8 characters adds
            // 8. Line breaks are already spaces in the result, so the count does not restart on a
            // new line.
            const qsizetype spaces = tabWidth < 1 ? 1 : tabWidth - result.size() % tabWidth;
            result += QString(spaces, u' ');
        } else if (code == 13 || code == 10 || code == 160) {
            // Each character is replaced by itself, so a CR LF pair gives two spaces.
            result += u' ';
        } else if ((code >= 32 && code <= 127) || code >= 161) {
            result += c;
        } else if (code >= 128 && code <= 159) {
            result += u'?';
        }
        // Every other control character is dropped.
    }
    qsizetype end = result.size();
    // Looks at two characters at a time and so leaves one trailing space: "ab" and three spaces
    // keep one. The test end > 1 keeps the index from going below 0.
    while (end > 1 && result.at(end - 1) == u' ' && result.at(end - 2) == u' ')
        --end;
    result.truncate(end);
    return result;
}
