/*
 * Turns date texts into QDate and compares the results by day or by approximate month.
 * ReadDateText tries the month/day/year form first and falls back to the locale's short format and
 * then ISO. The comparisons accept invalid dates, so its result can be passed on unchecked.
 */
#include "datetext.h"

#include <QLocale>
#include <cmath>

namespace {

// Accepts one to four plain digits, so signs and blanks fail and the value stays within 9999.
int ReadNumber(QStringView text, bool* ok) {
    *ok = !text.isEmpty() && text.size() <= 4;
    if (!*ok) return 0;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QDate ReadDateText(QStringView text) {
    // The date stops at "@" (a time follows) and at the first blank after leading ones.
    if (const qsizetype at = text.indexOf(u'@'); at >= 0) text = text.left(at);
    QStringView day = text.trimmed();
    if (const qsizetype blank = day.indexOf(u' '); blank >= 0) day = day.left(blank);
    const qsizetype first = day.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : day.indexOf(u'/', first + 1);
    if (second >= 0 && day.indexOf(u'/', second + 1) < 0) {
        const QStringView yearText = day.mid(second + 1);
        bool okM = false, okD = false, okY = false;
        const int month = ReadNumber(day.left(first), &okM);
        const int dayOfMonth = ReadNumber(day.mid(first + 1, second - first - 1), &okD);
        int year = ReadNumber(yearText, &okY);
        if (okM && okD && okY) {
            // The length of the year text decides, not its value: "26" becomes 2026 and "75"
            // becomes 1975, but "0026" stays year 26.
            if (yearText.size() <= 2) year += year < 50 ? 2000 : 1900;
            // Three readable numbers settle the form. "13/40/2026" returns an invalid date here
            // and is not tried with the locale.
            return QDate(year, month, dayOfMonth);
        }
    }
    const QString other = day.toString();
    const QDate local = QLocale().toDate(other, QLocale::ShortFormat);
    if (local.isValid()) return local;
    return QDate::fromString(other, Qt::ISODate);
}

int CompareDay(const QDate& x, const QDate& y) {
    return x.isValid() && y.isValid() && x > y ? 2 : 1;
}

int WholeMonthsApart(const QDate& a, const QDate& b) {
    // daysTo() gives 0 when either date is invalid, so the result is then 0 months. The division
    // is cut off, not rounded: 365 days are 11.99 and count as 11.
    const double days = std::fabs(double(a.daysTo(b)));
    return int(days / 30.4375);
}
