#pragma once
// What the INR chart frame draws, derived from TInrChart: each point at the moment its horizontal
// value names, time of day included, with its value and mark text; the bottom axis range. A
// horizontal value is a day serial number (days since 30 Dec 1899, the time as the fraction, as the
// server sends it) or a server date number (year - 1700, month, day, then the time as hours,
// minutes, seconds); the two never overlap. Plain values; a point whose horizontal value names no
// moment falls back to the date of its label and is left out when that is not a date either.

#include <QDateTime>
#include <QList>
#include <QString>

class TInrChart;

struct TChartDrawPoint {
    QDateTime When;
    // When as milliseconds since the epoch, the chart's horizontal value: a local time takes a
    // time-zone lookup to convert, so it is converted once.
    qint64 Msecs = 0;
    double Value = 0;
    QString Mark;
    QString Label;
};

struct TBottomAxis {
    QDateTime From, To;
    QDate Anchor; // the first point's day (today without points): weekly ticks fall on it
};

class TChartSeries {
public:
    // 3260105.143 is 2026-01-05 14:30; invalid for anything else.
    static QDateTime ServerDateTime(const QString& dateNumber);
    static QDateTime ServerDateTime(double dateNumber);
    // 46027.604167 is 2026-01-05 14:30; invalid below 1 and from 1000101 on.
    static QDateTime DaySerialDateTime(double serial);
    // The moment of a horizontal value in either form.
    static QDateTime ChartDateTime(double x);

    static QList<TChartDrawPoint> DrawPoints(const TInrChart& chart);
    // The span of the points with a few days either side; a week around today with no points.
    static TBottomAxis BottomAxis(const QList<TChartDrawPoint>& points, const QDate& today);
};
