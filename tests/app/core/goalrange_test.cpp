// The goal range's one reader, on the texts a record or a typed goal can hold.

#include "goalrange.h"
#include "testenv.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct TGoalCase {
    const char16_t* Text;
    bool Valid;
    double Low, High;
};

void ExpectRanges(std::initializer_list<TGoalCase> cases) {
    for (const TGoalCase& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        const TGoalRange r = ReadGoalRange(text);
        EXPECT_EQ(r.Valid, c.Valid) << text.toStdString();
        if (!c.Valid || !r.Valid) continue;
        EXPECT_DOUBLE_EQ(r.Low, c.Low) << text.toStdString();
        EXPECT_DOUBLE_EQ(r.High, c.High) << text.toStdString();
    }
}

TEST(GoalRangeTest, ReadsTheFirstTwoLimitsInOrder) {
    ExpectRanges({
        {u"2.0-3.0", true, 2.0, 3.0},
        {u"1.5-2.5", true, 1.5, 2.5},
        {u"3.0-2.0", true, 2.0, 3.0},     // swapped, as "Set Other Goal Range" would have it
        {u" 2.5 - 3.5 ", true, 2.5, 3.5}, // blanks around the limits
        {u"2-3", true, 2, 3},
        {u"2.0-3.0-4.0", true, 2.0, 3.0}, // extra pieces are not limits
        {u"2.0-2.0", true, 2.0, 2.0},
        {u"", false, 0, 0},
        {u"Other", false, 0, 0},
        {u"2.0-", false, 0, 0},
        {u"-3.0", false, 0, 0},
        {u"2.0", false, 0, 0},
        {u"two-three", false, 0, 0},
        {u"-", false, 0, 0},
    });
    EXPECT_TRUE(ReadGoalRange(QStringLiteral("2.0-3.0")).Contains(3.0));
    EXPECT_FALSE(ReadGoalRange(QStringLiteral("2.0-3.0")).Contains(3.01));
    EXPECT_FALSE(ReadGoalRange(QStringLiteral("Other")).Contains(2.5));
}

TEST(GoalRangeTest, ReadsTheUsersDecimalCommaAndThePoint) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ExpectRanges({{u"2,0-3,5", true, 2.0, 3.5}, {u"2.0-3.5", true, 2.0, 3.5}});
    QLocale::setDefault(previous);
}

} // namespace
