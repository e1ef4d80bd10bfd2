/*
 * Keeps a table of code prefixes and goals and compares a patient's goal with it. Stored prefixes
 * and looked-up codes both pass through CodeKey, so case and outer spaces make no difference.
 */
#include "usualgoal.h"

#include "goalrange.h"

namespace {

QString CodeKey(const QString& code) {
    return code.trimmed().toUpper();
}

// The range as the clinic wrote it, with a dash between the limits.
QString RangeText(const QString& goal) {
    return goal.section(u'-', 0, 0).trimmed() + u'\u2013' + goal.section(u'-', 1, 1).trimmed();
}

} // namespace

void TUsualGoals::Read(const QStringList& lines) {
    // Each Read replaces the table instead of adding to it.
    FGoals.clear();
    for (const QString& line : lines) {
        const QString prefix = CodeKey(line.section(u'^', 0, 0));
        const QString goal = line.section(u'^', 1, 1).trimmed();
        if (prefix.isEmpty() || !ReadGoalRange(goal).Valid) continue;
        FGoals.append({prefix, goal});
    }
}

QString TUsualGoals::For(const QString& code) const {
    const QString key = CodeKey(code);
    if (key.isEmpty()) return {};
    // With "I48" and "I48.1" stored, "i48.19" takes the goal of "I48.1". For a repeated prefix the
    // earlier line wins, because only a longer one replaces it.
    const TUsualGoal* best = nullptr;
    for (const TUsualGoal& g : FGoals)
        if (key.startsWith(g.Prefix) && (!best || g.Prefix.size() > best->Prefix.size())) best = &g;
    return best ? best->Goal : QString();
}

QString TUsualGoals::Note(const QString& code, const QString& goal) const {
    const QString usualGoal = For(code);
    const TGoalRange usual = ReadGoalRange(usualGoal);
    // Also covers a code without an entry, whose goal text is empty.
    if (!usual.Valid) return {};
    const TGoalRange current = ReadGoalRange(goal);
    // A current goal that cannot be read fails this test and so gets the note.
    if (current.Valid && qFuzzyCompare(current.Low, usual.Low) &&
        qFuzzyCompare(current.High, usual.High))
        return {};
    return QStringLiteral("Usual goal for this indication: ") + RangeText(usualGoal);
}
