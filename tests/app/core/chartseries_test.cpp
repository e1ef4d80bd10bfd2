// What the chart draws: horizontal values as moments, the goal range, the bottom axis.

#include "chartseries.h"
#include "inrchart.h"

#include <gtest/gtest.h>

namespace {

// Checks how TChartSeries turns the values of a chart into moments and then into an axis. Two
// tests feed single numbers through tables of cases, where an empty QDateTime marks input that
// must be refused. The last one follows points from a TInrChart through DrawPoints() to
// BottomAxis().
TEST(ChartSeriesTest, ServerDateNumbersReadAsMoments) {
    // The leading digits are years since 1700, then month and day: 3260105 is 326 + 1700 = 2026,
    // January 5. The fraction is clock digits without trailing zeros, so .1 is 10:00 and .143 is
    // 14:30.
    struct Case {
        QString Number;
        QDateTime When;
    } cases[] = {
        {QStringLiteral("3260105"), QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
        {QStringLiteral("3260105.1"), QDateTime(QDate(2026, 1, 5), QTime(10, 0))},
        {QStringLiteral("3260105.143"), QDateTime(QDate(2026, 1, 5), QTime(14, 30))},
        {QStringLiteral("2991231.235959"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))},
        {QStringLiteral("3261305"), QDateTime()},
        {QStringLiteral("12/21/26"), QDateTime()},
        {QString(), QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TChartSeries::ServerDateTime(c.Number), c.When) << c.Number.toStdString();
}

// Serials count days from 12/30/1899, so 1 is 12/31/1899, and the fraction is a share of the day:
// .604167 of 24 hours is 14:30. Values below 1 are refused.
TEST(ChartSeriesTest, HorizontalValuesReadAsMomentsInEitherForm) {
    struct Case {
        double X;
        QDateTime When;
    } cases[] = {
        // Day serials, as the server sends them.
        {46027, QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
        {46027.604167, QDateTime(QDate(2026, 1, 5), QTime(14, 30))},
        {46027.999999, QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59))}, // never the next day
        {1, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {0.5, QDateTime()},
        {-46027, QDateTime()},
        // Server date numbers.
        {3260105.143, QDateTime(QDate(2026, 1, 5), QTime(14, 30))},
        {3261305, QDateTime()}, // no 13th month, and too large for a day serial
        {99999999999, QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TChartSeries::ChartDateTime(c.X), c.When) << c.X;
}

TEST(ChartSeriesTest, PointsWithoutADateNumberFallBackToTheirLabel) {
    TInrChart chart;
    chart.AddPoint(QStringLiteral("2.4"), QStringLiteral("3260105.1"), QStringLiteral("01/05/2026"),
                   QStringLiteral("2.4"));
    chart.AddPoint(QStringLiteral("2.6"), QStringLiteral("9999999999"),
                   QStringLiteral("01/12/2026"), QStringLiteral("2.6"));
    chart.AddPoint(QStringLiteral("2.8"), QStringLiteral("99999999999"), QStringLiteral("later"),
                   QStringLiteral("2.8"));
    // The second point's number is unreadable, so its label supplies the date. The third has
    // neither and is left out.
    const auto points = TChartSeries::DrawPoints(chart);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[1].When.date(), QDate(2026, 1, 12));
    const TBottomAxis axis = TChartSeries::BottomAxis(points, QDate(2026, 3, 2));
    // The axis runs three days past the points on both sides, January 5 - 3 and 12 + 3, and does
    // not stretch to the March date passed in.
    EXPECT_EQ(axis.From.date(), QDate(2026, 1, 2));
    EXPECT_EQ(axis.To.date(), QDate(2026, 1, 15));
    EXPECT_EQ(axis.Anchor, QDate(2026, 1, 5));
}

} // namespace
