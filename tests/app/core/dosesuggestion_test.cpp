// The dose suggestion against the demo clinic's protocol file: the band, the weekly range and a
// schedule that keeps the spread rule for every strength; the nearest achievable total when no
// schedule fits; holds, the stable rule, and the cases with no suggestion. Also the protocol's
// own checks and the note's line.

#include "doseprotocol.h"
#include "doseprotocollines.h"
#include "dosesuggestion.h"
#include "flowsheet.h"
#include "notetext.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Follows the dose suggestion from the protocol's lines to the line in the note. The demo protocol
// is read once and shared by const reference, while Input builds a new visit that a test may alter
// before it calls SuggestDose. The result holds either a suggestion or a sentence saying why there
// is none, so tests assert the suggestion before they dereference it. Schedules hold tablets for
// each day, built from half tablets, whereas dose ranges, weekly totals and the note are in mg.
const TDoseProtocols& Demo() {
    static const TDoseProtocols protocols = TDoseProtocols::Read(DoseProtocolFileLines());
    return protocols;
}

// Builds a visit with a filed weekly dose and no earlier INRs, shown days or new-patient mark, so
// tests set those themselves. The dose goes in as text, as SuggestDose expects it: 17.5 becomes
// "17.5". Today is fixed so that recheck dates can be compared exactly.
TSuggestionInput Input(const QString& inr, const QString& goal, double currentMg, double strength) {
    TSuggestionInput in;
    in.Inr = inr;
    in.Goal = goal;
    in.LastWeeklyDose = QString::number(currentMg);
    in.PillStrength = strength;
    in.Today = QDate(2026, 12, 21);
    return in;
}

// Gives the distance in mg from a total to the nearer end of the range, and 0 inside it. For 21 to
// 22 mg, a total of 20 is 1 off and 25 is 3 off.
double Off(double total, double least, double most) {
    return std::max({least - total, total - most, 0.0});
}

// Every day a whole number of half tablets, no two days more than half a tablet apart, none
// above 30 mg.
void ExpectSpreadRule(const TWeekSchedule& week) {
    // Only the smallest and largest day need comparing: if those two are within half a tablet, so
    // is every other pair.
    const auto [low, high] = std::minmax_element(week.Tablets.begin(), week.Tablets.end());
    EXPECT_LE(*high - *low, 0.5);
    for (int d = 0; d < 7; ++d) {
        // Doubling turns half tablets into whole numbers, so any remainder is a smaller part: 1.25
        // tablets doubles to 2.5 and leaves 0.5.
        EXPECT_DOUBLE_EQ(std::fmod(week.Tablets[size_t(d)] * 2, 1), 0) << d;
        EXPECT_LE(week.DayMg(d), 30 + 1e-9) << d;
    }
}

TEST(DoseProtocolTest, TheDemoFileReadsWhole) {
    ASSERT_TRUE(Demo().Fault().isEmpty()) << Demo().Fault().toStdString();
    ASSERT_EQ(Demo().Goals().size(), 2);
    // The last two spellings must find a table as well, so goals are matched by their numbers and
    // not by their text.
    for (const char* goal : {"2.0-3.0", "2.5-3.5", "2-3", "2.50-3.50"}) {
        const TGoalProtocol* table = Demo().ForGoal(QString::fromLatin1(goal));
        ASSERT_NE(table, nullptr) << goal;
        EXPECT_TRUE(table->Sources.contains(u"Horton"_s));
        ASSERT_TRUE(table->Stable.has_value());
        // Every INR lies in exactly one band.
        for (int hundredths = 0; hundredths <= 2000; ++hundredths) {
            // The value is divided out anew from a whole count at each step. Adding 0.01
            // repeatedly would gather rounding error and could miss band edges such as 2.0 or 3.0,
            // where a gap or an overlap would show.
            const double inr = hundredths / 100.0;
            const auto holding = std::count_if(table->Bands.begin(), table->Bands.end(),
                                               [&](const auto& b) { return b.Inr.Contains(inr); });
            EXPECT_EQ(holding, 1) << goal << " " << inr;
        }
    }
    EXPECT_EQ(Demo().ForGoal(u"1.5-2.5"_s), nullptr);
}

