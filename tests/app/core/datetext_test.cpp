// Reading the server's date texts and comparing calendar days.

#include "datetext.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Checks the date helpers on fixed calendar days, so no result depends on the day of the run.
// ReadDateText turns a text into a QDate and answers an unreadable one with an invalid QDate,
// which CompareDay must also accept. Two-digit years fall in two centuries: 26 reads as 2026 and
// 51 as 1951.
TEST(DateTextTest, ReadsTheFormsTheServerSends) {
    const struct {
        const char16_t* Text;
        QDate Date;
    } cases[] = {
        {u"12/21/26", QDate(2026, 12, 21)},
        {u"12/21/26@08:00", QDate(2026, 12, 21)},
        {u"04/12/51", QDate(1951, 4, 12)},
        {u"1/5/2026", QDate(2026, 1, 5)},
        {u"12/21/2026@10:30 AM", QDate(2026, 12, 21)},
        {u" 12/21/2026 ", QDate(2026, 12, 21)},
        {u"2026-12-21", QDate(2026, 12, 21)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadDateText(QString::fromUtf16(c.Text)), c.Date)
            << QString::fromUtf16(c.Text).toStdString();
    // The six-digit year and the run of digits too long for a 64-bit integer must be refused, not
    // cut down to a date.
    for (const char16_t* bad : {u"", u"Indefinite", u"13/45/2026", u"1/2", u"a/b/c", u"1/2/123456",
                                u"/52222222222222222222222222/15"})
        EXPECT_FALSE(ReadDateText(QString::fromUtf16(bad)).isValid())
            << QString::fromUtf16(bad).toStdString();
}

TEST(DateTextTest, CompareDayIsTwoOnlyForALaterDay) {
    EXPECT_EQ(CompareDay(QDate(2026, 10, 20), QDate(2026, 10, 19)), 2);
    EXPECT_EQ(CompareDay(QDate(2026, 10, 19), QDate(2026, 10, 19)), 1);
    EXPECT_EQ(CompareDay(QDate(2026, 10, 18), QDate(2026, 10, 19)), 1);
    // An invalid first date counts as not later, so callers get 1 here too.
    EXPECT_EQ(CompareDay(QDate(), QDate(2026, 10, 19)), 1);
}

TEST(DateTextTest, WholeMonthsAreOf30Point4375DaysEitherWay) {
    EXPECT_EQ(WholeMonthsApart(QDate(2026, 1, 1), QDate(2026, 1, 31)), 0);
    EXPECT_EQ(WholeMonthsApart(QDate(2026, 1, 1), QDate(2026, 2, 1)), 1);
    EXPECT_EQ(WholeMonthsApart(QDate(2026, 2, 1), QDate(2026, 1, 1)), 1);
    // 182 / 30.4375 is 5.98 and is cut to 5, not rounded; 184 / 30.4375 is 6.05 and gives 6.
    EXPECT_EQ(WholeMonthsApart(QDate(2026, 1, 1), QDate(2026, 7, 2)), 5); // 182 days
    EXPECT_EQ(WholeMonthsApart(QDate(2026, 1, 1), QDate(2026, 7, 4)), 6); // 184 days
}

} // namespace
