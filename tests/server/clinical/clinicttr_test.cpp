// The server's time-in-range rule: the shared hand-computed table, the days a new patient is not
// counted, and the bands.

#include "clinicttr.h"
#include "testenv.h"
#include "ttrcases.h"

#include <gtest/gtest.h>

namespace {

// Calls the time-in-range functions directly, without a server. PatientDays takes dated INR
// values, a goal range, a period and a gap limit, and returns days observed, in, below and above
// range; Band and ReadInr are checked on their edges. The shared cases give days as numbers, which
// are counted from this fixed date, so the results do not depend on today.
const QDate kFirst(2026, 1, 5);

TEST(ClinicTtrTest, AnswersTheSharedHandComputedCases) {
    const QList<TTtrCase> cases = ReadTtrCases();
    ASSERT_GE(cases.size(), 10);
    for (const TTtrCase& c : cases) {
        std::vector<ClinicTtr::TInr> values;
        for (const auto& [day, inr] : c.Results)
            values.push_back({kFirst.addDays(day), inr, false});
        // The period ends on the day of the last result and reaches 365 days back from it.
        const QDate today = kFirst.addDays(c.Results.last().first);
        const QStringList goal = c.Goal.split(u'-');
        const auto days = ClinicTtr::PatientDays(values, goal[0].toDouble(), goal[1].toDouble(),
                                                 today.addDays(-365), today, 56);
        ASSERT_EQ(days.Observed > 0, c.HasResult) << c.Name.toStdString();
        // With no observed days the percentages below would divide by zero.
        if (!c.HasResult) continue;
        EXPECT_NEAR(100 * days.In / days.Observed, c.In, 1e-6) << c.Name.toStdString();
        EXPECT_NEAR(100 * days.Below / days.Observed, c.Below, 1e-6) << c.Name.toStdString();
        EXPECT_NEAR(100 * days.Above / days.Observed, c.Above, 1e-6) << c.Name.toStdString();
        EXPECT_DOUBLE_EQ(days.Observed, c.Days) << c.Name.toStdString();
    }
}

TEST(ClinicTtrTest, ANewPatientsFirstDaysAreNotCountedButTheLineRunsThroughThem) {
    // 1.0 to 3.0 over 20 days, counted from day 14: 2.4 to 3.0 over 6 days, all in range.
    const std::vector<ClinicTtr::TInr> values{{kFirst, 1.0, false},
                                              {kFirst.addDays(20), 3.0, false}};
    const auto days = ClinicTtr::PatientDays(values, 2.0, 3.0, kFirst.addDays(-1),
                                             kFirst.addDays(30), 56, kFirst.addDays(14));
    EXPECT_DOUBLE_EQ(days.Observed, 6);
    EXPECT_DOUBLE_EQ(days.In, 6);
    // Counting starts on the day of the last value, so no interval is left after it.
    const auto none = ClinicTtr::PatientDays(values, 2.0, 3.0, kFirst.addDays(-1),
                                             kFirst.addDays(30), 56, kFirst.addDays(20));
    EXPECT_DOUBLE_EQ(none.Observed, 0);
}

TEST(ClinicTtrTest, BandsAndReadings) {
    // Both 65 and 75 belong to band 2; a percent has to pass 75 to reach band 3.
    const struct {
        double Percent;
        int Band;
    } bands[] = {{0, 0}, {39.99, 0}, {40, 1}, {64.99, 1}, {65, 2}, {75, 2}, {75.01, 3}, {100, 3}};
    for (const auto& b : bands)
        EXPECT_EQ(ClinicTtr::Band(b.Percent), b.Band) << b.Percent;
    ClinicTtr::TInr inr;
    ASSERT_TRUE(ClinicTtr::ReadInr(QStringLiteral(">8"), &inr));
    EXPECT_TRUE(inr.Greater);
    EXPECT_DOUBLE_EQ(inr.Value, 8);
    // A leading blank and "<" are accepted, but just ">" sets Greater.
    ASSERT_TRUE(ClinicTtr::ReadInr(QStringLiteral(" <1.2"), &inr));
    EXPECT_FALSE(inr.Greater);
    for (const char* text : {"", ">", "abc", "-1"})
        EXPECT_FALSE(ClinicTtr::ReadInr(QString::fromLatin1(text), &inr)) << text;
}

} // namespace