TEST(DoseProtocolTest, AFaultyTableIsRefusedWhole) {
    // A BAND line gives the goal, the INR interval, the least and most change in percent, the
    // doses to hold, the recheck days and an instruction that may be empty. In the interval a
    // square bracket includes the end and a round one leaves it out, so neighbouring bands must
    // meet with exactly one square bracket at the shared value.
    const QString head = u"PROTOCOL^2.0-3.0^n^s"_s;
    struct Case {
        QStringList Lines;
        const char* Fault;
    } cases[] = {
        {{head, u"BAND^2.0-3.0^[0,2.0)^5^10^0^7^"_s, u"BAND^2.0-3.0^(2.0,inf)^0^0^0^28^"_s},
         "does not start where"}, // 2.0 itself in no band
        {{head, u"BAND^2.0-3.0^[0,2.0]^5^10^0^7^"_s, u"BAND^2.0-3.0^[2.0,inf)^0^0^0^28^"_s},
         "does not start where"}, // 2.0 in two bands
        {{head, u"BAND^2.0-3.0^[0.5,inf)^0^0^0^28^"_s}, "starts at [0"},
        {{head, u"BAND^2.0-3.0^[0,4.0)^0^0^0^28^"_s}, "do not reach every INR"},
        {{u"BAND^2.0-3.0^[0,inf)^0^0^0^28^"_s}, "no PROTOCOL before"},
        {{head, u"BAND^2.0-3.0^[0,inf)^-5^-15^0^28^"_s}, "from least to most"},
        {{head, u"BAND^2.0-3.0^[0,inf)^0^0^9^28^"_s}, "doses to hold"},
        {{head, u"BAND^2.0-3.0^[0,inf)^0^0^0^0^"_s}, "recheck days"},
        {{head, u"BAND^2.0-3.0^[0;inf)^0^0^0^28^"_s}, "is not written like"},
        {{head, u"STABLE^2.0-3.0^2^2^7"_s, u"BAND^2.0-3.0^[0,inf)^0^0^0^28^"_s}, "margin"},
        {{u"PROTOCOL^3.0-2.0^n^s"_s}, "is not a range"},
        {{head, u"RULE^2.0-3.0"_s}, "is not PROTOCOL"},
    };
    for (const Case& c : cases) {
        const TDoseProtocols read = TDoseProtocols::Read(c.Lines);
        // One bad line empties the whole result, even where the other lines are sound, so a
        // suggestion can never come from a table with part of its bands lost.
        EXPECT_TRUE(read.Empty()) << c.Fault;
        EXPECT_TRUE(read.Fault().contains(QString::fromLatin1(c.Fault)))
            << read.Fault().toStdString();
        // INR 2.5 lies inside many of the bands written above, so this shows that no band from a
        // refused file is still consulted. The refusal starts with NoProtocol, which sets it apart
        // from the NoTable answer for a file with no lines.
        const TSuggestionResult none = SuggestDose(read, Input(u"2.5"_s, u"2.0-3.0"_s, 35, 5));
        EXPECT_FALSE(none.Suggestion);
        EXPECT_TRUE(none.NoSuggestion.startsWith(DoseSuggestionText::NoProtocol));
    }
}

