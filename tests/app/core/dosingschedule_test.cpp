// The weekly schedule's arithmetic, its day-field rule and its once-per-visit warnings.

#include "dosingschedule.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The tests play the part of the dosing window: ChangeDay for each edit of a field, KeyReleased to
// convert to the other unit and total the week, and LeaveDay to end a visit to a field. ChangeDay
// returns the text to show, the selection and perhaps a warning, while KeyReleased can warn about
// the converted milligrams. The schedule remembers which warnings were given, so the order of
// calls decides whether the next one appears. Days are indexes from 0 to 6, starting with the
// constant here.
constexpr int Sunday = 0;

// Seven days of one tablet at `strength`, the window built.
TDosingSchedule Suggested(double strength) {
    TScheduleStart start;
    start.PillStrength = strength;
    start.PillStrengthText = PillStrengthText(strength);
    TDosingSchedule schedule(TScheduleDisplay::Start(start));
    // Without this call ChangeDay gives no warnings, as the schedule still counts as being built.
    schedule.SetReady();
    return schedule;
}

// Sets the days as if no field had the focus, so partial tablets such as 2.25 raise no warning.
// The week's total is left to the caller, who asks for it with SumTablets.
void SetTablets(TDosingSchedule& s, const std::array<const char16_t*, 7>& days) {
    for (int d = 0; d < 7; ++d)
        s.ChangeDay(TDayKind::Tablets, d, QString::fromUtf16(days[size_t(d)]), false);
}

// Switches the program's default locale for one scope. The destructor puts it back even when a
// fatal check returns early, so later tests in the same process read decimal points again.
class TDecimalComma {
public:
    TDecimalComma() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~TDecimalComma() { QLocale::setDefault(FPrevious); }

private:
    // Initialised before the constructor's body runs, so it holds the default that was in force
    // before the switch.
    QLocale FPrevious;
};

// Typed is the whole text of the field after a key, not the key alone, and Shown is what the field
// must hold afterwards.
struct TStep {
    const char16_t* Typed;
    const char16_t* Shown;
    bool Warns;
    bool LeaveFirst = false; // the field is left and entered again before this step
};

// Keys typed one after another into Sunday's tablets, which has the focus.
void TypeTablets(TDosingSchedule& s, std::initializer_list<TStep> steps) {
    for (const TStep& step : steps) {
        const QString typed = QString::fromUtf16(step.Typed);
        // Leaving must come before the change, because it is what lets the partial tablet warning
        // appear again.
        if (step.LeaveFirst) s.LeaveDay(TDayKind::Tablets);
        const TDayFieldChange c = s.ChangeDay(TDayKind::Tablets, Sunday, typed, true);
        EXPECT_EQ(c.Text, QString::fromUtf16(step.Shown)) << typed.toStdString();
        EXPECT_EQ(c.Warning.has_value(), step.Warns) << typed.toStdString();
        if (c.Warning) {
            EXPECT_EQ(c.Warning->Text, TDosingSchedule::PartialTabletText);
            EXPECT_EQ(c.Warning->Title, u"Unreliable Partial Tablet");
        }
    }
}

// The steps share one schedule, so each result depends on those before it. 0.2 warns and uses up
// the warning, 0.25 is then silent, and 0.7 warns only because the field was left before "0." was
// typed. In the last step the field shows 1, so the warning can't be explained by the shown text
// alone.
TEST(DosingScheduleTest, PartialTabletsWarnOncePerVisitToTheField) {
    TDosingSchedule s = Suggested(5);
    TypeTablets(s, {
                       {u"0", u"0", false},
                       {u"0.", u"0.", false},
                       {u"0.5", u"0.5", false}, // one half is reliable
                       {u"0.", u"0.", false},
                       {u"0.2", u"0.2", true},
                       {u"0.25", u"0.25", false}, // once per visit
                       {u"0.", u"0.", false, true},
                       {u"0.7", u"0.7", true}, // left and entered again: warns again
                       {u"0.75", u"0.75", false},
                       {u"1.0", u"1.0", false, true},
                       {u"1.05", u"1", true}, // rewritten, and still a partial tablet
                   });
}

