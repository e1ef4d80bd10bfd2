/*
 * Checks a typed goal range and picks the warning for leaving the goal; the numbers read here
 * serve only to validate and compare, while the goal is built from the typed texts.
 */
#include "goalchoice.h"

#include "goalrange.h"

#include <QLocale>

namespace {

// A limit read on its own: the goal reader takes it as a range from itself to itself.
std::optional<double> ReadLimit(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // "2.5" becomes "2.5-2.5"; "-1" becomes "-1--1", whose first piece is empty, so a negative
    // limit is refused.
    const TGoalRange r = ReadGoalRange(text + u'-' + text);
    if (!r.Valid) return std::nullopt;
    return r.Low;
}

} // namespace

TOtherGoal OtherGoalRange(const QString& min, const QString& max) {
    TOtherGoal result;
    result.Min = min;
    result.Max = max;
    const auto low = ReadLimit(min), high = ReadLimit(max);
    if (!low || !high) {
        result.Warning = TChoiceWarning{GoalText::Incomplete, GoalText::IncompleteCaption};
        return result;
    }
    // Compared as numbers but swapped as texts: "10" and "9.0" give the goal "9.0-10".
    if (*low > *high) {
        result.Swapped = true;
        std::swap(result.Min, result.Max);
    }
    result.Goal = result.Min + u'-' + result.Max;
    return result;
}

std::optional<TChoiceWarning> GoalLeaveWarning(bool newPatient, const QString& goal,
                                               bool otherRangeOpen) {
    // Tested before otherRangeOpen, so an open range group does not excuse a new patient's empty
    // goal.
    if (newPatient && goal.isEmpty())
        return TChoiceWarning{GoalText::Required, GoalText::RequiredCaption};
    if (otherRangeOpen) return std::nullopt;
    if (goal == GoalText::Other)
        return TChoiceWarning{GoalText::NoSpecific, GoalText::RequiredCaption};
    return std::nullopt;
}
