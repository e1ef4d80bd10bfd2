/*
 * Reads bars line by line and stops at the first fault, returning the bars before it.
 */
#include "barlines.h"

#include <QStringList>
#include <cmath>

// `fault` is written without a null check and left alone on success, so the caller passes a valid,
// empty string.
QList<TBarLine> ReadBarLines(const QString& text, QString* fault) {
    QList<TBarLine> bars;
    // A chart of more bars than fit a page is a list, not a chart.
    constexpr int MostBars = 40;
    int number = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        // Blank lines count too, so the number in the message matches the text.
        ++number;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        const auto bad = [&](const char* why) {
            *fault = QStringLiteral("has an unreadable line %1 (%2)")
                         .arg(number)
                         .arg(QString::fromLatin1(why));
            return bars;
        };
        // Splitting at the last caret lets a label hold carets: "a^b^3" is the label "a^b" with
        // the value 3.
        const qsizetype caret = trimmed.lastIndexOf(u'^');
        if (caret < 0) return bad("label^value expected");
        bool ok = false;
        const double value = trimmed.mid(caret + 1).toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0) return bad("value");
        if (bars.size() >= MostBars) return bad("more than 40 bars");
        bars << TBarLine{trimmed.left(caret).toString(), value};
    }
    return bars;
}
