// The chart's points and marks, the axis, the outside result as last INR, the server figures,
// the panel colour and the Utilities page's panels.

#include "goalfigures.h"
#include "inrchart.h"
#include "inrpanelcolour.h"
#include "testenv.h"
#include "timeoutrules.h"
#include "utilitypanels.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// QString::number keeps six significant digits by default, enough for the small x values compared
// here, and writes not-a-number as "nan".
QStringList Xs(const TInrChart& chart) {
    QStringList xs;
    for (const auto& p : chart.Points())
        xs << QString::number(p.X);
    return xs;
}

TEST(InrChartTest, EqualDateAndValueMergeIntoOnePointWithBothTexts) {
    TInrChart chart;
    // A clinic line holds value, test name, date label and x, in that order. The sign is left out
    // when values are compared, so ">2.5" and "2.5" at x 46314.5 are one point, while the mark
    // keeps both texts.
    chart.AddInrPoints({QStringLiteral(">2.5^INR^10/19/2026^46314.5"),
                        QStringLiteral("2.5^INR^10/19/2026^46314.5")});
    ASSERT_EQ(chart.Points().size(), 1);
    // Walked last to first: the plain one came first.
    EXPECT_EQ(chart.MarkText(0), u"2.5 / >2.5");
    EXPECT_EQ(chart.SeriesValues().size(), 1);

    // The same text twice keeps one text.
    TInrChart same;
    // An outside line has another order: value, x, then the date label. Swapping the two readers
    // would take a date for x.
    same.AddOutsidePoints(
        {QStringLiteral("2.5^46314.5^10/19/2026"), QStringLiteral("2.5^46314.5^10/19/2026")});
    EXPECT_EQ(same.Points().size(), 1);
    EXPECT_EQ(same.MarkText(0), u"2.5");
}

TEST(InrChartTest, PointsStayInAscendingOrderAndRecordsFollowTheirPoints) {
    TInrChart chart;
    chart.AddInrPoints(
        {QStringLiteral("3.0^INR^03/01/2026^30"), QStringLiteral("2.0^INR^01/01/2026^10")});
    // The x values arrive as 30, 10, 20 and 5 over two calls and must come out as 5, 10, 20, 30.
    // Each mark has to move with its point when a later add lands in front of it.
    chart.AddOutsidePoints(
        {QStringLiteral("<1.5^20^02/01/2026"), QStringLiteral("4.4^5^12/01/2025")});
    EXPECT_EQ(Xs(chart), (QStringList{QStringLiteral("5"), QStringLiteral("10"),
                                      QStringLiteral("20"), QStringLiteral("30")}));
    EXPECT_EQ(chart.MarkText(0), u"4.4");
    EXPECT_EQ(chart.MarkText(1), u"2.0");
    EXPECT_EQ(chart.MarkText(2), u"<1.5");
    EXPECT_EQ(chart.MarkText(3), u"3.0");
    EXPECT_EQ(chart.Points()[2].Label, u"02/01/2026");
    // The sign stays in the mark "<1.5" but is dropped for the height, which is plotted as 1.5.
    EXPECT_DOUBLE_EQ(chart.Points()[2].Y, 1.5);
}

// Every record names its own point, and the points run in ascending order of x (any x that is
// not a number last).
void ExpectRecordsOnTheirPoints(const TInrChart& chart) {
    const auto& points = chart.Points();
    // Counts the records that name each point. The comparison with a list of ones below then
    // catches both a point without a record and two records on one point.
    QList<int> seen(points.size(), 0);
    for (const tSeriesValues& r : chart.SeriesValues()) {
        // The index is checked before it is used on the points. In a void helper a failed ASSERT
        // leaves only the helper, so the calling test still runs on.
        ASSERT_GE(r.SeriesIndex, 0);
        ASSERT_LT(r.SeriesIndex, points.size());
        const double x = r.SeriesDTH.toDouble();
        // Not-a-number never equals itself, so a plain comparison would fail for such a point, and
        // the second half accepts it when both sides are not numbers.
        EXPECT_TRUE(points[r.SeriesIndex].X == x ||
                    (std::isnan(x) && std::isnan(points[r.SeriesIndex].X)))
            << r.SeriesDTH.toStdString();
        EXPECT_EQ(chart.MarkText(r.SeriesIndex), r.SeriesValue);
        ++seen[r.SeriesIndex];
    }
    EXPECT_EQ(seen, QList<int>(points.size(), 1));
    // A number after a not-a-number x fails both halves, so this also proves that such points
    // stand at the end.
    for (qsizetype i = 1; i < points.size(); ++i)
        EXPECT_TRUE(points[i - 1].X <= points[i].X || std::isnan(points[i].X)) << i;
}

