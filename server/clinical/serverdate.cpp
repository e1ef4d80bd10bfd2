/*
 * Converts between Qt dates and the two text forms the clinical code uses, the numeric server date
 * and the short date with slashes. FromDateTime builds on FromDate, and ToDateTime reads back what
 * either of them writes. ParseDateText is the lenient reader: it tries ToDateTime first and then
 * the slashed and dashed forms. Bad input is never reported as an error; it comes back as an empty
 * string or an invalid date, which callers have to check for.
 */
#include "serverdate.h"

#include <QRegularExpression>
#include <ctime>

namespace ServerDate {

// The year range keeps the year part at three digits, 000 to 999, so the result is always seven
// characters and sorts as text in date order. 5 March 1998 gives 298, 03 and 05, hence "2980305".
// An invalid or out-of-range date gives an empty string.
QString FromDate(const QDate& date) {
    if (!date.isValid() || date.year() < 1700 || date.year() > 2699) return {};
    return QStringLiteral("%1%2%3")
        .arg(date.year() - 1700, 3, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString FromDateTime(const QDateTime& when) {
    QString text = FromDate(when.date());
    if (text.isEmpty()) return text;
    const QTime t = when.time();
    QString fraction = QStringLiteral("%1%2%3")
                           .arg(t.hour(), 2, 10, QLatin1Char('0'))
                           .arg(t.minute(), 2, 10, QLatin1Char('0'))
                           .arg(t.second(), 2, 10, QLatin1Char('0'));
    // 09:05:00 starts as "090500" and ends as "0905"; the leading zero stays because it holds the
    // hour's place. Midnight loses all six digits, so no point is added and the text equals that
    // of the date alone. Milliseconds are not kept.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty()) text += QLatin1Char('.') + fraction;
    return text;
}

// The patterns are per thread: every session thread reads dates.
QDateTime ToDateTime(const QString& text) {
    thread_local const QRegularExpression form(
        QStringLiteral("^(\\d{3})(\\d{2})(\\d{2})(?:\\.(\\d{0,6}))?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const QDate date(m.captured(1).toInt() + 1700, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return {};
    // Puts back the trailing zeros that FromDateTime dropped, so padding has to be on the right:
    // "143" becomes "143000", which is 14:30:00, and a lone "1" means 10:00:00. A missing time
    // becomes midnight. The pattern checks only the digits, so an hour such as 24 is caught by the
    // validity test on the time.
    const QString hhmmss = m.captured(4).leftJustified(6, QLatin1Char('0'));
    const QTime time(hhmmss.left(2).toInt(), hhmmss.mid(2, 2).toInt(), hhmmss.mid(4, 2).toInt());
    if (!time.isValid()) return {};
    // Server dates carry no zone: labelled UTC, they compare and count without time-zone lookups,
    // which take a process-wide lock that every session thread would queue on.
    return QDateTime(date, time, Qt::UTC);
}

QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QDate ParseDateText(const QString& text) {
    QString t = text.trimmed();
    // The text is trimmed first, since a leading space would otherwise cut away the whole date.
    // The point of a server date is not a cut mark, so its time part stays for ToDateTime to
    // check.
    const qsizetype cut = t.indexOf(QRegularExpression(QStringLiteral("[@ ]")));
    if (cut >= 0) t.truncate(cut);
    if (t.isEmpty()) return {};
    if (const QDateTime server = ToDateTime(t); server.isValid()) return server.date();
    thread_local const QRegularExpression us(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    if (const auto m = us.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // The test is on the number of digits typed, not on the value: "3/5/49" is in 2049 and
        // "3/5/50" in 1950, while a year typed as "0049" stays year 49.
        if (m.captured(3).size() == 2) year += year < 50 ? 2000 : 1900;
        // An impossible day such as 2/30/2024 matches the pattern but yields an invalid QDate, so
        // a match does not mean that the date is usable.
        return QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
    }
    thread_local const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const auto m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

// The local clock fields are copied as they stand and only labelled UTC, with no conversion, so
// the result compares directly with what ToDateTime returns. Comparing it with a true UTC time
// would be off by the host's zone offset. It has whole seconds only.
QDateTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, local.tm_sec), Qt::UTC);
}

} // namespace ServerDate
