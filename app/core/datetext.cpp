#include "datetext.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

int ReadNumber(const QString& text, bool* ok) {
    *ok = !text.isEmpty() && text.size() <= 4;
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 127) *ok = false;
    return *ok ? text.toInt() : 0;
}

} // namespace

QDate ReadDateText(const QString& text) {
    QString day = text.section(u'@', 0, 0).trimmed();
    day = day.section(u' ', 0, 0);
    const QStringList parts = day.split(u'/');
    if (parts.size() == 3) {
        bool okM = false, okD = false, okY = false;
        const int month = ReadNumber(parts[0], &okM);
        const int dayOfMonth = ReadNumber(parts[1], &okD);
        int year = ReadNumber(parts[2], &okY);
        if (okM && okD && okY) {
            if (parts[2].size() <= 2) year += year < 50 ? 2000 : 1900;
            return QDate(year, month, dayOfMonth);
        }
    }
    const QDate local = QLocale().toDate(day, QLocale::ShortFormat);
    if (local.isValid()) return local;
    return QDate::fromString(day, Qt::ISODate);
}

int CompareDay(const QDate& x, const QDate& y) {
    return x.isValid() && y.isValid() && x > y ? 2 : 1;
}

int WholeMonthsApart(const QDate& a, const QDate& b) {
    const double days = std::fabs(double(a.daysTo(b)));
    return int(days / 30.4375);
}