TEST(InrChartTest, EqualXKeepsTheOrderOfAddingWhateverComesBetween) {
    // Added in this order; x of equal value written two ways is two points, and an x that reads
    // as not a number goes last.
    const struct {
        const char* X;
        const char* Value;
    } added[] = {{"10", "1.0"},   {"nan", "8.0"}, {"5", "2.0"},  {"10", "3.0"}, {"20", "4.0"},
                 {"10.0", "5.0"}, {"5", "6.0"},   {"10", "1.0"}, {"1", "7.0"}};
    TInrChart chart;
    for (const auto& a : added)
        chart.AddPoint(QString::fromLatin1(a.Value), QString::fromLatin1(a.X), QString(),
                       QString::fromLatin1(a.Value));
    QStringList marks;
    for (int i = 0; i < chart.Points().size(); ++i)
        marks << chart.MarkText(i);
    // Nine adds give eight points. By x they are 1 (7.0), 5 (2.0, 6.0), 10 (1.0, 3.0, 5.0), 20
    // (4.0) and nan (8.0). The second "1.0" at x 10 merges with the first although 3.0 and 5.0
    // were added between them, and "10.0" sorts level with "10", in order of adding.
    EXPECT_EQ(marks, (QStringList{u"7.0"_s, u"2.0"_s, u"6.0"_s, u"1.0"_s, u"3.0"_s, u"5.0"_s,
                                  u"4.0"_s, u"8.0"_s}));
    ExpectRecordsOnTheirPoints(chart);
    // Reading between adds gives what adding everything first gives.
    TInrChart read;
    for (const auto& a : added) {
        read.AddPoint(QString::fromLatin1(a.Value), QString::fromLatin1(a.X), QString(),
                      QString::fromLatin1(a.Value));
        // The rules must hold after every single add, not just at the end, so any order the chart
        // works out when read has to be brought up to date by the next add.
        ExpectRecordsOnTheirPoints(read);
    }
    EXPECT_EQ(Xs(read), Xs(chart));
    EXPECT_EQ(Xs(chart).last(), u"nan");
    for (int i = 0; i < chart.Points().size(); ++i)
        EXPECT_EQ(read.MarkText(i), chart.MarkText(i));
    // One place below and one place past the end both give an empty text, so a caller may ask for
    // a mark without checking the index first.
    EXPECT_EQ(read.MarkText(-1), u"");
    EXPECT_EQ(read.MarkText(int(read.Points().size())), u"");
}

