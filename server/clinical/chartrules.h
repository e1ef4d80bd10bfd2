#pragma once
// The figures the client only displays, computed from stored flowsheet entries. Pure rules,
// no store access, so they are tested on their own (the rules are written out in README.md).
//
// Both figures look back FigureWindowDays from today, count only completed entries, and give the
// percentage as a whole number (half rounds up). A figure with nothing counted has an empty
// percentage.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace ChartRules {

constexpr int FigureWindowDays = 365;

struct TGoalRange {
    double Low = 0;
    double High = 0;
};

// "2.0-3.0" → {2.0, 3.0}; nullopt unless two numbers with Low <= High.
std::optional<TGoalRange> ParseGoal(const QString& goal);

enum class TInGoal { NotANumber, In, Out };
// An INR text against a goal: bounds are inclusive; ">x" counts as just above x and "<x" as just
// below x, so ">3.0" is out of 2.0-3.0 and "<2.0" too.
TInGoal InGoal(const QString& inr, const TGoalRange& goal);

// One completed flowsheet entry as the figures see it.
struct TEntryFacts {
    QDate Date;   // the INR date (invalid when unreadable: never counted)
    QString Inr;  // as filed, may be empty or carry ">"/"<"
    QString Goal; // the goal filed with the entry, empty when none
    bool Complex = false;
    QString VisitCode; // 0 on the scheduled day, 1 a day late, 2 later, 3 missed appointment
};

struct TFigure {
    QString Percent; // whole number, empty when nothing was counted
    int Counted = 0;
};

// Share of INR values inside the goal (the entry's goal, else `recordGoal`). `stableOnly`
// leaves out entries filed while the patient was complex.
TFigure PercentInGoal(const std::vector<TEntryFacts>& entries, const QString& recordGoal,
                      bool stableOnly, const QDate& today);
// Share of scheduled visits kept: visit codes 0 and 1 are kept, 2 and 3 are not; entries
// without one of these codes are not scheduled visits.
TFigure ShowRate(const std::vector<TEntryFacts>& entries, const QDate& today);

} // namespace ChartRules
