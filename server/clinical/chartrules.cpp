/*
 * Turns flowsheet entry facts into two percentages, keeping no state between calls. PercentInGoal
 * and ShowRate each walk the entries once, skip what InWindow or their own rules exclude, and pass
 * two tallies to WholePercent. A skipped entry does not lower the figure, because it is left out
 * of the divisor too.
 */
#include "chartrules.h"

#include <cmath>

namespace ChartRules {

namespace {

// Today is day 0, so the oldest day counted is 364 days back; future dates are out.
bool InWindow(const QDate& date, const QDate& today) {
    return date.isValid() && date <= today && date.daysTo(today) < FigureWindowDays;
}

QString WholePercent(int part, int whole) {
    if (whole <= 0) return {};
    // For 1 of 8, 12.5 plus 0.5 is 13, so the result is "13".
    return QString::number(int(std::floor(100.0 * part / whole + 0.5)));
}

} // namespace

std::optional<TGoalRange> ParseGoal(const QString& goal) {
    const QStringList parts = goal.trimmed().split(QLatin1Char('-'));
    // A minus sign splits too, so "-1-3" gives three parts and is refused.
    if (parts.size() != 2) return std::nullopt;
    bool lowOk = false, highOk = false;
    const double low = parts[0].trimmed().toDouble(&lowOk);
    const double high = parts[1].trimmed().toDouble(&highOk);
    if (!lowOk || !highOk || low > high) return std::nullopt;
    return TGoalRange{low, high};
}

TInGoal InGoal(const QString& inr, const TGoalRange& goal) {
    QString text = inr.trimmed();
    int side = 0;
    if (text.startsWith(QLatin1Char('>')))
        side = 1;
    else if (text.startsWith(QLatin1Char('<')))
        side = -1;
    if (side != 0) text = text.mid(1).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || text.isEmpty()) return TInGoal::NotANumber;
    // A mark makes one bound strict: ">2.0" against 2.0-3.0 is In (2.0 >= 2.0 and 2.0 < 3.0), and
    // so is "<3.0" (3.0 > 2.0 and 3.0 <= 3.0).
    const bool aboveLow =
        side > 0 ? value >= goal.Low : (side < 0 ? value > goal.Low : value >= goal.Low);
    const bool belowHigh =
        side > 0 ? value < goal.High : (side < 0 ? value <= goal.High : value <= goal.High);
    return aboveLow && belowHigh ? TInGoal::In : TInGoal::Out;
}

TFigure PercentInGoal(const std::vector<TEntryFacts>& entries, const QString& recordGoal,
                      bool stableOnly, const QDate& today) {
    int counted = 0, in = 0;
    const auto fallback = ParseGoal(recordGoal);
    for (const auto& e : entries) {
        if (!InWindow(e.Date, today) || (stableOnly && e.Complex)) continue;
        auto goal = ParseGoal(e.Goal);
        // An entry goal that is filled in but unreadable falls back to the record's goal just as
        // an empty one does.
        if (!goal) goal = fallback;
        if (!goal) continue;
        const TInGoal verdict = InGoal(e.Inr, *goal);
        if (verdict == TInGoal::NotANumber) continue;
        ++counted;
        if (verdict == TInGoal::In) ++in;
    }
    return {WholePercent(in, counted), counted};
}

TFigure ShowRate(const std::vector<TEntryFacts>& entries, const QDate& today) {
    int counted = 0, kept = 0;
    for (const auto& e : entries) {
        if (!InWindow(e.Date, today)) continue;
        const QString code = e.VisitCode.trimmed();
        if (code == QLatin1String("0") || code == QLatin1String("1"))
            ++kept;
        else if (code != QLatin1String("2") && code != QLatin1String("3"))
            continue;
        // Reached only with codes 0 to 3: the codes 0, 1, 2 and a blank give 2 kept of 3 counted,
        // "67".
        ++counted;
    }
    return {WholePercent(kept, counted), counted};
}

} // namespace ChartRules