// INR x goal x current weekly dose x the nine strengths. Each row names the change the band
// gives and the doses to hold; the total must lie in the range whenever some half-tablet
// schedule at that strength does, else be the nearest achievable and flagged.
TEST(DoseSuggestionTest, EveryCaseFollowsItsBand) {
    // Least and Most are signed percentages in numeric order, so a reduction of 5 to 15 % is -15
    // and -5. With 35 mg a week that gives 29.75 to 33.25 mg. Hold counts doses, and Recheck
    // counts days from Input's fixed date.
    struct Case {
        const char16_t *Inr, *Goal;
        double CurrentMg, Strength;
        double Least, Most;
        int Hold, Recheck;
    } cases[] = {
        {u"1.2", u"2.0-3.0", 35, 5, 10, 20, 0, 7},
        {u"1.4", u"2.0-3.0", 17.5, 2.5, 10, 20, 0, 7},
        {u"1.49", u"2.0-3.0", 42, 6, 10, 20, 0, 7},
        {u"1.5", u"2.0-3.0", 35, 5, 5, 10, 0, 7},
        {u"1.7", u"2.0-3.0", 21, 3, 5, 10, 0, 7},
        {u"1.7", u"2.0-3.0", 15, 7.5, 5, 10, 0, 7},
        {u"1.9", u"2.0-3.0", 20, 10, 5, 10, 0, 7},
        {u"1.99", u"2.0-3.0", 7, 1, 5, 10, 0, 7},
        {u"2.0", u"2.0-3.0", 35, 5, 0, 0, 0, 28},
        {u"2.5", u"2.0-3.0", 28, 4, 0, 0, 0, 28},
        {u"3.0", u"2.0-3.0", 14, 2, 0, 0, 0, 28},
        {u"2.6", u"2.0-3.0", 32.5, 10, 0, 0, 0, 28},
        {u"3.01", u"2.0-3.0", 35, 5, -15, -5, 0, 7},
        {u"3.4", u"2.0-3.0", 35, 5, -15, -5, 0, 7},
        {u"3.4", u"2.0-3.0", 52.5, 7.5, -15, -5, 0, 7},
        {u"3.9", u"2.0-3.0", 12, 1, -15, -5, 0, 7},
        {u"3.6", u"2.0-3.0", 24, 2, -15, -5, 0, 7},
        {u"4.0", u"2.0-3.0", 35, 5, -15, -10, 1, 4},
        {u"4.5", u"2.0-3.0", 45, 3, -15, -10, 1, 4},
        {u"4.9", u"2.0-3.0", 60, 6, -15, -10, 1, 4},
        {u"5.0", u"2.0-3.0", 35, 5, -20, -10, 2, 2},
        {u"7.2", u"2.0-3.0", 40, 4, -20, -10, 2, 2},
        {u"9.0", u"2.0-3.0", 70, 10, -20, -10, 2, 2},
        {u"9.1", u"2.0-3.0", 35, 2.5, -20, -15, 2, 1},
        {u"12", u"2.0-3.0", 27.5, 2.5, -20, -15, 2, 1},
        {u"1.0", u"2.0-3.0", 250, 10, 10, 20, 0, 7}, // above the daily maximum
        {u"3.2", u"2.0-3.0", 3.5, 1, -15, -5, 0, 7}, // a very small dose
        {u"1.8", u"2.0-3.0", 2, 2, 5, 10, 0, 7},     // below one half a day
        {u"1.5", u"2.5-3.5", 35, 5, 10, 20, 0, 7},
        {u"1.99", u"2.5-3.5", 45, 7.5, 10, 20, 0, 7},
        {u"2.0", u"2.5-3.5", 42, 6, 5, 10, 0, 7},
        {u"2.3", u"2.5-3.5", 28, 4, 5, 10, 0, 7},
        {u"2.49", u"2.5-3.5", 17.5, 2.5, 5, 10, 0, 7},
        {u"2.5", u"2.5-3.5", 35, 5, 0, 0, 0, 28},
        {u"3.5", u"2.5-3.5", 21, 3, 0, 0, 0, 28},
        {u"3.51", u"2.5-3.5", 35, 5, -15, -5, 0, 7},
        {u"4.0", u"2.5-3.5", 14, 2, -15, -5, 0, 7},
        {u"4.4", u"2.5-3.5", 70, 10, -15, -5, 0, 7},
        {u"4.5", u"2.5-3.5", 7, 1, -15, -10, 1, 4},
        {u"5.4", u"2.5-3.5", 52.5, 7.5, -15, -10, 1, 4},
        {u"5.5", u"2.5-3.5", 30, 3, -20, -10, 2, 2},
        {u"8.8", u"2.5-3.5", 40, 4, -20, -10, 2, 2},
        {u"9.5", u"2.5-3.5", 36, 6, -20, -15, 2, 1},
        {u"3.0", u"2.5-3.5", 31, 1, 0, 0, 0, 28},
        {u"6.0", u"2-3", 105, 10, -20, -10, 2, 2},
    };
    int flagged = 0;
    for (const Case& c : cases) {
        const QString inr = QString::fromUtf16(c.Inr), goal = QString::fromUtf16(c.Goal);
        const std::string what = QString(inr + u' ' + goal + u' ' + QString::number(c.CurrentMg) +
                                         u'@' + QString::number(c.Strength))
                                     .toStdString();
        const TSuggestionResult r = SuggestDose(Demo(), Input(inr, goal, c.CurrentMg, c.Strength));
        ASSERT_TRUE(r.Suggestion) << what << " " << r.NoSuggestion.toStdString();
        const TDoseSuggestion& s = *r.Suggestion;
        EXPECT_EQ(s.LeastChange, c.Least) << what;
        EXPECT_EQ(s.MostChange, c.Most) << what;
        EXPECT_EQ(s.HoldDoses, c.Hold) << what;
        EXPECT_EQ(s.RecheckDays, c.Recheck) << what;
        EXPECT_EQ(s.Recheck, QDate(2026, 12, 21).addDays(c.Recheck)) << what;
        EXPECT_NEAR(s.LeastMg, c.CurrentMg * (1 + c.Least / 100), 1e-9) << what;
        EXPECT_NEAR(s.MostMg, c.CurrentMg * (1 + c.Most / 100), 1e-9) << what;
        EXPECT_TRUE(s.Reason.startsWith(u"INR "_s + inr + u" with goal "_s)) << what;
        ExpectSpreadRule(s.Schedule);
        EXPECT_EQ(s.Schedule.Strength, c.Strength);

        // The achievable totals, one half tablet a week to seven days at the daily maximum.
        const double half = c.Strength / 2;
        // The daily maximum of 30 mg divided by half a tablet is 60 / strength halves a day. At
        // 7.5 mg that is 8 halves a day and 56 a week; at 10 mg it is 6 a day and 42 a week, or
        // 210 mg. The small addition keeps a quotient just under a whole number from losing a
        // half.
        const int most = 7 * int(std::floor(60 / c.Strength + 1e-9));
        double nearest = 1e9;
        // Trying totals is enough, without trying schedules, because any count of halves up to
        // this limit can be spread with days at most one half apart. The count starts at 1, so an
        // empty week is never taken as the nearest total.
        for (int k = 1; k <= most; ++k)
            nearest = std::min(nearest, Off(k * half, s.LeastMg, s.MostMg));
        const double total = s.Schedule.WeekMg();
        // Distances are compared, not totals, since two totals can be equally far off. 32.5 mg
        // with no change at 10 mg tablets allows 30 or 35, each 2.5 off, and either passes here;
        // the next test pins the choice among totals.
        EXPECT_NEAR(Off(total, s.LeastMg, s.MostMg), nearest, 1e-9) << what;
        // The flag must be set exactly when no achievable total lies in the range. For 2 mg a week
        // raised by 5 to 10 % with 2 mg tablets, the range is 2.1 to 2.2 mg and the totals go in
        // steps of 1 mg, so 2 mg is given and flagged.
        EXPECT_EQ(s.Nearest, nearest > 1e-9) << what;
        if (s.Nearest) ++flagged;
    }
    EXPECT_GE(flagged, 3); // the table reaches the flagged case more than once
}

