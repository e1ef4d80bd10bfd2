// Time in therapeutic range on hand-computed cases.

#include "inrchart.h"
#include "testenv.h"
#include "timeinrange.h"
#include "ttrcases.h"

#include <gtest/gtest.h>

namespace {

// Feeds dated INR values and a goal range to TTimeInRange, mostly through Compute, and compares
// percentages, day counts and text with figures worked out by hand. The twelve-month window is
// measured back from the day handed to SetResults, so a fixed day keeps the expectations
// independent of the clock. One test takes its results from a TInrChart instead, and the last one
// runs the shared table, where every case brings its own end day.
const QDate kToday(2026, 6, 30);

TTimeInRange Compute(const QList<TInrResult>& results,
                     const QString& goal = QStringLiteral("2.0-3.0")) {
    TTimeInRange t;
    t.SetGoal(goal);
    t.SetResults(results, kToday);
    return t;
}

TEST(TimeInRangeTest, InterpolatesLinearlyBetweenResults) {
    // 1.5 to 3.5 over 20 days: a quarter below 2.0, half in range, a quarter above 3.0.
    const auto t = Compute({{QDate(2026, 6, 1), 1.5}, {QDate(2026, 6, 21), 3.5}});
    ASSERT_TRUE(t.HasResult());
    EXPECT_DOUBLE_EQ(t.PercentBelow(), 25);
    EXPECT_DOUBLE_EQ(t.PercentIn(), 50);
    EXPECT_DOUBLE_EQ(t.PercentAbove(), 25);
    EXPECT_EQ(t.ValuesUsed(), 2);
    EXPECT_DOUBLE_EQ(t.DaysUsed(), 20);
    EXPECT_EQ(t.Text(), u"50.0% in range, 25.0% below, 25.0% above (2 INR values, 20 days)");
}

TEST(TimeInRangeTest, WeighsIntervalsByTheirDays) {
    // 10 days at 2.5 (in), then 30 days from 2.5 to 4.5: 2.5-3.0 is a quarter of it (7.5 days in,
    // 22.5 above). In: 17.5 of 40 days.
    const auto t =
        Compute({{QDate(2026, 5, 1), 2.5}, {QDate(2026, 5, 11), 2.5}, {QDate(2026, 6, 10), 4.5}});
    ASSERT_TRUE(t.HasResult());
    EXPECT_DOUBLE_EQ(t.PercentIn(), 100.0 * 17.5 / 40);
    EXPECT_DOUBLE_EQ(t.PercentAbove(), 100.0 * 22.5 / 40);
    EXPECT_DOUBLE_EQ(t.PercentBelow(), 0);
    EXPECT_EQ(t.ValuesUsed(), 3);
}

TEST(TimeInRangeTest, GapsLongerThanFiftySixDaysAreNotInterpolated) {
    // 57 days at 1.0 are left out; 56 days at 2.5 count.
    const auto t =
        Compute({{QDate(2026, 1, 1), 1.0}, {QDate(2026, 2, 27), 1.0}, {QDate(2026, 4, 24), 2.5}});
    ASSERT_TRUE(t.HasResult());
    EXPECT_DOUBLE_EQ(t.DaysUsed(), 56);
    // 1.0 to 2.5: two thirds of the way lie below 2.0.
    EXPECT_DOUBLE_EQ(t.PercentBelow(), 100.0 * (2.0 / 3.0));
    // 1 January to 1 March 2026 is 59 days, over the limit of 56, so the only interval drops out
    // and nothing is left to weigh, although both values are in range.
    const auto none = Compute({{QDate(2026, 1, 1), 2.5}, {QDate(2026, 3, 1), 2.5}});
    EXPECT_FALSE(none.HasResult());
    EXPECT_EQ(none.Text(), u"Not enough INR values");
}

TEST(TimeInRangeTest, OnlyTheLastTwelveMonthsCount) {
    // 1 June 2025 is more than twelve months before 30 June 2026, so the 5.0 is dropped. Its
    // 30-day gap to the next value is short enough to interpolate, so had it counted, days above
    // 3.0 would show up.
    const auto t =
        Compute({{QDate(2025, 6, 1), 5.0}, {QDate(2025, 7, 1), 2.5}, {QDate(2025, 7, 15), 2.5}});
    EXPECT_EQ(t.ValuesUsed(), 2);
    EXPECT_DOUBLE_EQ(t.PercentIn(), 100);
}

TEST(TimeInRangeTest, FewerThanTwoValuesIsNotEnough) {
    EXPECT_EQ(Compute({}).Text(), u"Not enough INR values");
    EXPECT_EQ(Compute({{QDate(2026, 6, 1), 2.5}}).Text(), u"Not enough INR values");
    // Two usable values are not enough by themselves: "Other" gives no limits to measure against.
    EXPECT_FALSE(
        Compute({{QDate(2026, 6, 1), 2.5}, {QDate(2026, 6, 8), 2.5}}, QStringLiteral("Other"))
            .HasResult());
}

TEST(TimeInRangeTest, ChangingTheGoalRecomputes) {
    TTimeInRange t = Compute({{QDate(2026, 6, 1), 2.2}, {QDate(2026, 6, 11), 2.2}});
    EXPECT_DOUBLE_EQ(t.PercentIn(), 100);
    // The results are kept, so a new goal alone is enough: 2.2 lies inside 2.0-3.0 but under 2.5.
    t.SetGoal(QStringLiteral("2.5-3.5"));
    EXPECT_DOUBLE_EQ(t.PercentIn(), 0);
    EXPECT_DOUBLE_EQ(t.PercentBelow(), 100);
}

TEST(TimeInRangeTest, ReadsTheChartsPoints) {
    TInrChart chart;
    // The points are given newest first and must come back in day order. ">3.5" counts as 3.5,
    // while the outside value -1 and the unreadable date are left out, so two results remain.
    chart.AddInrPoints(
        {QStringLiteral(">3.5^INR^06/21/2026^46194"), QStringLiteral("1.5^INR^06/01/2026^46174")});
    chart.AddOutsidePoints(
        {QStringLiteral("-1^46180^06/07/2026"), QStringLiteral("2.0^46181^not a date")});
    const auto results = TTimeInRange::FromChart(chart);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].Day, QDate(2026, 6, 1));
    EXPECT_DOUBLE_EQ(results[1].Value, 3.5);
    TTimeInRange t;
    t.SetGoal(QStringLiteral("2.0-3.0"));
    t.SetResults(results, kToday);
    EXPECT_DOUBLE_EQ(t.PercentIn(), 50);
}

} // namespace