TEST(DosingScheduleTest, PartialTabletWarningSelectsTheFractionAndNeedsFocusAndABuiltWindow) {
    TDosingSchedule s = Suggested(5);
    TDayFieldChange c = s.ChangeDay(TDayKind::Tablets, Sunday, QStringLiteral("1.333"), true);
    EXPECT_EQ(c.Text, u"1.33");
    ASSERT_TRUE(c.Warning);
    // Counted in the rewritten text: in "1.33" the fraction starts after "1." at 2 and is 2 long,
    // although three decimals were typed.
    EXPECT_EQ(c.SelectionStart, 2);
    EXPECT_EQ(c.SelectionLength, 2); // the fraction as it is left
    s.LeaveDay(TDayKind::Tablets);
    c = s.ChangeDay(TDayKind::Tablets, Sunday, QStringLiteral("1.05"), true);
    EXPECT_EQ(c.SelectionStart, 1); // no fraction left: the caret goes to the end
    EXPECT_EQ(c.SelectionLength, 0);
    s.LeaveDay(TDayKind::Tablets);
    // The field was left just above, so the warning is available again and only the missing focus
    // holds it back.
    EXPECT_FALSE(s.ChangeDay(TDayKind::Tablets, 1, QStringLiteral("0.25"), false).Warning);

    TScheduleStart start;
    TDosingSchedule building(TScheduleDisplay::Start(start)); // not yet SetReady
    EXPECT_FALSE(building.ChangeDay(TDayKind::Tablets, 0, QStringLiteral("0.25"), true).Warning);
    // 45 mg is over the daily maximum and would warn without focus, so this shows that an unbuilt
    // window silences that warning as well.
    EXPECT_FALSE(building.ChangeDay(TDayKind::Mg, 0, QStringLiteral("45"), false).Warning);
}

TEST(DosingScheduleTest, AnEmptiedFieldShowsZeroSelected) {
    TDosingSchedule s = Suggested(5);
    for (TDayKind kind : {TDayKind::Tablets, TDayKind::Mg}) {
        // An empty text is stored as 0, not just shown so. With the 0 selected, the next key
        // replaces it instead of being added to it.
        const TDayFieldChange c = s.ChangeDay(kind, 3, QString(), true);
        EXPECT_EQ(c.Text, u"0");
        EXPECT_EQ(c.SelectionStart, 0);
        EXPECT_EQ(c.SelectionLength, 1);
        EXPECT_FALSE(c.Warning);
        EXPECT_EQ(s.DayText(kind, 3), u"0");
    }
}

TEST(DosingScheduleTest, MilligramsAboveTheDailyMaximumWarnWithoutFocus) {
    struct Case {
        const char16_t* Mg;
        bool Warns;
    } cases[] = {{u"30", false}, {u"30.5", true}, {u"29.99", false}, {u"31", true}};
    for (const Case& c : cases) {
        // A new schedule for each case, so a warning given for one can't silence the next.
        TDosingSchedule s = Suggested(5);
        const TDayFieldChange change =
            s.ChangeDay(TDayKind::Mg, Sunday, QString::fromUtf16(c.Mg), false);
        // The limit itself is allowed: 30 passes and 30.5 warns.
        EXPECT_EQ(change.Warning.has_value(), c.Warns) << QString::fromUtf16(c.Mg).toStdString();
        if (!change.Warning) continue;
        EXPECT_EQ(change.Warning->Text,
                  u"Dosage excedes daily maximum of 30 mg.\r\nYou may wish to reconsider.");
        EXPECT_EQ(change.Warning->Title, u"Excessive Dosage Entered");
        EXPECT_EQ(change.SelectionStart, 0);
        EXPECT_EQ(change.SelectionLength, change.Text.size());
    }
}

TEST(DosingScheduleTest, SevenTabletsOfFiveMgWarnFromTheTabletField) {
    TDosingSchedule s = Suggested(5);
    s.ChangeDay(TDayKind::Tablets, Sunday, QStringLiteral("7"), true);
    // The excess is found only after conversion: 7 x 5 = 35 mg is over 30. The selection returned
    // belongs to the milligram text "35", hence its length of 2.
    TConversionResult r = s.KeyReleased(TDayKind::Tablets);
    ASSERT_TRUE(r.Warning);
    EXPECT_EQ(r.Warning->Title, TDosingSchedule::ExcessiveDosageTitle);
    EXPECT_EQ(r.WarnedDay, Sunday);
    EXPECT_EQ(r.WarnedField.SelectionLength, 2);
    EXPECT_EQ(s.DayText(TDayKind::Mg, Sunday), u"35");
    // Sunday's 7 tablets and six days of 1 make 13, and 13 x 5 = 65 mg.
    EXPECT_EQ(s.WeekTabletsText(), u"13");
    EXPECT_EQ(s.WeekMgText(), u"65");

    // Once until a milligram field is left.
    s.ChangeDay(TDayKind::Tablets, 1, QStringLiteral("8"), true);
    EXPECT_FALSE(s.KeyReleased(TDayKind::Tablets).Warning);
    // It is leaving a milligram field that brings this warning back, though the typing was done in
    // the tablets. Sunday at 35 mg and Monday at 40 mg are now both over, and the earlier day is
    // named.
    s.LeaveDay(TDayKind::Mg);
    r = s.KeyReleased(TDayKind::Tablets);
    ASSERT_TRUE(r.Warning);
    EXPECT_EQ(r.WarnedDay, Sunday);
}