TEST(DoseSuggestionTest, ChosenTotalsAndTheirReasons) {
    // Tablets lists the expected days in tablets, so 0.5 at 5 mg is 2.5 mg. Reason states a
    // reduction by its size with the smaller figure first: a band of -15 to -5 reads as reduce 5
    // to 15 %. In the last case 40 mg less 15 to 20 % is 32 to 34 mg, and 32.5 is the only total
    // in steps of 2.5 mg that fits.
    struct Case {
        const char16_t *Inr, *Goal;
        double CurrentMg, Strength, Total;
        bool Nearest;
        std::array<double, 7> Tablets;
        const char16_t* Reason;
    } cases[] = {
        // 29.75-33.25 mg: 32.5 is nearest the middle (31.5) of 30 and 32.5.
        {u"3.4",
         u"2.0-3.0",
         35,
         5,
         32.5,
         false,
         {1, 1, 1, 0.5, 1, 1, 1},
         u"INR 3.4 with goal 2.0\u20133.0: reduce weekly dose 5\u201315 %"},
        {u"2.4",
         u"2.0-3.0",
         35,
         5,
         35,
         false,
         {1, 1, 1, 1, 1, 1, 1},
         u"INR 2.4 with goal 2.0\u20133.0: no change"},
        // 21-22 mg at 10 mg tablets: 20 is nearer than 25, and flagged.
        {u"1.8",
         u"2.0-3.0",
         20,
         10,
         20,
         true,
         {0.5, 0, 0.5, 0, 0.5, 0, 0.5},
         u"INR 1.8 with goal 2.0\u20133.0: increase weekly dose 5\u201310 %"},
        // 275-300 mg: no day above 30 mg, so 210 mg flagged.
        {u"1.0",
         u"2.0-3.0",
         250,
         10,
         210,
         true,
         {3, 3, 3, 3, 3, 3, 3},
         u"INR 1.0 with goal 2.0\u20133.0: increase weekly dose 10\u201320 %"},
        // 29.75-31.5 mg at 2.5 mg tablets: 30 and 31.25 lie as near its middle, and 31.25 is
        // nearer the current dose; 25 halves, four larger days spread.
        {u"4.2",
         u"2.0-3.0",
         35,
         2.5,
         31.25,
         false,
         {2, 1.5, 2, 1.5, 2, 1.5, 2},
         u"INR 4.2 with goal 2.0\u20133.0: hold 1 dose, then reduce weekly dose 10\u201315 %"},
        {u"10.5",
         u"2.5-3.5",
         40,
         5,
         32.5,
         false,
         {1, 1, 1, 0.5, 1, 1, 1},
         u"INR 10.5 with goal 2.5\u20133.5: hold 2 doses, then reduce weekly dose 15\u201320 %"},
    };
    for (const Case& c : cases) {
        const QString inr = QString::fromUtf16(c.Inr);
        const auto r =
            SuggestDose(Demo(), Input(inr, QString::fromUtf16(c.Goal), c.CurrentMg, c.Strength));
        ASSERT_TRUE(r.Suggestion) << inr.toStdString();
        EXPECT_DOUBLE_EQ(r.Suggestion->Schedule.WeekMg(), c.Total) << inr.toStdString();
        EXPECT_EQ(r.Suggestion->Nearest, c.Nearest) << inr.toStdString();
        // The days are compared exactly, in order, so a change to where the larger or smaller days
        // fall fails here even when the weekly total stays right.
        EXPECT_EQ(r.Suggestion->Schedule.Tablets, c.Tablets) << inr.toStdString();
        EXPECT_EQ(r.Suggestion->Reason, QString::fromUtf16(c.Reason));
    }
}