TEST(InrChartTest, ThousandsOfResultsSentTwiceMergeInOrderOfAdding) {
    // 3,000 days, each result sent plain and with ">", and a third time as an outside result on
    // every fifth day; the clinic's answer is latest first, the outside one oldest first.
    constexpr int kDays = 3000;
    QStringList clinic, outside;
    for (int d = 0; d < kDays; ++d) {
        // Multiplying by 7 scatters the days: d = 500 gives 3500 % 3000 = 500, so x is 40500. As 7
        // and 3000 share no factor, each x from 40000 to 42999 comes up exactly once and the adds
        // are far from sorted.
        const QString x = QString::number(40000 + d * 7 % kDays);
        // Values run from 1.0 to 4.9 and repeat every 40 days; d = 13 gives 2.3. One decimal keeps
        // the text equal to the one rebuilt in the check below.
        const QString v = QString::number(1 + d % 40 / 10.0, 'f', 1);
        clinic.prepend(v + u"^INR^d" + x + u'^' + x);
        // Prepended second, so the ">" line stands before the plain one. The clinic reader walks
        // from the last line to the first and meets the plain one first, which puts it first in
        // the mark.
        clinic.prepend(u'>' + v + u"^INR^d" + x + u'^' + x);
        if (d % 5 == 0) outside << u'<' + v + u'^' + x + u"^o" + x;
    }
    TInrChart chart;
    chart.AddInrPoints(clinic);
    chart.AddOutsidePoints(outside);
    // Stops here on a wrong count, as the loop below indexes every point up to kDays.
    ASSERT_EQ(chart.Points().size(), kDays);
    EXPECT_EQ(chart.SeriesValues().size(), kDays);
    ExpectRecordsOnTheirPoints(chart);
    for (int i = 0; i < kDays; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(chart.Points()[i].X, 40000 + i);
        // On every fifth day an outside line labelled "o" merges into the point as well, yet the
        // label must remain the "d" one from the result that came first.
        EXPECT_EQ(chart.Points()[i].Label, u"d" + QString::number(40000 + i));
        // d * 7 % 3000 == i gives d = i * 2143 % 3000 (7 * 2143 = 15001).
        const int day = i * 2143 % kDays;
        const QString v = QString::number(1 + day % 40 / 10.0, 'f', 1);
        const QString mark = v + u" / >" + v + (day % 5 == 0 ? u" / <" + v : QString());
        EXPECT_EQ(chart.MarkText(i), mark);
    }
}

TEST(InrChartTest, OnlyOutsideResultsAboveSevenRaiseTheAxis) {
    TInrChart chart;
    // The clinic's 8.2 is still a point, but the axis stays at 7; the same value as an outside
    // result then lifts it to 8.2.
    chart.AddInrPoints({QStringLiteral("8.2^INR^01/01/2026^10")});
    EXPECT_EQ(chart.AxisMaximum(), 7);
    EXPECT_EQ(chart.Points().size(), 1);
    chart.AddOutsidePoints({QStringLiteral("8.2^11^01/02/2026")});
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(), 8.2);
    chart.Clear();
    // The lower 8.3 comes after 9.1 and must not pull the axis back down.
    chart.AddOutsidePoints({QStringLiteral("9.1^1^a"), QStringLiteral(">8.3^2^b")});
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(), 9.1);
}

TEST(InrChartTest, NegativeClinicValuesAndNonNumbersAreNotPlotted) {
    TInrChart chart;
    // Each line fails for its own reason: a negative value, a word, an empty value, an x that is
    // not a number, and too few pieces.
    chart.AddInrPoints({QStringLiteral("-1.0^INR^a^1"), QStringLiteral("pending^INR^b^2"),
                        QStringLiteral("^INR^c^3"), QStringLiteral("2.0^INR^d^not-a-date"),
                        QStringLiteral("short")});
    EXPECT_TRUE(chart.Points().isEmpty());
    // The outside reader does take a negative value, so of these three lines only the first is
    // plotted, while the empty value and the letter are dropped.
    chart.AddOutsidePoints(
        {QStringLiteral("-1.0^1^a"), QStringLiteral("^2^b"), QStringLiteral("x^3^c")});
    ASSERT_EQ(chart.Points().size(), 1);
    EXPECT_DOUBLE_EQ(chart.Points()[0].Y, -1.0);
}

TEST(InrChartTest, ScreenReaderTexts) {
    TInrChart chart;
    // An empty chart still gives two texts, so a screen reader hears that there are no values
    // instead of silence. With a result, the value and its date come as separate texts.
    EXPECT_EQ(chart.ScreenReaderTexts(),
              (QStringList{QStringLiteral("This chart plots INR as a function of time."),
                           QStringLiteral("There are no INR values to report.")}));
    chart.AddInrPoints({QStringLiteral("2.5^INR^10/19/2026^46314.5")});
    EXPECT_EQ(
        chart.ScreenReaderTexts(),
        (QStringList{QStringLiteral("This chart plots INR as a function of time."),
                     QStringLiteral("The INR value was 2.5"), QStringLiteral("on 10/19/2026")}));
}

