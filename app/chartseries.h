#pragma once
// What the INR chart frame draws, derived from TInrChart: each point at the moment its server
// date number names (year - 1700, month, day, then the time as hours, minutes, seconds), its
// value and mark text; the goal band from a goal text "low-high"; the bottom axis range and
// its tick count (ticks at least a week apart). Plain values; a point whose date number cannot
// be read falls back to the date of its label and is left out when that is not a date either.

#include <QDateTime>
#include <QList>
#include <QString>

class TInrChart;

struct TChartDrawPoint {
    QDateTime When;
    double Value = 0;
    QString Mark;
    QString Label;
};

struct TGoalRange {
    bool Valid = false;
    double Low = 0, High = 0;
};

struct TBottomAxis {
    QDateTime From, To;
    int TickCount = 2;
};

class TChartSeries {
public:
    static constexpr int TickDays = 7;
    static constexpr int MaxTicks = 8;

    // 3260105.143 is 2026-01-05 14:30; invalid for anything else.
    static QDateTime ServerDateTime(const QString& dateNumber);
    static QDateTime ServerDateTime(double dateNumber);
    static TGoalRange ReadGoal(const QString& goal);

    static QList<TChartDrawPoint> DrawPoints(const TInrChart& chart);
    // The span of the points with a few days either side; a week around today with no points.
    static TBottomAxis BottomAxis(const QList<TChartDrawPoint>& points, const QDate& today);
};