TEST(DoseSuggestionTest, TheSpreadRuleForEveryTotal) {
    for (const double strength : {1.0, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5, 10.0}) {
        // Starts at 0, so the empty week is covered too, and ends with every day at the most
        // halves that 30 mg allows. SpreadWeek takes the total in half tablets, not in tablets or
        // mg.
        for (int halves = 0; halves <= 7 * int(60 / strength); ++halves) {
            const TWeekSchedule week = SpreadWeek(halves, strength);
            EXPECT_DOUBLE_EQ(week.WeekMg(), halves * strength / 2) << strength << " " << halves;
            ExpectSpreadRule(week);
        }
    }
    // The larger days spread over the week, not bunched at its start.
    const std::array<double, 7> three{0.5, 1, 0.5, 1, 0.5, 1, 0.5};
    // Ten halves give each day one and leave three over, which go to the second, fourth and sixth
    // days.
    EXPECT_EQ(SpreadWeek(10, 5).Tablets, three);
    const std::array<double, 7> one{1, 1, 1, 1.5, 1, 1, 1};
    // Fifteen halves give each day two, or one tablet, and the single one left over goes to the
    // middle day.
    EXPECT_EQ(SpreadWeek(15, 5).Tablets, one);
}

TEST(DoseSuggestionTest, HoldsAndTheirInstructions) {
    // The last two cases hold the same number of doses but carry different instructions, so the
    // instruction follows the band and cannot be worked out from the hold count. With nothing to
    // hold, HoldText is empty, and one dose is worded in the singular.
    struct Case {
        const char16_t* Inr;
        int Hold;
        const char16_t *HoldText, *Instruction;
    } cases[] = {
        {u"3.8", 0, u"", u""},
        {u"4.4", 1, u"Hold 1 dose, then give the new schedule.", u""},
        {u"6.3", 2, u"Hold 2 doses, then give the new schedule.",
         u"Check for bleeding; tell the provider today."},
        {u"11", 2, u"Hold 2 doses, then give the new schedule.",
         u"Check for bleeding; the provider decides on vitamin K today."},
    };
    for (const Case& c : cases) {
        const auto r = SuggestDose(Demo(), Input(QString::fromUtf16(c.Inr), u"2.0-3.0"_s, 35, 5));
        ASSERT_TRUE(r.Suggestion);
        EXPECT_EQ(r.Suggestion->HoldDoses, c.Hold);
        EXPECT_EQ(r.Suggestion->HoldText(), QString::fromUtf16(c.HoldText));
        EXPECT_EQ(r.Suggestion->Instruction, QString::fromUtf16(c.Instruction));
    }
}