TEST(DosingScheduleTest, TotalsAndConversions) {
    TDosingSchedule five = Suggested(5);
    five.KeyReleased(TDayKind::Tablets);
    EXPECT_EQ(five.WeekTabletsText(), u"7");
    EXPECT_EQ(five.WeekMgText(), u"35");
    EXPECT_EQ(five.WeekMg(), 35.0f);

    TDosingSchedule half = Suggested(2.5);
    half.ChangeDay(TDayKind::Tablets, 2, QStringLiteral("1.5"), false);
    half.KeyReleased(TDayKind::Tablets);
    // 1.5 x 2.5 = 3.75, and with six days of 2.5 the week comes to 18.75.
    EXPECT_EQ(half.DayText(TDayKind::Mg, 2), u"3.75");
    EXPECT_EQ(half.DayMg(2), 3.75f);
    EXPECT_EQ(half.WeekMgText(), u"18.75");

    struct Case {
        std::array<const char16_t*, 7> Days;
        const char16_t* Total;
    } cases[] = {
        {{u"2.5", u"2.5", u"2.5", u"2.5", u"2.5", u"2.5", u"2.25"}, u"17.25"},
        {{u"2.5", u"2.5", u"2.5", u"2.5", u"2.5", u"2.5", u"2.5"}, u"17.5"},
        {{u"5", u"5", u"5", u"5", u"5", u"5", u"5"}, u"35"},
        {{u".", u"0", u"0", u"0", u"0", u"0", u"1"}, u"1"}, // a lone separator reads as 0
    };
    for (const Case& c : cases) {
        TDosingSchedule s = Suggested(5);
        SetTablets(s, c.Days);
        // Adds up the tablets on their own, with no conversion to milligrams.
        s.SumTablets();
        EXPECT_EQ(s.WeekTabletsText(), QString::fromUtf16(c.Total));
    }
}

TEST(DosingScheduleTest, TabletsFollowMilligramsAndTheirTotalComesFromTheConvertedValues) {
    TDosingSchedule s = Suggested(7.5);
    for (int d = 0; d < 7; ++d)
        s.ChangeDay(TDayKind::Mg, d, QStringLiteral("10"), false);
    EXPECT_FALSE(s.KeyReleased(TDayKind::Mg).Warning);
    EXPECT_EQ(s.DayText(TDayKind::Tablets, 0), u"1.33");
    // 10 / 7.5 is 1.333..., and seven of those make 9.33. Adding the shown 1.33 seven times would
    // give 9.31, so the total must not be taken from the rounded texts.
    EXPECT_EQ(s.WeekTabletsText(), u"9.33"); // not 7 x 1.33
    EXPECT_EQ(s.WeekMgText(), u"70");
}

TEST(DosingScheduleTest, LeavingTheStrength) {
    struct Case {
        const char16_t* Text;
        bool NewPatient;
        bool Warns;
        // Prev is the strength held when the field was left, even if that strength is then kept,
        // so it is 5 in those rows. A refused entry leaves it at its starting 0.
        float Strength, Prev;
        const char16_t* SundayTablets;
    } cases[] = {
        {u"2.5", false, false, 2.5f, 5, u"2"}, // the milligrams stay, the tablets follow
        {u"0.5", false, false, 5, 5, u"1"},    // below 1: kept
        {u"", false, false, 5, 5, u"1"},       // emptied for an existing patient: kept
        {u"abc", false, false, 5, 5, u"1"},
        {u"", true, true, 5, 0, u"1"}, // a new patient must give one: nothing changes
        {u"10", true, false, 10, 5, u"0.5"},
    };
    for (const Case& c : cases) {
        TDosingSchedule s = Suggested(5);
        const QString text = QString::fromUtf16(c.Text);
        // The milligrams are the fixed side here: 5 mg becomes 2 tablets of 2.5 mg or 0.5 of 10
        // mg. Sunday's milligram text must stay 5 in every row.
        const auto warning = s.LeaveStrength(text, c.NewPatient);
        EXPECT_EQ(warning.has_value(), c.Warns) << text.toStdString();
        if (warning) {
            EXPECT_EQ(warning->Title, u"Pill Strength Required");
            EXPECT_EQ(warning->Text, u"Pill Strength is required for New Patients.\r\nPlease "
                                     u"enter a valid strenght in milligrams (e.g., 5)...");
        }
        EXPECT_EQ(s.PillStrength(), c.Strength) << text.toStdString();
        EXPECT_EQ(s.PrevPillStrength(), c.Prev) << text.toStdString();
        EXPECT_EQ(s.DayText(TDayKind::Tablets, Sunday), QString::fromUtf16(c.SundayTablets));
        EXPECT_EQ(s.DayText(TDayKind::Mg, Sunday), u"5");
    }
}

