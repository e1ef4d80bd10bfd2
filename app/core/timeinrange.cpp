/*
 * Weights each gap between neighbouring results by its days and splits it at the goal limits.
 * SetResults and SetGoal both store their input and recompute everything, so they can come in
 * either order; the result appears once both have supplied enough.
 */
#include "timeinrange.h"

#include "datetext.h"
#include "goalrange.h"
#include "inrchart.h"
#include "kxfn.h"

#include <QLocale>
#include <algorithm>

namespace {

// The share of the segment from a to b (linear) that lies below `low`, and above `high`.
void SplitSegment(double a, double b, double low, double high, double* below, double* above) {
    // From 1.8 to 2.8 with limit 2, t is 0.2, so 20% lies below; in the other direction it is 1 -
    // 0.8, again 20%. The division is reached only when the ends lie on different sides of the
    // limit, so it is never by zero. A value equal to a limit counts as in range. The share above
    // uses the same function with all signs turned.
    const auto shareBelow = [](double from, double to, double limit) {
        if (from >= limit && to >= limit) return 0.0;
        if (from < limit && to < limit) return 1.0;
        const double t = (limit - from) / (to - from);
        return from < limit ? t : 1.0 - t;
    };
    *below = shareBelow(a, b, low);
    *above = shareBelow(-a, -b, -high);
}

} // namespace

QList<TInrResult> TTimeInRange::FromChart(const TInrChart& chart) {
    QList<TInrResult> results;
    for (const TChartPoint& p : chart.Points()) {
        const QDate day = ReadDateText(p.Label);
        if (day.isValid() && p.Y >= 0) results << TInrResult{day, p.Y};
    }
    return results;
}

void TTimeInRange::SetResults(const QList<TInrResult>& results, const QDate& today) {
    FResults = results;
    FToday = today;
    Compute();
}

void TTimeInRange::SetGoal(const QString& goal) {
    const TGoalRange range = ReadGoalRange(goal);
    FLow = range.Low;
    FHigh = range.High;
    FGoalRead = range.Valid;
    Compute();
}

void TTimeInRange::Compute() {
    // Reset first, so that the early returns below leave no figures from an earlier goal or result
    // list.
    FHasResult = false;
    FPercentIn = FPercentBelow = FPercentAbove = FDaysUsed = 0;
    QList<TInrResult> window;
    // This day itself is excluded and today is included: on 15 March the window starts with 16
    // March of the year before.
    const QDate from = FToday.addMonths(-WindowMonths);
    for (const TInrResult& r : FResults)
        if (r.Day.isValid() && r.Day > from && r.Day <= FToday) window << r;
    // Stable, so results of one day keep their incoming order: the first of them ends the segment
    // before that day, the last starts the one after.
    std::stable_sort(window.begin(), window.end(),
                     [](const TInrResult& a, const TInrResult& b) { return a.Day < b.Day; });
    // Counts every result in the window, also those next to a gap that is skipped, and is set even
    // when no percentage follows.
    FValuesUsed = int(window.size());
    if (window.size() < 2 || !FGoalRead) return;

    double daysIn = 0, daysBelow = 0, daysAbove = 0;
    for (qsizetype i = 1; i < window.size(); ++i) {
        const qint64 gap = window[i - 1].Day.daysTo(window[i].Day);
        if (gap <= 0 || gap > MaxGapDays) continue;
        double below = 0, above = 0;
        SplitSegment(window[i - 1].Value, window[i].Value, FLow, FHigh, &below, &above);
        daysBelow += below * double(gap);
        daysAbove += above * double(gap);
        // With goal 2-3, ten days from 2.5 to 3.5 give 5 days in range and 5 above.
        daysIn += (1.0 - below - above) * double(gap);
        FDaysUsed += double(gap);
    }
    // Reached with 0 when each gap was zero or too long; it also guards the divisions below.
    if (FDaysUsed <= 0) return;
    FHasResult = true;
    FPercentIn = 100.0 * daysIn / FDaysUsed;
    FPercentBelow = 100.0 * daysBelow / FDaysUsed;
    FPercentAbove = 100.0 * daysAbove / FDaysUsed;
}

QString TTimeInRange::Text() const {
    if (!FHasResult) return TimeInRangeText::NotEnough;
    const QLocale locale;
    return QStringLiteral("%1% in range, %2% below, %3% above (%4 INR values, %5 days)")
        .arg(locale.toString(FPercentIn, 'f', 1), locale.toString(FPercentBelow, 'f', 1),
             locale.toString(FPercentAbove, 'f', 1), QString::number(FValuesUsed),
             QString::number(qRound(FDaysUsed)));
}
