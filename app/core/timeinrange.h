#pragma once
// Time in therapeutic range by the Rosendaal method: the INR is taken to change linearly between
// consecutive results, and each day between them counts as in, below or above the goal range by
// that line. Only results of the last 12 months before `today` take part, and a gap longer than
// 56 days between two results is not interpolated (its days are not counted). Results on the same
// day count once each but add no days. Recompute with SetGoal when the goal changes.
//
// Plain value; a goal text that reads as no range (ReadGoalRange) leaves the figure without a
// result.

#include <QDate>
#include <QList>
#include <QString>

struct TInrResult {
    QDate Day;
    double Value = 0;
};

class TInrChart;

class TTimeInRange {
public:
    static constexpr int MaxGapDays = 56;
    static constexpr int WindowMonths = 12;

    // The chart's points: the day from each point's label, the value without sign; points whose
    // label is not a date, or whose value is negative, are left out.
    static QList<TInrResult> FromChart(const TInrChart& chart);

    void SetResults(const QList<TInrResult>& results, const QDate& today);
    void SetGoal(const QString& goal);

    // At least two results in the window, a readable goal and at least one interpolated day.
    bool HasResult() const { return FHasResult; }
    double PercentIn() const { return FPercentIn; }
    double PercentBelow() const { return FPercentBelow; }
    double PercentAbove() const { return FPercentAbove; }
    int ValuesUsed() const { return FValuesUsed; }
    double DaysUsed() const { return FDaysUsed; }
    // "Not enough INR values", or the figure for the window.
    QString Text() const;

private:
    void Compute();

    QList<TInrResult> FResults;
    QDate FToday;
    bool FGoalRead = false;
    double FLow = 0, FHigh = 0;
    bool FHasResult = false;
    double FPercentIn = 0, FPercentBelow = 0, FPercentAbove = 0, FDaysUsed = 0;
    int FValuesUsed = 0;
};

namespace TimeInRangeText {
inline const QString NotEnough = QStringLiteral("Not enough INR values");
}