TEST(DosingScheduleTest, OddTextsReadAsNoDose) {
    TDosingSchedule s = Suggested(5);
    // 1e39 and sixty nines are numbers, but larger than a float can hold, and nan and inf would
    // spread through any sum. All of them must count as 0.
    const QString odd[] = {QStringLiteral("."),    QStringLiteral("nan"), QStringLiteral("inf"),
                           QStringLiteral("1e39"), QString(60, u'9'),     QStringLiteral("-")};
    for (const QString& text : odd) {
        s.ChangeDay(TDayKind::Tablets, Sunday, text, true);
        s.KeyReleased(TDayKind::Tablets);
        EXPECT_EQ(s.DayTablets(Sunday), 0.0f) << text.toStdString();
        // The other six days still count, 6 tablets and 30 mg, so one unreadable field doesn't
        // spoil the week.
        EXPECT_EQ(s.WeekTabletsText(), u"6") << text.toStdString();
        EXPECT_EQ(s.WeekMgText(), u"30") << text.toStdString();
    }
    // Days outside 0 to 6 are tolerated: reading one gives an empty text, and changing one hands
    // the typed text back.
    EXPECT_EQ(s.DayText(TDayKind::Mg, 7), QString());
    EXPECT_EQ(s.ChangeDay(TDayKind::Mg, -1, QStringLiteral("5"), false).Text, u"5");
    TScheduleStart start;
    // Tablets are milligrams divided by the strength, so a strength of 0 has to give a total of 0
    // and not an infinite or undefined one.
    start.PillStrength = 0;
    TDosingSchedule none(TScheduleDisplay::Start(start));
    none.KeyReleased(TDayKind::Mg);
    EXPECT_EQ(none.WeekTabletsText(), u"0");
}

TEST(DosingScheduleTest, UnderADecimalComma) {
    // Declared before the schedule, so that its first texts are also made under the comma.
    const TDecimalComma comma;
    TDosingSchedule s = Suggested(2.5);
    s.ChangeDay(TDayKind::Tablets, Sunday, QStringLiteral("1,5"), true);
    s.KeyReleased(TDayKind::Tablets);
    EXPECT_EQ(s.DayText(TDayKind::Mg, Sunday), u"3,75");
    EXPECT_EQ(s.WeekMgText(), u"18,75");
    s.LeaveDay(TDayKind::Tablets);
    const TDayFieldChange c = s.ChangeDay(TDayKind::Tablets, 1, QStringLiteral("1,333"), true);
    EXPECT_EQ(c.Text, u"1,33");
    EXPECT_TRUE(c.Warning);
    EXPECT_EQ(c.SelectionStart, 2);
    s.LeaveDay(TDayKind::Tablets);
    EXPECT_FALSE(s.ChangeDay(TDayKind::Tablets, 2, QStringLiteral("0,5"), true).Warning);
    // The rewritten text gains a point between the thousands. The sum below has to read that text
    // back as 1234.57 and not stop at the point or take it for a decimal.
    EXPECT_EQ(s.ChangeDay(TDayKind::Mg, 3, QStringLiteral("1234,567"), false).Text, u"1.234,57");
    s.ChangeDay(TDayKind::Mg, 4, QStringLiteral("1000"), false);
    s.SumMg();
    EXPECT_FLOAT_EQ(s.DayMg(3), 1234.57f);
    EXPECT_EQ(s.WeekMgText(), u"2.248,32");                      // 3,75 + 4 x 2,5 + 1.234,57 + 1000
    EXPECT_FALSE(s.LeaveStrength(QStringLiteral("2.5"), false)); // the list's own text
    // The point in "2.5" must not be taken for a thousands mark, which would turn the strength
    // into 25.
    EXPECT_EQ(s.PillStrength(), 2.5f);
}

} // namespace
