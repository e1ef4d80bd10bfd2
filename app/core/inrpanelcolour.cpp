#include "inrpanelcolour.h"

#include "kxfn.h"

TInrPanelColour InrPanelColour(const QString& shownInr, const QString& goal) {
    if (shownInr.startsWith(QStringLiteral("  "))) return TInrPanelColour::Unchanged;
    if (shownInr.contains(u'>') || shownInr.contains(u'<')) return TInrPanelColour::OutOfGoal;
    constexpr double kNotANumber = 999;
    const double inr = TextToNumberOr(shownInr, kNotANumber);
    if (shownInr.isEmpty() || goal.isEmpty() || inr == kNotANumber)
        return TInrPanelColour::Unchanged;
    const double low = TextToNumberOr(PieceAt(goal, u'-', 1), 0);
    const double high = TextToNumberOr(PieceAt(goal, u'-', 2), 0);
    return inr > high || inr < low ? TInrPanelColour::OutOfGoal : TInrPanelColour::InGoal;
}