TEST(InrChartTest, OutsideResultReplacesTheLastInrOnlyOnALaterDay) {
    // The result of 10/19 decides all three comparisons. An INR of the same day or of 10/20 is
    // kept, and one of 10/18 gives way to it.
    const QStringList lines{QStringLiteral("2.0^1^10/01/2026"), QStringLiteral("3.1^2^10/19/2026")};
    EXPECT_FALSE(OutsideLastInr(lines, QStringLiteral("10/19/2026")).Replace);
    EXPECT_FALSE(OutsideLastInr(lines, QStringLiteral("10/20/2026")).Replace);
    const auto later = OutsideLastInr(lines, QStringLiteral("10/18/2026"));
    EXPECT_TRUE(later.Replace);
    EXPECT_EQ(later.Value, u"3.1");
    EXPECT_EQ(later.Date, u"10/19/2026");
    // With no date for the last INR, any dated outside result that has a value replaces it. The
    // next line shows that an empty value does not, however late its date.
    EXPECT_TRUE(OutsideLastInr(lines, QString()).Replace);
    EXPECT_FALSE(OutsideLastInr({QStringLiteral("^3^10/30/2026")}, QString()).Replace);
    EXPECT_FALSE(OutsideLastInr({}, QString()).Replace);
}

TEST(GoalFiguresTest, SwitchFlipsCaptionAndParameterAndTwiceReturns) {
    TGoalFigures goal;
    // A new object starts with the stable figures and the parameter "1", while ALL is asked for
    // with an empty parameter. Caption and parameter must flip together, or the figures would
    // appear under the wrong caption.
    EXPECT_EQ(goal.Caption(), u"Percent in Goal (stable):");
    EXPECT_EQ(goal.Parameter(), u"1");
    goal.Switch();
    EXPECT_EQ(goal.Caption(), u"Percent in Goal (ALL):");
    EXPECT_EQ(goal.Parameter(), u"");
    goal.Switch();
    EXPECT_EQ(goal.Caption(), u"Percent in Goal (stable):");
    // The answer is the percentage, a caret and the number of values; the percent sign and the
    // words around the count are added when the texts are made.
    goal.Read(QStringLiteral("71^14"));
    EXPECT_EQ(goal.PercentText(), u"71%");
    EXPECT_EQ(goal.CountText(), u"of 14 INR values:");
    EXPECT_EQ(goal.ScreenReaderTexts(),
              (QStringList{QStringLiteral("Percent in Goal (stable):"),
                           QStringLiteral("of 14 INR values:"), QStringLiteral("71%")}));
}

TEST(ShowRateTest, EmptyRateShowsNone) {
    TShowRate rate;
    rate.Read(QStringLiteral("93^15"));
    EXPECT_EQ(rate.PercentText, u"93%");
    EXPECT_EQ(rate.CountText, u"of 15 visits:");
    // The same object is read again, so the earlier 93% and 15 visits must not remain. An empty
    // percentage gives "None" and also blanks the count, even though the answer holds a 0.
    rate.Read(QStringLiteral("^0"));
    EXPECT_EQ(rate.PercentText, u"None");
    EXPECT_EQ(rate.CountText, u"");
    rate.Read(QString());
    EXPECT_EQ(rate.PercentText, u"None");
}