namespace {

// The table the server's clinic figure is tested against too.
TEST(TimeInRangeTest, AnswersTheSharedHandComputedCases) {
    const QList<TTtrCase> cases = ReadTtrCases();
    ASSERT_GE(cases.size(), 10);
    const QDate first(2026, 1, 5);
    for (const TTtrCase& c : cases) {
        QList<TInrResult> results;
        for (const auto& [day, inr] : c.Results)
            results << TInrResult{first.addDays(day), inr};
        TTimeInRange t;
        t.SetGoal(c.Goal);
        // Days in the table are offsets from first, and the last result's day closes the window.
        // last() needs a non-empty list, so a case must hold at least one result.
        t.SetResults(results, first.addDays(c.Results.last().first));
        ASSERT_EQ(t.HasResult(), c.HasResult) << c.Name.toStdString();
        if (!c.HasResult) continue;
        EXPECT_NEAR(t.PercentIn(), c.In, 1e-6) << c.Name.toStdString();
        EXPECT_NEAR(t.PercentBelow(), c.Below, 1e-6) << c.Name.toStdString();
        EXPECT_NEAR(t.PercentAbove(), c.Above, 1e-6) << c.Name.toStdString();
        EXPECT_DOUBLE_EQ(t.DaysUsed(), c.Days) << c.Name.toStdString();
    }
}

} // namespace
