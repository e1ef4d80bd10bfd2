/*
 * Reads a calendar one line at a time, checking a day's pieces before adding it, so the returned
 * list holds only complete days in strictly rising order. The first fault ends the reading.
 */
#include "calendarlines.h"

#include <QStringList>

QList<TCalendarLine> ReadCalendarLines(const QString& text, QString* fault) {
    QList<TCalendarLine> days;
    // Unlike the blank test, the split below works on the untrimmed line, so a carriage return
    // left in place would end up in the tag.
    const QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    // A calendar longer than a year is not a dosing calendar.
    constexpr int MostDays = 400;
    int number = 0;
    for (const QString& line : lines) {
        ++number;
        if (line.trimmed().isEmpty()) continue;
        const QStringList p = line.split(u'^');
        const auto bad = [&](const QString& why) {
            *fault = QStringLiteral("has an unreadable line %1 (%2)").arg(number).arg(why);
            return days;
        };
        // Empty pieces are kept by the split and count: a line may leave texts, mark and tag blank
        // but still needs its six carets.
        if (p.size() != 7) return bad(QStringLiteral("seven pieces expected"));
        TCalendarLine day;
        day.Day = QDate::fromString(p[0], Qt::ISODate);
        if (!day.Day.isValid()) return bad(QStringLiteral("date"));
        bool ok = false;
        day.Tablets = p[1].toDouble(&ok);
        if (!ok || day.Tablets < 0 || day.Tablets > 50) return bad(QStringLiteral("tablets"));
        day.First = p[2];
        day.Second = p[3];
        day.Colour = QColor::fromString(p[4]);
        if (!day.Colour.isValid()) return bad(QStringLiteral("colour"));
        day.Mark = p[5];
        day.Tag = p[6];
        if (!day.Mark.isEmpty() && day.Mark != u"hold" && day.Mark != u"draw")
            return bad(QStringLiteral("mark"));
        // Comparing with the last day is enough, since those before it already rise; an equal day
        // is refused too.
        if (!days.isEmpty() && days.last().Day >= day.Day)
            return bad(QStringLiteral("days out of order"));
        // Tested before adding, so day 400 is taken and day 401 is the fault.
        if (days.size() >= MostDays) return bad(QStringLiteral("more than 400 days"));
        days << day;
    }
    return days;
}
