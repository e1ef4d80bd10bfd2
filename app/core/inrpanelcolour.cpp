/*
 * Classifies a shown INR against its goal by early returns whose order matters.
 */
#include "inrpanelcolour.h"

#include "goalrange.h"
#include "kxfn.h"

TInrPanelColour InrPanelColour(const QString& shownInr, const QString& goal) {
    if (shownInr.startsWith(QStringLiteral("  "))) return TInrPanelColour::Unchanged;
    // This comes before the goal is looked at, so ">5" is OutOfGoal even when the goal is empty.
    if (shownInr.contains(u'>') || shownInr.contains(u'<')) return TInrPanelColour::OutOfGoal;
    constexpr double kNotANumber = 999;
    const double inr = TextToNumberOr(shownInr, kNotANumber);
    if (shownInr.isEmpty() || goal.isEmpty() || inr == kNotANumber)
        return TInrPanelColour::Unchanged;
    const TGoalRange range = ReadGoalRange(goal);
    if (!range.Valid) return TInrPanelColour::Unchanged;
    return range.Contains(inr) ? TInrPanelColour::InGoal : TInrPanelColour::OutOfGoal;
}
