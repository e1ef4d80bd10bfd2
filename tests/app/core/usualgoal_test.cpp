// The usual goal of an indication: the longest code prefix wins, goals compare by their limits,
// and odd table lines are skipped.

#include "usualgoal.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TUsualGoals Table() {
    TUsualGoals goals;
    goals.Read({u"I48^2.0-3.0"_s, u"Z95^2.0-3.0"_s, u"z95.2 ^ 2.5-3.5"_s, u"^2.0-3.0"_s,
                u"I26^high"_s, u"427.3^2-3"_s, QString()});
    return goals;
}

TEST(UsualGoalTest, TheLongestPrefixGivesTheGoal) {
    const TUsualGoals goals = Table();
    const struct {
        const char16_t* Code;
        const char16_t* Goal;
    } cases[] = {
        {u"I48.91", u"2.0-3.0"},
        {u"i48.0", u"2.0-3.0"},
        {u"Z95.2", u"2.5-3.5"},
        {u"Z95.3", u"2.0-3.0"},
        {u" Z95.21 ", u"2.5-3.5"},
        {u"427.31", u"2-3"},
        {u"I26.99", u""}, // its line has no readable goal
        {u"I4", u""},
        {u"", u""},
        {u"G45.9", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(goals.For(QString::fromUtf16(c.Code)), QString::fromUtf16(c.Goal))
            << QString::fromUtf16(c.Code).toStdString();
}

TEST(UsualGoalTest, NotesOnlyAnotherGoal) {
    const TUsualGoals goals = Table();
    const QString mechanical = u"Usual goal for this indication: 2.5\u20133.5"_s;
    const struct {
        const char16_t* Code;
        const char16_t* Goal;
        QString Note;
    } cases[] = {
        {u"Z95.2", u"2.5-3.5", QString()},
        {u"Z95.2", u"2.50 - 3.5", QString()},
        {u"Z95.2", u"2.0-3.0", mechanical},
        {u"Z95.2", u"3.5-2.5", QString()}, // limits put in order
        {u"Z95.2", u"", mechanical},       // no goal chosen yet
        {u"Z95.2", u"Other", mechanical},
        {u"427.31", u"2.0-3.0", QString()},
        {u"427.31", u"1.5-2.5", u"Usual goal for this indication: 2\u20133"_s},
        {u"G45.9", u"1.5-2.5", QString()}, // no usual goal
    };
    for (const auto& c : cases)
        EXPECT_EQ(goals.Note(QString::fromUtf16(c.Code), QString::fromUtf16(c.Goal)), c.Note)
            << QString::fromUtf16(c.Code).toStdString() << " "
            << QString::fromUtf16(c.Goal).toStdString();
}

} // namespace
