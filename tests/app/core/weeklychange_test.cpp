// The weekly change beside the totals: its rounding and the cases with no basis.

#include "weeklychange.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The percentage is the difference over the last dose: 38.5 against 35 is 3.5 / 35, so +10. The 41
// against 40 row tells two roundings apart: +2.5 shows as +3, where rounding halves to even would
// give +2.
TEST(WeeklyChangeTest, SignedWholePercentAgainstTheLastFiledDose) {
    struct Case {
        double NewMg;
        // Held as text because the last dose arrives as filed, perhaps with spaces or a group
        // separator: 1,050 must be read as 1050 for 1155 to come out at +10.
        const char16_t* Last;
        const char16_t* Text;
    } cases[] = {
        {38.5, u"35", u"+10 % vs 35 mg last visit"},
        {31.5, u"35", u"-10 % vs 35 mg last visit"},
        {35, u"35", u"0 % vs 35 mg last visit"},
        {201, u"200", u"+1 % vs 200 mg last visit"}, // +0.5 rounds away from zero
        {199, u"200", u"-1 % vs 200 mg last visit"},
        {200.8, u"200", u"0 % vs 200 mg last visit"}, // +0.4
        {41, u"40", u"+3 % vs 40 mg last visit"},     // +2.5
        {0, u"17.5", u"-100 % vs 17.5 mg last visit"},
        {35, u"17.5", u"+100 % vs 17.5 mg last visit"},
        {1155, u"1,050", u"+10 % vs 1,050 mg last visit"}, // filed in number format
        {36, u" 32.5 ", u"+11 % vs 32.5 mg last visit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeeklyChangeText(c.NewMg, QString::fromUtf16(c.Last), false),
                  QString::fromUtf16(c.Text))
            << c.NewMg;
}

TEST(WeeklyChangeTest, NothingWithoutABasis) {
    struct Case {
        double NewMg;
        const char16_t* Last;
        bool NewPatient;
    } cases[] = {
        {35, u"35", true}, // a new patient
        {35, u"---", false},       {35, u"", false},    {35, u"abc", false},
        {35, u"0", false},         {35, u"-5", false},  {35, u"nan", false},
        {35, u"inf", false},       {NAN, u"35", false}, {INFINITY, u"35", false},
        {1e300, u"1e-300", false}, // beyond any whole percentage
    };
    // Both functions must agree that there is nothing to show. In the last row, 1e300 / 1e-300
    // overflows a double.
    for (const Case& c : cases) {
        EXPECT_FALSE(WeeklyChange(c.NewMg, QString::fromUtf16(c.Last), c.NewPatient)) << c.NewMg;
        EXPECT_TRUE(WeeklyChangeText(c.NewMg, QString::fromUtf16(c.Last), c.NewPatient).isEmpty());
    }
}

TEST(WeeklyChangeTest, UnderADecimalComma) {
    // Copies the default locale in force, so it must come before setDefault. That default is
    // process-wide and would otherwise carry over into later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(WeeklyChangeText(19.25, QStringLiteral("17,5"), false),
              u"+10 % vs 17,5 mg last visit");
    // A point groups thousands in German; read that way the dose would be 175 and the change -89
    // %.
    EXPECT_EQ(WeeklyChangeText(19.25, QStringLiteral("17.5"), false),
              u"+10 % vs 17,5 mg last visit"); // a dose filed with a point
    QLocale::setDefault(previous);
}

} // namespace
