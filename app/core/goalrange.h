#pragma once
// The INR goal range read from its text, "low-high" ("2.0-3.0"): the one reader the chart, the
// time in therapeutic range and the last-INR panel share. The limits are the first two
// "-"-pieces, blanks around them ignored, written with the user's decimal separator or a point;
// limits given the wrong way round are put in order (as "Set Other Goal Range" does); a missing
// or unreadable limit gives no range. Plain value; never fails on odd text.

#include <QString>

struct TGoalRange {
    bool Valid = false;
    double Low = 0, High = 0;

    // The limits themselves are in goal.
    bool Contains(double inr) const { return Valid && inr >= Low && inr <= High; }
};

TGoalRange ReadGoalRange(const QString& goal);
