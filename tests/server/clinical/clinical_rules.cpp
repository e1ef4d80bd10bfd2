// The clinical server's date forms and the rules behind the chart figures.

#include "chartrules.h"
#include "demohistory.h"
#include "serverdate.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Each pair is checked in both directions. The year is counted from 1700, so 1999 becomes 299 and
// 1700 itself 000. The time is hhmmss without its trailing zeros: 14:30 is .143 and midnight has
// no time part at all.
TEST(ServerDateTest, WritesDatesAndTimesWithTrailingZerosDropped) {
    struct TCase {
        QDateTime When;
        const char* Text;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 21), QTime(0, 0)), "3261221"},
        {QDateTime(QDate(2026, 12, 21), QTime(14, 30)), "3261221.143"},
        {QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7)), "3261221.090507"},
        {QDateTime(QDate(1999, 1, 2), QTime(10, 0)), "2990102.1"},
        {QDateTime(QDate(1700, 1, 1), QTime(0, 0, 1)), "0000101.000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerDate::FromDateTime(c.When), QString::fromLatin1(c.Text)) << c.Text;
        // Reading has to fill the dropped zeros in again on the right, so .1 means 10:00 and not
        // one o'clock.
        EXPECT_EQ(ServerDate::ToDateTime(QString::fromLatin1(c.Text)), c.When) << c.Text;
    }
    EXPECT_EQ(ServerDate::FromDate(QDate(2015, 10, 1)), QStringLiteral("3151001"));
}

TEST(ServerDateTest, RefusesTextsThatAreNotServerDates) {
    // Besides the wrong lengths, stray letters and foreign form, three texts have the right shape
    // but impossible values: month 13, 30 February and hour 25.
    for (const char* text :
         {"", "326122", "3261221x", "3261321", "3260230", "3261221.25", "3261221.1x", "12/21/2026"})
        EXPECT_FALSE(ServerDate::ToDateTime(QString::fromLatin1(text)).isValid()) << text;
}

TEST(ServerDateTest, ReadsTheDateTextsWorkstationsSend) {
    struct TCase {
        const char* Text;
        QDate Date;
    } cases[] = {
        {"12/21/2026", QDate(2026, 12, 21)},
        {"1/2/26", QDate(2026, 1, 2)},
        {"1/2/75", QDate(1975, 1, 2)},
        {"2026-12-21", QDate(2026, 12, 21)},
        {"3261221.143", QDate(2026, 12, 21)},
        {"12/21/2026@10:30 AM", QDate(2026, 12, 21)},
        {" 12/21/2026 ", QDate(2026, 12, 21)},
        {"", QDate()},
        {"13/45/2026", QDate()},
        {"next week", QDate()},
    };
    // A time after the date is ignored, as are blanks around it. Two-digit years are placed in a
    // century, 26 in 2026 but 75 in 1975. Text that cannot be read gives a null date, not an
    // error.
    for (const auto& c : cases)
        EXPECT_EQ(ServerDate::ParseDateText(QString::fromLatin1(c.Text)), c.Date) << c.Text;
    EXPECT_EQ(ServerDate::DateText(QDate(2026, 1, 2)), QStringLiteral("01/02/2026"));
}

TEST(ChartRulesTest, ReadsGoalRanges) {
    const auto g = ChartRules::ParseGoal(QStringLiteral("2.0-3.0"));
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->Low, 2.0);
    EXPECT_DOUBLE_EQ(g->High, 3.0);
    // Reversed, half-open and three-part ranges are refused outright; none of them is repaired
    // into a goal.
    for (const char* bad : {"", "Other", "3.0-2.0", "2.0-", "2-3-4"})
        EXPECT_FALSE(ChartRules::ParseGoal(QString::fromLatin1(bad))) << bad;
}

TEST(ChartRulesTest, JudgesInrValuesAgainstTheGoal) {
    using ChartRules::TInGoal;
    // Both ends belong to the goal. A value with a sign is out only when it rules the goal out:
    // >3.0 lies wholly above the range, while >2.5 may still fall inside and counts as in.
    const ChartRules::TGoalRange goal{2.0, 3.0};
    struct TCase {
        const char* Inr;
        TInGoal Verdict;
    } cases[] = {
        {"2.0", TInGoal::In},
        {"3.0", TInGoal::In},
        {"2.5", TInGoal::In},
        {"1.9", TInGoal::Out},
        {"3.1", TInGoal::Out},
        {">3.0", TInGoal::Out},
        {">2.5", TInGoal::In},
        {"<2.0", TInGoal::Out},
        {"<2.5", TInGoal::In},
        {"", TInGoal::NotANumber},
        {"HEMOLYZED", TInGoal::NotANumber},
        {">", TInGoal::NotANumber},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartRules::InGoal(QString::fromLatin1(c.Inr), goal), c.Verdict) << c.Inr;
}

