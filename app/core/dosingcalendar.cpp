/*
 * Lays a weekly schedule out over the dates up to the next draw, checks it and writes it as lines
 * of text. BuildDosingCalendar makes one cell a day, CalendarFault tests the tablets of those
 * cells against their milligrams, and CalendarLines joins each cell into a caret-separated line.
 * The cells are the only thing passed between the steps, and a cell's Hold flag decides both how
 * it is checked and how it is worded.
 */
#include "dosingcalendar.h"

#include "letterparams.h"
#include "scheduledisplay.h"

#include <QStringList>
#include <cmath>

namespace {

// A text as a number, in the locale the day fields use; fractions read as printed ("1½").
double TabletValue(const QString& text) {
    return double(TScheduleDisplay::DayValue(text));
}

} // namespace

// Two decimals, then trailing zeros and a bare point are cut: "7.50" becomes "7.5" and "10.00"
// becomes "10". The test for a point stops the loop there, or "10" would go on to "1".
QString CalendarNumber(double value) {
    QString text = QString::number(value, 'f', 2);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

QString TCalendarCell::FirstText() const {
    if (Hold) return CalendarText::NoWarfarin;
    return TabletsText + (Tablets <= 1 ? QStringLiteral(" tablet") : QStringLiteral(" tablets"));
}

QString TCalendarCell::SecondText() const {
    if (Hold) return QString();
    return QStringLiteral("= ") + MgText + QStringLiteral(" mg");
}

QList<TCalendarCell> BuildDosingCalendar(const TCalendarInput& in) {
    QList<TCalendarCell> cells;
    // Both end dates get a cell, so with a limit of 120 the longest calendar spans 119 days and
    // has 120 cells.
    if (!in.From.isValid() || !in.To.isValid() || in.To <= in.From ||
        in.From.daysTo(in.To) >= CalendarText::MostDays)
        return cells;
    const int held = in.HoldDays > 0 ? in.HoldDays : 0;
    for (QDate day = in.From; day <= in.To; day = day.addDays(1)) {
        TCalendarCell cell;
        cell.Day = day;
        cell.DrawDay = day == in.To;
        // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to 0, where the day
        // arrays begin.
        const size_t weekday = size_t(day.dayOfWeek() % 7); // Sunday first
        const int offset = int(in.From.daysTo(day));
        // A hold wins over the adjustment dose, and that wins over the weekly schedule. With
        // HoldDays 2, offsets 0 and 1 are held and the schedule starts at offset 2.
        if (offset < held) {
            cell.Hold = true;
            cell.TabletsText = QStringLiteral("0");
            cell.MgText = QStringLiteral("0");
        } else if (offset == 0 && !in.TakeTablets.trimmed().isEmpty()) {
            const QString tablets = in.TakeTablets.trimmed();
            cell.Tablets = TabletValue(tablets);
            cell.TabletsText = TabletFractionText(tablets);
            cell.MgText = CalendarNumber(cell.Tablets * in.Strength);
        } else {
            cell.Tablets = TabletValue(in.DayTablets[weekday]);
            cell.TabletsText = TabletFractionText(in.DayTablets[weekday]);
            // Taken as shown, not worked out from the tablets, so that CalendarFault has two
            // separate figures to compare.
            cell.MgText = in.DayMg[weekday];
        }
        // Both figures must be zero. Milligrams without tablets stay a dose cell, which
        // CalendarFault then reports.
        if (!cell.Hold && cell.Tablets <= 0 && TabletValue(cell.MgText) <= 0) cell.Hold = true;
        cells << cell;
    }
    return cells;
}

// Stops at the first wrong cell. The allowance grows with the strength, because a rounded tablet
// figure is multiplied by it: at 5 mg it is 0.03 mg, so 0.33 tablets (1.65 mg) pass for 1.67 mg.
QString CalendarFault(const QList<TCalendarCell>& cells, double strength) {
    for (const TCalendarCell& c : cells) {
        const double mg = TabletValue(c.MgText);
        const QString where = c.Day.toString(Qt::ISODate) + QStringLiteral(": ");
        if (c.Hold) {
            if (c.Tablets > 0 || mg > 0)
                return where + QStringLiteral("a dose on a day without warfarin");
            continue;
        }
        if (mg > 0 && c.Tablets <= 0) return where + QStringLiteral("milligrams without tablets");
        if (c.Tablets > 0 && mg <= 0) return where + QStringLiteral("tablets without milligrams");
        // The printed tablets carry at most two decimals.
        if (std::fabs(c.Tablets * strength - mg) > 0.005 * strength + 0.005)
            return where + c.TabletsText + QStringLiteral(" tablets of ") +
                   CalendarNumber(strength) + QStringLiteral(" mg are not ") + c.MgText +
                   QStringLiteral(" mg");
    }
    return QString();
}

QString CalendarLines(const QList<TCalendarCell>& cells, const QString& colour) {
    QStringList lines;
    for (const TCalendarCell& c : cells) {
        QString first = c.FirstText(), second = c.SecondText();
        // A caret inside a text would shift the pieces after it.
        first.remove(u'^');
        second.remove(u'^');
        // A draw day that is also held is marked "draw"; its amount and wording still show the
        // hold.
        const QString mark = c.DrawDay ? QStringLiteral("draw")
                             : c.Hold  ? QStringLiteral("hold")
                                       : QString();
        lines << QStringList{c.Day.toString(Qt::ISODate),
                             c.Hold ? QStringLiteral("0") : CalendarNumber(c.Tablets),
                             first,
                             second,
                             colour,
                             mark,
                             c.DrawDay ? CalendarText::DrawTag : QString()}
                     .join(u'^');
    }
    return lines.join(QStringLiteral("\r\n"));
}