TEST(DoseSuggestionTest, ASingleSlightlyHighInrAfterStableResultsKeepsTheDose) {
    // Earlier runs from the newest result to the oldest, and only the first two count here: the
    // 1.2 in the first case does not spoil it. The rule needs both of them in goal, ends included,
    // and the present INR at most 0.5 outside it, so 3.5 passes against 3.0 and 3.6 does not. A
    // result such as >8 is no measured value and cannot count as in range.
    struct Case {
        const char16_t* Inr;
        QStringList Earlier;
        bool Stable;
    } cases[] = {
        {u"3.3", {u"2.5"_s, u"2.8"_s, u"1.2"_s}, true},
        {u"1.6", {u"2.2"_s, u"3.0"_s}, true},
        {u"3.5", {u"2.0"_s, u"2.9"_s}, true},  // 0.5 out: still within the margin
        {u"3.6", {u"2.5"_s, u"2.8"_s}, false}, // beyond it
        {u"3.3", {u"2.5"_s, u"3.4"_s}, false}, // the one before was out too
        {u"3.3", {u"2.5"_s}, false},           // too few results
        {u"3.3", {u"2.5"_s, u">8"_s}, false},
        {u"2.5", {u"2.5"_s, u"2.5"_s}, false}, // in goal: the band's own no change
    };
    for (const Case& c : cases) {
        TSuggestionInput in = Input(QString::fromUtf16(c.Inr), u"2.0-3.0"_s, 35, 5);
        in.EarlierInrs = c.Earlier;
        const auto r = SuggestDose(Demo(), in);
        ASSERT_TRUE(r.Suggestion);
        EXPECT_EQ(r.Suggestion->Stable, c.Stable) << r.Suggestion->Reason.toStdString();
        // The other cases check only that the rule did not apply; their totals come from the band,
        // which other tests cover.
        if (!c.Stable) continue;
        // The band alone would change the dose: 3.3 asks for 5 to 15 % less than 35 mg, and 1.6
        // for 5 to 10 % more. An unchanged 35 mg therefore shows that the stable rule took over.
        EXPECT_EQ(r.Suggestion->Schedule.WeekMg(), 35);
        EXPECT_EQ(r.Suggestion->RecheckDays, 7);
        EXPECT_TRUE(r.Suggestion->Reason.endsWith(
            u"one result slightly out of range after 2 in range: no change"_s));
    }
}

// No change keeps the days as the fields show them; a changed total is spread anew, and shown days
// the suggestion could not give (a quarter tablet, a day above 30 mg) are not kept.
TEST(DoseSuggestionTest, AnUnchangedTotalKeepsTheShownDays) {
    // Nine tablets make 18 halves, two a day with four left over. Here the four larger days stand
    // side by side, whereas a new spread sets them apart, so getting the same array back shows
    // that the days were kept.
    const std::array<double, 7> shown{1, 1.5, 1.5, 1.5, 1.5, 1, 1}; // 45 mg of 5 mg tablets
    TSuggestionInput in = Input(u"2.5"_s, u"2.0-3.0"_s, 45, 5);
    in.ShownTablets = shown;
    const auto same = SuggestDose(Demo(), in);
    ASSERT_TRUE(same.Suggestion);
    EXPECT_EQ(same.Suggestion->Schedule.Tablets, shown);
    // The shown days stay in the input, but 3.6 asks for 38.25 to 42.75 mg, which 45 mg cannot
    // meet, so the days have to be spread again.
    in.Inr = u"3.6"_s; // reduce: another total
    const auto reduced = SuggestDose(Demo(), in);
    ASSERT_TRUE(reduced.Suggestion);
    EXPECT_LT(reduced.Suggestion->Schedule.WeekMg(), 45);
    ExpectSpreadRule(reduced.Suggestion->Schedule);
    EXPECT_FALSE(KeptWeek({1.25, 1.5, 1.5, 1.5, 1.75, 1, 1}, 18, 5));
    // Seven tablets are 14 halves, so the total agrees with the days; the refusal comes from the
    // 35 mg on the first day.
    EXPECT_FALSE(KeptWeek({7, 0, 0, 0, 0, 0, 0}, 14, 5)) << "35 mg on one day";
    // Days of 10 mg and of none are further apart than the spread rule allows, yet they are kept:
    // that rule binds the schedules SuggestDose builds, not the days a patient already follows.
    EXPECT_TRUE(KeptWeek({2, 0, 2, 0, 2, 0, 2}, 16, 5));
}