// The defaults describe an ordinary visit: not complex, code "0", and no goal of its own, so the
// goal handed to the rule applies.
ChartRules::TEntryFacts Entry(const QDate& date, const char* inr, bool complex = false,
                              const char* code = "0", const char* goal = "") {
    // The fields are filled as date, INR, goal, complex, code, which is not the order of the
    // parameters.
    return {date, QString::fromLatin1(inr), QString::fromLatin1(goal), complex,
            QString::fromLatin1(code)};
}

TEST(ChartRulesTest, PercentInGoalCountsNumericInrsOfTheLastYear) {
    // A fixed day keeps the ages, and with them the expected figures, the same on every run.
    const QDate today(2026, 12, 21);
    const std::vector<ChartRules::TEntryFacts> entries{
        Entry(today.addDays(-400), "2.5"),                       // too old
        Entry(today.addDays(-364), "2.5"),                       // in, oldest counted
        Entry(today.addDays(-200), "3.6", true),                 // out, complex
        Entry(today.addDays(-100), "1.7"),                       // out
        Entry(today.addDays(-60), ""),                           // no INR
        Entry(today.addDays(-30), "2.8", true),                  // in, complex
        Entry(today.addDays(-10), "3.2", false, "0", "2.5-3.5"), // in by its own goal
        Entry(QDate(), "2.5"),                                   // unreadable date
    };
    const auto all = ChartRules::PercentInGoal(entries, QStringLiteral("2.0-3.0"), false, today);
    // The five are 2.5, 3.6, 1.7, 2.8 and 3.2. Of these 2.5, 2.8 and 3.2 are in goal, the last
    // only by its own range, so 3 of 5 is 60.
    EXPECT_EQ(all.Counted, 5);
    EXPECT_EQ(all.Percent, QStringLiteral("60"));
    const auto stable = ChartRules::PercentInGoal(entries, QStringLiteral("2.0-3.0"), true, today);
    // Without the two complex visits 2.5, 1.7 and 3.2 remain; 2 of 3 is 66.7, rounded to 67.
    EXPECT_EQ(stable.Counted, 3);
    EXPECT_EQ(stable.Percent, QStringLiteral("67"));
    const auto none = ChartRules::PercentInGoal({}, QStringLiteral("2.0-3.0"), false, today);
    EXPECT_EQ(none.Counted, 0);
    // With nothing counted the percent is an empty text, so it cannot be taken for 0 percent.
    EXPECT_EQ(none.Percent, QString());
}

TEST(ChartRulesTest, ShowRateKeepsOnTimeAndNextDayVisits) {
    const QDate today(2026, 12, 21);
    const std::vector<ChartRules::TEntryFacts> entries{
        Entry(today.addDays(-500), "2.1", false, "3"), // too old
        Entry(today.addDays(-300), "2.1", false, "0"),
        Entry(today.addDays(-250), "2.1", false, "1"),
        Entry(today.addDays(-200), "2.1", false, "2"),
        Entry(today.addDays(-150), "", false, "3"),
        Entry(today.addDays(-100), "2.1", false, ""), // no visit code: not a scheduled visit
        Entry(today.addDays(-50), "2.1", false, "0"),
        Entry(today.addDays(-20), "2.1", false, "0"),
    };
    const auto rate = ChartRules::ShowRate(entries, today);
    // The entry that is too old and the one without a code fall out; the one without an INR stays,
    // since the visit matters and not the result. Three of the six have code "0" and one other is
    // kept, so 4 of 6 gives 67.
    EXPECT_EQ(rate.Counted, 6);
    EXPECT_EQ(rate.Percent, QStringLiteral("67"));
    EXPECT_EQ(ChartRules::ShowRate({}, today).Percent, QString());
}

TEST(DemoHistoryTest, SpreadsTheWeeklyDoseInHalfTablets) {
    struct TCase {
        double Weekly, Strength;
        const char* Days;
    } cases[] = {
        {35, 5, "5|5|5|5|5|5|5"},     {37.5, 5, "5|7.5|5|5|5|5|5"},
        {40, 5, "5|7.5|7.5|5|5|5|5"}, {27.5, 2.5, "3.75|5|3.75|3.75|3.75|3.75|3.75"},
        {0, 5, "0|0|0|0|0|0|0"},
    };
    // Doses move in steps of half a tablet. For 37.5 mg in 5 mg tablets that is 15 halves of 2.5
    // mg: two a day use 14, and the one left over goes to the second day as 7.5. At 40 mg two are
    // left, for the second and third day.
    for (const auto& c : cases)
        EXPECT_EQ(DailyMg(c.Weekly, c.Strength), QString::fromLatin1(c.Days)) << c.Weekly;
}

} // namespace