TEST(InrPanelColourTest, SignsAndLimits) {
    const struct {
        const char16_t* Inr;
        const char16_t* Goal;
        TInrPanelColour Colour;
    } cases[] = {
        {u">8", u"", TInrPanelColour::OutOfGoal},
        {u"<1.0", u"2.0-3.0", TInrPanelColour::OutOfGoal},
        {u"2.0", u"2.0-3.0", TInrPanelColour::InGoal},
        {u"3.0", u"2.0-3.0", TInrPanelColour::InGoal},
        {u"3.1", u"2.0-3.0", TInrPanelColour::OutOfGoal},
        {u"1.9", u"2.0-3.0", TInrPanelColour::OutOfGoal},
        {u"  2.5", u"2.0-3.0", TInrPanelColour::Unchanged},
        {u"", u"2.0-3.0", TInrPanelColour::Unchanged},
        {u"2.5", u"", TInrPanelColour::Unchanged},
        {u"high", u"2.0-3.0", TInrPanelColour::Unchanged},
        // The goal's one reader: limits put in order, no range leaves the panel.
        {u"2.5", u"3.0-2.0", TInrPanelColour::InGoal},
        {u"2.5", u"2.0-", TInrPanelColour::Unchanged},
        {u"3.5", u"2.0-3.0-4.0", TInrPanelColour::OutOfGoal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InrPanelColour(QString::fromUtf16(c.Inr), QString::fromUtf16(c.Goal)), c.Colour)
            << QString::fromUtf16(c.Inr).toStdString();
}

TEST(UtilityPanelsTest, EnteringALabelShowsItsPanelAndHidesTheOverlappingOne) {
    using L = TUtilityPanels::TLabel;
    // One object is kept for the whole sequence, since each step checks what the one before left
    // showing. Clinic load and percent in goal hide each other in both directions, and lost to
    // follow-up hides clinic load.
    TUtilityPanels panels;
    panels.Enter(L::ClinicLoad);
    EXPECT_TRUE(panels.Shown(L::ClinicLoad));
    panels.Enter(L::PercentInGoal);
    EXPECT_TRUE(panels.Shown(L::PercentInGoal));
    EXPECT_FALSE(panels.Shown(L::ClinicLoad));
    panels.Enter(L::ClinicLoad);
    EXPECT_FALSE(panels.Shown(L::PercentInGoal));
    panels.Enter(L::LostToFollowUp);
    EXPECT_FALSE(panels.Shown(L::ClinicLoad));
    panels.Leave(L::LostToFollowUp);
    EXPECT_FALSE(panels.Shown(L::LostToFollowUp));
    EXPECT_EQ(TUtilityPanels::LabelText(L::ClinicLoad), u"45 day clinic load: ");
    EXPECT_TRUE(
        TUtilityPanels::PanelText(L::LostToFollowUp).startsWith(u"Displays 'active' patients"));
}

TEST(TimeoutRulesTest, ConditionHoldsUntilTheRecordAndTheWarningCountsDown) {
    // The condition holds at 10 and 60 and has ended by 70; the exact turning point between them
    // is not fixed here.
    EXPECT_TRUE(TimeoutRules::TimeoutCondition(10));
    EXPECT_TRUE(TimeoutRules::TimeoutCondition(60));
    EXPECT_FALSE(TimeoutRules::TimeoutCondition(70));
    EXPECT_FALSE(TimeoutRules::TimeoutCondition(99));
    // The argument is in seconds and the result in milliseconds.
    EXPECT_EQ(TimeoutRules::IntervalMs(300), 300000);

    TTimeoutCountdown countdown;
    EXPECT_EQ(countdown.Count(), 20);
    EXPECT_EQ(countdown.NextTickMs(), 5000);
    // Tick returns true for the first tick alone and false for each one after it, as the loop
    // below checks.
    EXPECT_TRUE(countdown.Tick());
    // Recording starts after the first tick, so the list runs from 19 down to 0 and has 20
    // entries; the opening 20 is not among them.
    QList<int> shown{countdown.Count()};
    int totalMs = 5000;
    while (!countdown.Finished()) {
        EXPECT_EQ(countdown.NextTickMs(), 1000);
        // The wait is read before Tick because it belongs to the tick about to come. One wait of
        // 5000 ms and nineteen of 1000 ms make the 24000 ms checked at the end.
        totalMs += countdown.NextTickMs();
        EXPECT_FALSE(countdown.Tick());
        shown << countdown.Count();
    }
    EXPECT_EQ(shown.first(), 19);
    EXPECT_EQ(shown.last(), 0);
    EXPECT_EQ(shown.size(), 20);
    EXPECT_EQ(totalMs, 24000);
}

} // namespace
