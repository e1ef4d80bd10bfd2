/*
 * Cuts records into fields and lays out the tab stops that line them up. The setters parse comma
 * lists into numbers, Translate joins the chosen fields, and PixelTabs turns the positions into
 * pixels. TipTabStops then derives the tip's stops from those pixel values.
 */
#include "kxcolumns.h"

#include "kxlisterror.h"

#include <QFontMetrics>
#include <QStringList>
#include <cstdlib>

// Numbers of a comma list; zero and non-numbers skipped (negatives too when asked), at most 40.
static QList<int> ParseList(const QString& text, bool allowNegative) {
    QList<int> out;
    const QStringList parts = text.split(u',');
    for (const QString& part : parts) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        // "3, x, 0, 5" yields 3 and 5; bad entries are dropped without an error.
        if (!ok || v == 0 || (v < 0 && !allowNegative)) continue;
        out.append(v);
        if (out.size() == TKXColumns::MaxEntries) break;
    }
    return out;
}

void TKXColumns::SetPieces(const QString& text) {
    FPiecesText = text;
    FPieces = ParseList(text, false);
}

void TKXColumns::SetTabPositions(const QString& text) {
    const QList<int> tabs = ParseList(text, true);
    // Order is checked on absolute values because the sign only marks alignment: "10,-20,30"
    // passes, "20,-10" throws, and equal neighbours are allowed. Nothing is assigned until the
    // check is over, so a throw leaves text and list in step.
    for (qsizetype i = 1; i < tabs.size(); ++i)
        if (std::abs(tabs[i]) < std::abs(tabs[i - 1]))
            throw EKXListError(QStringLiteral("Tab positions must be in ascending order"));
    FTabText = text;
    FTabs = tabs;
}

QString TKXColumns::Piece(const QString& text, QChar delimiter, int n) {
    if (n < 1) n = 1;
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(delimiter, start);
        if (at < 0) return QString();
        start = at + 1;
    }
    const qsizetype end = text.indexOf(delimiter, start);
    // For field 2 of "A^B^C", start is 2 and end is 3, giving "B". The last field has no closing
    // delimiter, and a length of -1 makes mid run to the end.
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString TKXColumns::Translate(const QString& full) const {
    if (FPieces.isEmpty()) return full;
    const QChar sep = FTabs.isEmpty() ? QChar(u' ') : QChar(u'\t');
    QString out;
    for (int n : FPieces) {
        // A missing field adds nothing but its separator still follows, so later fields keep their
        // columns.
        out += Piece(full, FDelimiter, n);
        out += sep;
    }
    qsizetype len = out.size();
    while (len > 0 && (out[len - 1] == u' ' || out[len - 1] == u'\t'))
        --len;
    out.truncate(len);
    return out;
}

QList<int> TKXColumns::PixelTabs(int avgCharWidth) const {
    QList<int> out;
    out.reserve(FTabs.size());
    for (int t : FTabs)
        out.append(FInPixels ? t : t * avgCharWidth);
    return out;
}

int TKXColumns::AverageCharWidth(const QFontMetrics& metrics) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return metrics.horizontalAdvance(letters) / 52 + 1;
}

QList<int> TKXColumns::TipTabStops(const QList<int>& listPixelTabs, int avgCharWidth) {
    QList<int> out{1};
    for (int t : listPixelTabs) {
        if (out.size() == TipTabCount) break;
        out.append(t < 0 ? t + 1 : t - 1);
    }
    // A single list stop repeats at its own distance; otherwise stops come every 8 average
    // characters.
    const int interval = listPixelTabs.size() == 1 ? std::abs(listPixelTabs[0]) : 8 * avgCharWidth;
    if (interval <= 0) return out;
    const int last = listPixelTabs.isEmpty() ? 0 : std::abs(listPixelTabs.last());
    // This is the first multiple of the interval past the last stop. Stops 40 and -100 with a
    // character width of 7 give an interval of 56 and next = 112, so the tip gets 1, 39, -99, 111,
    // 167 and so on.
    int next = (last / interval + 1) * interval;
    while (out.size() < TipTabCount) {
        out.append(next - 1);
        next += interval;
    }
    return out;
}
