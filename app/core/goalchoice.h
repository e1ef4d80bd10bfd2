#pragma once
// The INR goal choice's rules: the "Set Other Goal Range" group's OK, the checks on leaving the
// goal, and the key filters of the goal and of the two limits. Plain functions; the top panel
// shows what they give.

#include <QChar>
#include <QString>
#include <optional>

// A warning to show: its text and title.
struct TChoiceWarning {
    QString Text;
    QString Caption;
    bool operator==(const TChoiceWarning&) const = default;
};

// What OK of the other goal range does: warn, or set the goal (and swap the two fields first when
// the minimum is above the maximum).
struct TOtherGoal {
    std::optional<TChoiceWarning> Warning;
    bool Swapped = false;
    QString Min, Max; // the fields as they are to show
    QString Goal;     // minimum "-" maximum, as typed
};

// `min` and `max` as typed (user's decimal separator or a point). A limit that is empty, or that
// does not read as a number, leaves the record incomplete.
TOtherGoal OtherGoalRange(const QString& min, const QString& max);

// Leaving the goal: the warning to show, after which the focus returns; none to let it go.
// While the other range is being set nothing but the new patient's empty goal is checked.
std::optional<TChoiceWarning> GoalLeaveWarning(bool newPatient, const QString& goal,
                                               bool otherRangeOpen);

namespace GoalText {
inline const QString Other = QStringLiteral("Other");
inline const QString RequiredCaption = QStringLiteral("INR Goal Range Required");
inline const QString Required = QStringLiteral(
    "INR Goal Range is required for New Patients.\r\nPlease choose a valid range...");
inline const QString NoSpecific =
    QStringLiteral("No specific INR Goal Range entered.\r\nPlease specify a valid range...");
inline const QString IncompleteCaption = QStringLiteral("Incomplete Record");
inline const QString Incomplete = QStringLiteral("Please complete all fields");
} // namespace GoalText
