// The bottom axis's dated ticks for a plot width and measured labels: never two labels closer
// than the gap, none past the room beside the plot, the densest step that fits.

#include "chartticks.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// 7 pixels a character, as a font might measure the labels.
double SevenPerCharacter(const QString& text) {
    return 7.0 * text.size();
}

TTickRequest Request(const QDate& from, const QDate& to, double width) {
    TTickRequest r;
    r.From = QDateTime(from, QTime(0, 0));
    r.To = QDateTime(to, QTime(0, 0));
    r.Anchor = from.addDays(3);
    r.PlotWidth = width;
    r.LeftRoom = 30;
    r.RightRoom = 20;
    r.Gap = 12;
    r.LabelWidth = SevenPerCharacter;
    return r;
}

QStringList Labels(const QList<TBottomTick>& ticks) {
    QStringList labels;
    for (const TBottomTick& t : ticks)
        labels << t.Label;
    return labels;
}

// What every choice keeps: labels inside the room, in order, the gap between them.
void ExpectLegible(const TTickRequest& r, const QList<TBottomTick>& ticks) {
    const double span = double(r.From.msecsTo(r.To));
    double previousRight = -1e9;
    for (const TBottomTick& t : ticks) {
        EXPECT_EQ(t.Label, t.At.date().toString(QStringLiteral("M/d/yyyy")));
        EXPECT_EQ(t.At.time(), QTime(0, 0));
        const double x = double(r.From.msecsTo(t.At)) / span * r.PlotWidth;
        const double half = SevenPerCharacter(t.Label) / 2;
        EXPECT_GE(x - half, -r.LeftRoom) << t.Label.toStdString();
        EXPECT_LE(x + half, r.PlotWidth + r.RightRoom) << t.Label.toStdString();
        EXPECT_GE(x - half - previousRight, r.Gap) << t.Label.toStdString();
        previousRight = x + half;
    }
}

TEST(ChartTicksTest, TheWidthDecidesHowManyTicksAndTheirStep) {
    struct Case {
        const char* Name;
        QDate From, To;
        double Width;
        QStringList Expected;
    } cases[] = {
        // A year, narrowed as by the reminder panel: quarters.
        {"narrow year",
         QDate(2025, 12, 29),
         QDate(2026, 11, 14),
         300,
         {QStringLiteral("1/1/2026"), QStringLiteral("4/1/2026"), QStringLiteral("7/1/2026"),
          QStringLiteral("10/1/2026")}},
        // The same year wide: every month.
        {"wide year",
         QDate(2025, 12, 29),
         QDate(2026, 11, 14),
         1100,
         {QStringLiteral("1/1/2026"), QStringLiteral("2/1/2026"), QStringLiteral("3/1/2026"),
          QStringLiteral("4/1/2026"), QStringLiteral("5/1/2026"), QStringLiteral("6/1/2026"),
          QStringLiteral("7/1/2026"), QStringLiteral("8/1/2026"), QStringLiteral("9/1/2026"),
          QStringLiteral("10/1/2026"), QStringLiteral("11/1/2026")}},
        // Two months wide: weekly from the first point's day.
        {"wide weeks",
         QDate(2026, 1, 2),
         QDate(2026, 2, 20),
         700,
         {QStringLiteral("1/5/2026"), QStringLiteral("1/12/2026"), QStringLiteral("1/19/2026"),
          QStringLiteral("1/26/2026"), QStringLiteral("2/2/2026"), QStringLiteral("2/9/2026"),
          QStringLiteral("2/16/2026")}},
        // One point: its own day in the middle.
        {"one point", QDate(2026, 1, 2), QDate(2026, 1, 8), 300, {QStringLiteral("1/5/2026")}},
        {"one point narrow",
         QDate(2026, 1, 2),
         QDate(2026, 1, 8),
         60,
         {QStringLiteral("1/5/2026")}},
        // Ten years: every second New Year.
        {"ten years",
         QDate(2016, 3, 1),
         QDate(2026, 2, 27),
         600,
         {QStringLiteral("1/1/2018"), QStringLiteral("1/1/2020"), QStringLiteral("1/1/2022"),
          QStringLiteral("1/1/2024"), QStringLiteral("1/1/2026")}},
        // Ten years narrow: every fifth.
        {"ten years narrow",
         QDate(2016, 3, 1),
         QDate(2026, 2, 27),
         200,
         {QStringLiteral("1/1/2020"), QStringLiteral("1/1/2025")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTickRequest r = Request(c.From, c.To, c.Width);
        const QList<TBottomTick> ticks = TBottomTicks::Choose(r);
        EXPECT_EQ(Labels(ticks), c.Expected);
        ExpectLegible(r, ticks);
    }
}

TEST(ChartTicksTest, NoRoomNoRangeOrNoMeasureGiveNoTicks) {
    TTickRequest tiny = Request(QDate(2026, 1, 2), QDate(2026, 1, 8), 20);
    tiny.LeftRoom = tiny.RightRoom = 0;
    EXPECT_TRUE(TBottomTicks::Choose(tiny).isEmpty()); // "1/5/2026" is 56 pixels wide
    TTickRequest backwards = Request(QDate(2026, 1, 8), QDate(2026, 1, 2), 300);
    EXPECT_TRUE(TBottomTicks::Choose(backwards).isEmpty());
    TTickRequest unmeasured = Request(QDate(2026, 1, 2), QDate(2026, 1, 8), 300);
    unmeasured.LabelWidth = nullptr;
    EXPECT_TRUE(TBottomTicks::Choose(unmeasured).isEmpty());
}

TEST(ChartTicksTest, ACenturyTooNarrowForAnyStepKeepsOnlyLabelsThatClearEachOther) {
    // The widest step is a hundred years; 7 centuries on 150 pixels cannot all stand.
    const TTickRequest r = Request(QDate(1800, 6, 1), QDate(2499, 6, 1), 150);
    const QList<TBottomTick> ticks = TBottomTicks::Choose(r);
    ASSERT_FALSE(ticks.isEmpty());
    EXPECT_LT(ticks.size(), 7);
    ExpectLegible(r, ticks);
}

} // namespace
