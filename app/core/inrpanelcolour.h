#pragma once
// The colour of the last-INR panel: red with white text for a result with a comparison sign or
// outside the goal range, money green with black text inside it (the limits are in goal); a
// shown INR starting with two spaces, an empty INR or goal, a goal that reads as no range
// (ReadGoalRange), or a value that is not a number leave the panel as it is.

#include <QString>

enum class TInrPanelColour { Unchanged, InGoal, OutOfGoal };

TInrPanelColour InrPanelColour(const QString& shownInr, const QString& goal);