TEST(DoseSuggestionTest, NoSuggestionSaysWhy) {
    // Each case spoils one part of a visit that would otherwise get a suggestion. The second shows
    // that a new patient is refused even with a weekly dose filed. A dose of "---" or "0" is
    // treated like an empty one, since a percentage change needs a dose above zero to start from.
    struct Case {
        const char16_t *Inr, *Goal, *LastDose;
        bool NewPatient;
        double Strength;
        const char16_t* Why;
    } cases[] = {
        {u"2.5", u"2.0-3.0", u"", true, 5,
         u"No suggestion: a new patient has no dose history to change from."},
        {u"2.5", u"2.0-3.0", u"35", true, 5,
         u"No suggestion: a new patient has no dose history to change from."},
        {u"2.5", u"2.0-3.0", u"", false, 5,
         u"No suggestion: no weekly dose has been filed to change from."},
        {u"2.5", u"2.0-3.0", u"---", false, 5,
         u"No suggestion: no weekly dose has been filed to change from."},
        {u"2.5", u"2.0-3.0", u"0", false, 5,
         u"No suggestion: no weekly dose has been filed to change from."},
        {u"", u"2.0-3.0", u"35", false, 5, u"No suggestion: there is no INR for this visit."},
        {u"  ", u"2.0-3.0", u"35", false, 5, u"No suggestion: there is no INR for this visit."},
        {u">8", u"2.0-3.0", u"35", false, 5,
         u"No suggestion: INR >8 lies beyond the measured range, and the protocol needs a "
         u"measured value."},
        {u"<0.8", u"2.0-3.0", u"35", false, 5,
         u"No suggestion: INR <0.8 lies beyond the measured range, and the protocol needs a "
         u"measured value."},
        {u"high", u"2.0-3.0", u"35", false, 5, u"No suggestion: INR \"high\" is not a number."},
        {u"2.5", u"1.5-2.5", u"35", false, 5,
         u"No suggestion: the clinic's protocol has no table for goal \"1.5-2.5\"."},
        {u"2.5", u"Other", u"35", false, 5,
         u"No suggestion: the clinic's protocol has no table for goal \"Other\"."},
        {u"2.5", u"2.0-3.0", u"35", false, 0,
         u"No suggestion: there is no pill strength to build a schedule with."},
    };
    for (const Case& c : cases) {
        // The 0 passed for the weekly dose is only a filler; the next line replaces it with the
        // case's text, which may be something a number could not express.
        TSuggestionInput in =
            Input(QString::fromUtf16(c.Inr), QString::fromUtf16(c.Goal), 0, c.Strength);
        in.LastWeeklyDose = QString::fromUtf16(c.LastDose);
        in.NewPatient = c.NewPatient;
        const auto r = SuggestDose(Demo(), in);
        EXPECT_FALSE(r.Suggestion);
        EXPECT_EQ(r.NoSuggestion, QString::fromUtf16(c.Why));
    }
}

TEST(DoseSuggestionTest, AnInrTheLastVisitDosedGetsNoSecondChange) {
    TSuggestionInput in = Input(u"3.4"_s, u"2.0-3.0"_s, 35, 5);
    // The same visit without this mark gets 32.5 mg. Dosing one result twice would apply the
    // reduction twice, with no new INR to show the effect of the first.
    in.InrDosedAlready = true;
    const auto r = SuggestDose(Demo(), in);
    EXPECT_FALSE(r.Suggestion);
    EXPECT_EQ(r.NoSuggestion, u"No suggestion: INR 3.4 was dosed at the last visit, and the "
                              u"protocol needs this visit's INR."_s);
    // Reading no lines at all is not a fault in the file, so the answer is NoTable in full and not
    // the NoProtocol text with a fault after it.
    const auto none = SuggestDose(TDoseProtocols::Read({}), Input(u"3.4"_s, u"2.0-3.0"_s, 35, 5));
    EXPECT_EQ(none.NoSuggestion, DoseSuggestionText::NoTable);
}

TEST(DoseSuggestionTest, TheEarlierInrsLeaveOutTheShownResult) {
    TFlowsheet flowsheet;
    // The lines are loaded out of order on purpose: the expected lists run from the newest INR to
    // the oldest, so they cannot simply follow the order of loading. The third field is the INR,
    // and the entry that leaves it empty adds nothing to those lists.
    flowsheet.Load({u"0,0|11/02/26^7^2.4^LAB^5^35"_s, u"0,0|11/30/26^9^3.6^LAB^5^35"_s,
                    u"0,0|11/16/26^8^2.9^LAB^5^35"_s, u"0,0|12/01/26^10^^LAB^5^35"_s},
                   QDate(2026, 12, 21));
    // Entry 10, the last, has no INR: every filed INR is earlier.
    EXPECT_FALSE(LastEntryHoldsInr(flowsheet, u"3.6"_s, u"11/30/26"_s));
    EXPECT_EQ(EarlierInrs(flowsheet, u"3.6"_s, u"11/30/26"_s),
              (QStringList{u"3.6"_s, u"2.9"_s, u"2.4"_s}));
    // The last argument limits how many results come back, counted from the newest.
    EXPECT_EQ(EarlierInrs(flowsheet, u"3.6"_s, u"11/30/26"_s, 2),
              (QStringList{u"3.6"_s, u"2.9"_s}));
    TFlowsheet dosed;
    dosed.Load({u"0,0|11/02/26^7^2.4^LAB^5^35"_s, u"0,0|11/30/26^9^3.6^LAB^5^32.5"_s,
                u"0,0|11/16/26^8^2.9^LAB^5^35"_s},
               QDate(2026, 12, 21));
    EXPECT_TRUE(LastEntryHoldsInr(dosed, u"3.6"_s, u"11/30/26"_s));
    // Spaces around the INR and a four-digit year must not make the same result look like a new
    // one, or it could be dosed a second time.
    EXPECT_TRUE(LastEntryHoldsInr(dosed, u" 3.6"_s, u"11/30/2026"_s));
    EXPECT_FALSE(LastEntryHoldsInr(dosed, u"3.6"_s, u"12/21/26"_s)); // a new result, same value
    EXPECT_FALSE(LastEntryHoldsInr(dosed, u"2.9"_s, u"11/16/26"_s)); // not the last entry
    // The shown 3.6 is the last entry's own result and is left out; counted as earlier, it would
    // stand as the out-of-range result before itself and block the stable rule.
    EXPECT_EQ(EarlierInrs(dosed, u"3.6"_s, u"11/30/26"_s), (QStringList{u"2.9"_s, u"2.4"_s}));
    // A result not yet in the flowsheet has nothing to leave out, so all three filed INRs count as
    // earlier.
    EXPECT_EQ(EarlierInrs(dosed, u"3.3"_s, u"12/21/26"_s),
              (QStringList{u"3.6"_s, u"2.9"_s, u"2.4"_s}));
}

