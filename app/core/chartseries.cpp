/*
 * Turns the chart's horizontal numbers into moments and finds the date range of the axis.
 * ChartDateTime tries a number as a server date and then as a day serial; DrawPoints falls back to
 * the label's date. BottomAxis works on the finished points and relies on their Msecs.
 */
#include "chartseries.h"

#include "datetext.h"
#include "inrchart.h"

#include <QLocale>
#include <cmath>

namespace {

constexpr int kYearOffset = 1700;
constexpr int kPadDays = 3;
// This is 1800-01-01 as a server date number, and the border between the two forms: smaller values
// are read as day serials.
constexpr double kFirstServerDate = 1000101;
constexpr int kDaySeconds = 86400;

} // namespace

QDateTime TChartSeries::ServerDateTime(const QString& dateNumber) {
    bool ok = false;
    const double value = dateNumber.trimmed().toDouble(&ok);
    return ok ? ServerDateTime(value) : QDateTime();
}

QDateTime TChartSeries::ServerDateTime(double dateNumber) {
    // The upper bound keeps the year part to three digits, at most 999.
    if (!std::isfinite(dateNumber) || dateNumber < kFirstServerDate || dateNumber >= 10000000)
        return {};
    const qint64 whole = qint64(std::floor(dateNumber));
    // 3260105 splits into 326, 01 and 05: 326 + 1700 is 2026, so 2026-01-05.
    const QDate day(int(whole / 10000) + kYearOffset, int(whole / 100 % 100), int(whole % 100));
    if (!day.isValid()) return {};
    // The fraction holds HHMMSS as digits after the point: .1 is 10:00, .0830 is 08:30.
    const QString digits = QString::number(dateNumber - double(whole), 'f', 6).mid(2).left(6);
    const int hour = digits.left(2).toInt(), minute = digits.mid(2, 2).toInt(),
              second = digits.mid(4, 2).toInt();
    const QTime time(hour, minute, second);
    // Digits that make no time, such as hour 24, leave the day at midnight.
    return QDateTime(day, time.isValid() ? time : QTime(0, 0));
}

QDateTime TChartSeries::DaySerialDateTime(double serial) {
    if (!std::isfinite(serial) || serial < 1 || serial >= kFirstServerDate) return {};
    // 46027.604167 gives day 46027 and 0.604167 * 86400, rounded to 52200 seconds, which is 14:30.
    const double whole = std::floor(serial);
    const QDate day = QDate(1899, 12, 30).addDays(qint64(whole));
    // Six decimals are a tenth of a second: round to the second, never into the next day.
    const int seconds = qMin(int(std::lround((serial - whole) * kDaySeconds)), kDaySeconds - 1);
    return QDateTime(day, QTime(0, 0).addSecs(seconds));
}

QDateTime TChartSeries::ChartDateTime(double x) {
    const QDateTime when = ServerDateTime(x);
    return when.isValid() ? when : DaySerialDateTime(x);
}

QList<TChartDrawPoint> TChartSeries::DrawPoints(const TInrChart& chart) {
    QList<TChartDrawPoint> points;
    const auto& source = chart.Points();
    points.reserve(source.size());
    for (int i = 0; i < source.size(); ++i) {
        QDateTime when = ChartDateTime(source[i].X);
        if (!when.isValid()) {
            const QDate day = ReadDateText(source[i].Label);
            if (!day.isValid()) continue;
            when = QDateTime(day, QTime(0, 0));
        }
        // MarkText takes the index in the chart, which runs ahead of this list once a point has
        // been skipped.
        points << TChartDrawPoint{when, when.toMSecsSinceEpoch(), source[i].Y, chart.MarkText(i),
                                  source[i].Label};
    }
    return points;
}

TBottomAxis TChartSeries::BottomAxis(const QList<TChartDrawPoint>& points, const QDate& today) {
    TBottomAxis axis;
    if (points.isEmpty()) {
        axis.From = QDateTime(today.addDays(-kPadDays), QTime(0, 0));
        axis.To = QDateTime(today.addDays(kPadDays), QTime(0, 0));
        axis.Anchor = today;
    } else {
        const TChartDrawPoint *first = &points.first(), *last = first;
        for (const auto& p : points) {
            // The points need not be in time order, so both ends are searched for. A single point
            // on 5 January gives an axis from 2 to 8 January, never one of no width.
            if (p.Msecs < first->Msecs) first = &p;
            if (p.Msecs > last->Msecs) last = &p;
        }
        axis.From = QDateTime(first->When.date().addDays(-kPadDays), QTime(0, 0));
        axis.To = QDateTime(last->When.date().addDays(kPadDays), QTime(0, 0));
        axis.Anchor = first->When.date();
    }
    return axis;
}
