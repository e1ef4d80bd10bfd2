// The schedule texts: weekly totals, the day-field rule and plain numbers.

#include "scheduledisplay.h"

#include <gtest/gtest.h>

namespace {

// The number of decimals follows the total: 35 shows none, 17.5 one and 17.05 two. 1234.5 also
// gets a thousands comma.
TEST(ScheduleDisplayTest, WeeklyTotalsShowTheirDecimals) {
    struct Case {
        double Total;
        int Decimals;
        QString Text;
    } cases[] = {
        {35.0, 0, QStringLiteral("35")},     {17.5, 1, QStringLiteral("17.5")},
        {17.25, 2, QStringLiteral("17.25")}, {17.05, 2, QStringLiteral("17.05")},
        {0, 0, QStringLiteral("0")},         {1234.5, 1, QStringLiteral("1,234.5")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TScheduleDisplay::WeekTotalDecimals(c.Total), c.Decimals) << c.Total;
        EXPECT_EQ(TScheduleDisplay::WeekTotalText(c.Total), c.Text) << c.Total;
    }
}

TEST(ScheduleDisplayTest, DayFieldsKeepAtMostTwoDecimals) {
    struct Case {
        QString In, Out;
    } cases[] = {
        {QString(), QStringLiteral("0")},
        {QStringLiteral("1.333"), QStringLiteral("1.33")},
        {QStringLiteral("1.05"), QStringLiteral("1")},
        {QStringLiteral("1.5"), QStringLiteral("1.5")},
        {QStringLiteral("3.75"), QStringLiteral("3.75")},
        {QStringLiteral("."), QStringLiteral(".")},
        {QStringLiteral("2"), QStringLiteral("2")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TScheduleDisplay::DayFieldText(c.In), c.Out) << c.In.toStdString();
    // The lone point that DayFieldText keeps counts as zero once it is read as a number.
    EXPECT_EQ(TScheduleDisplay::DayValue(QStringLiteral(".")), 0.0f);
    // 1.5, 2.5 and 3.75 are exact in binary, so widening the float product to double adds no stray
    // digits.
    EXPECT_EQ(TScheduleDisplay::PlainText(double(1.5f * 2.5f)), u"3.75");
}

} // namespace