TEST(DoseSuggestionTest, TheNoteLineSaysUsedOrOverridden) {
    const auto r = SuggestDose(Demo(), Input(u"3.4"_s, u"2.0-3.0"_s, 35, 5));
    ASSERT_TRUE(r.Suggestion);
    // The note line compares the days in mg, so the schedule's tablets are turned into mg through
    // DayMg before they are passed.
    std::array<double, 7> used{};
    for (int d = 0; d < 7; ++d)
        used[size_t(d)] = r.Suggestion->Schedule.DayMg(d);
    // The note is written with plain hyphens where Reason has en dashes. The recheck date is the
    // fixed 12/21/26 plus the band's 7 days.
    const QString head = u"Dose suggestion (clinic protocol): 32.5 mg/week, recheck 12/28/26 "
                         u"(INR 3.4 with goal 2.0-3.0: reduce weekly dose 5-15 %): "_s;
    EXPECT_EQ(SuggestionNoteLine(*r.Suggestion, used), head + u"used."_s);
    // The same total on other days is another schedule than the one suggested.
    std::array<double, 7> moved = used;
    // Trades the first day's 5 mg for the fourth day's 2.5 mg, which leaves the week at 32.5 mg.
    // The line must compare day by day, because the totals alone would call this used.
    std::swap(moved[0], moved[3]);
    EXPECT_EQ(SuggestionNoteLine(*r.Suggestion, moved),
              head + u"overridden, 32.5 mg/week entered."_s);
    const std::array<double, 7> kept{5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(SuggestionNoteLine(*r.Suggestion, kept), head + u"overridden, 35 mg/week entered."_s);

    const auto flagged = SuggestDose(Demo(), Input(u"1.8"_s, u"2.0-3.0"_s, 20, 10));
    ASSERT_TRUE(flagged.Suggestion);
    EXPECT_TRUE(SuggestionNoteLine(*flagged.Suggestion, kept)
                    .startsWith(u"Dose suggestion (clinic protocol): 20 mg/week (nearest "
                                u"achievable), recheck"_s));
}

TEST(DoseSuggestionTest, OnlyTheInterimNoteCarriesTheLineAfterTheDosingTable) {
    TNoteInput in;
    in.DoseSuggestion = u"Dose suggestion (clinic protocol): 35 mg/week: used."_s;
    const QStringList interim = InterimNoteText(in).Lines;
    const qsizetype table =
        interim.indexOf(interim.filter(u"mgs"_s).value(0)); // the dosing table's last row
    // The checks below count from this row, so the test stops here if it was not found.
    ASSERT_GT(table, 0);
    EXPECT_EQ(interim.value(table + 1), u" "_s);
    EXPECT_EQ(interim.value(table + 2), in.DoseSuggestion);
    EXPECT_EQ(interim.value(table + 3), u" "_s);
    EXPECT_FALSE(IntakeNoteText(in).Lines.contains(in.DoseSuggestion));
    // Without a suggestion shown the note is as before.
    in.DoseSuggestion.clear();
    QStringList without = interim;
    // Takes out the suggestion and the spacer after it but keeps the spacer before it, which
    // belongs to the note either way. The two lines must come and go together, or a note without a
    // suggestion would show a double gap.
    without.remove(table + 2, 2);
    EXPECT_EQ(InterimNoteText(in).Lines, without);
}

} // namespace
