// The goal choice's rules: "Set Other Goal Range" OK, leaving the goal, and the key filters.

#include "goalchoice.h"
#include "numerickeys.h"
#include "testenv.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each incomplete pair, whether a limit is blank, a lone separator or malformed, is expected to
// give this same warning. Both strings are compared as one value, so a change to either wording
// breaks the incomplete rows.
const TChoiceWarning kIncomplete{u"Please complete all fields"_s, u"Incomplete Record"_s};

// Min and Max are the texts as typed. Goal is the joined result, empty when the pair is
// incomplete, and Swapped stays false then too, since there is no order to correct.
struct TOtherCase {
    QString Min, Max;
    bool Complete;
    bool Swapped;
    QString Goal;
};

void ExpectOtherRanges(std::initializer_list<TOtherCase> cases) {
    for (const TOtherCase& c : cases) {
        const std::string name = QString(c.Min + u'|' + c.Max).toStdString();
        const TOtherGoal g = OtherGoalRange(c.Min, c.Max);
        EXPECT_EQ(g.Warning.has_value(), !c.Complete) << name;
        // EXPECT_EQ above lets the loop go on after a mismatch, so the optional is tested again
        // before it is dereferenced.
        if (g.Warning) {
            EXPECT_EQ(*g.Warning, kIncomplete) << name;
        }
        EXPECT_EQ(g.Swapped, c.Swapped) << name;
        EXPECT_EQ(g.Goal, c.Goal) << name;
        if (c.Complete) {
            // Typing 3.0 and then 2.0 must leave g.Min as "2.0" and g.Max as "3.0", so the swap
            // reaches the two limits and not just the joined text "2.0-3.0".
            EXPECT_EQ(QString(g.Min + u'-' + g.Max), c.Goal) << name; // the fields show the limits
        }
    }
}

TEST(GoalChoiceTest, OtherRangeIsMinimumDashMaximumAsTyped) {
    ExpectOtherRanges({
        {u"2.0"_s, u"3.0"_s, true, false, u"2.0-3.0"_s},
        {u"3.0"_s, u"2.0"_s, true, true, u"2.0-3.0"_s}, // swapped
        {u"2"_s, u"3.50"_s, true, false, u"2-3.50"_s},  // as typed, not reformatted
        {u"2.5"_s, u"2.5"_s, true, false, u"2.5-2.5"_s},
        {u"10"_s, u"9"_s, true, true, u"9-10"_s}, // by value, not by text
        {u""_s, u"3.0"_s, false, false, u""_s},
        {u"2.0"_s, u""_s, false, false, u""_s},
        {u""_s, u""_s, false, false, u""_s},
        {u"."_s, u"3"_s, false, false, u""_s}, // a lone separator is no limit
        {u"1.2.3"_s, u"3"_s, false, false, u""_s},
    });
}

TEST(GoalChoiceTest, OtherRangeReadsTheUsersDecimalComma) {
    // The default locale belongs to the whole process. It is kept here and put back on the last
    // line, or later tests would read numbers with a decimal comma.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ExpectOtherRanges({
        {u"3,0"_s, u"2,0"_s, true, true, u"2,0-3,0"_s},
        {u"1,5"_s, u"2,5"_s, true, false, u"1,5-2,5"_s},
        {u"2,5"_s, u"10"_s, true, false, u"2,5-10"_s},
    });
    // The same comma is refused by both filters in KeyFilters under the C locale, so they must
    // follow the current default locale.
    EXPECT_TRUE(NumericKeys::GoalLimitKey(u','));
    EXPECT_TRUE(NumericKeys::GoalKey(u','));
    QLocale::setDefault(previous);
}

TEST(GoalChoiceTest, LeavingTheGoal) {
    const TChoiceWarning required{
        u"INR Goal Range is required for New Patients.\r\nPlease choose a valid range..."_s,
        u"INR Goal Range Required"_s};
    const TChoiceWarning other{
        u"No specific INR Goal Range entered.\r\nPlease specify a valid range..."_s,
        u"INR Goal Range Required"_s};
    struct TCase {
        bool NewPatient;
        QString Goal;
        bool OtherOpen;
        std::optional<TChoiceWarning> Warning;
    };
    // An empty goal stops only a new patient, even while the other range is open. The text "Other"
    // stops both kinds of patient, unless the range entry is open to supply the limits.
    const TCase cases[] = {
        {true, u""_s, false, required},
        {true, u""_s, true, required},
        {false, u""_s, false, std::nullopt},
        {true, u"Other"_s, false, other},
        {false, u"Other"_s, false, other},
        {false, u"Other"_s, true, std::nullopt},
        {true, u"2.0-3.0"_s, false, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GoalLeaveWarning(c.NewPatient, c.Goal, c.OtherOpen), c.Warning)
            << c.NewPatient << ' ' << c.Goal.toStdString() << ' ' << c.OtherOpen;
}

TEST(GoalChoiceTest, KeyFilters) {
    const QLocale previous;
    // The C locale fixes the decimal sign as a point, which is why '.' passes and ',' fails
    // whatever the machine's own settings are.
    QLocale::setDefault(QLocale::c());
    struct TCase {
        char16_t Key;
        bool Goal, Limit;
    };
    // Enter, the dash and the letter O in either case pass only the goal filter, as a goal can be
    // a whole range or "Other". A single limit takes just digits, the decimal sign and backspace.
    const TCase cases[] = {
        {u'\b', true, true},       {u'\r', true, false},      {u'-', true, false},
        {u'0', true, true},        {u'9', true, true},        {u'.', true, true},
        {u'O', true, false},       {u'o', true, false},       {u',', false, false},
        {u'a', false, false},      {u'T', false, false},      {u' ', false, false},
        {u'+', false, false},      {u'\x00BD', false, false}, // ½: above 127
        {u'\x0663', false, false}, // an Arabic-Indic three is no digit here
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NumericKeys::GoalKey(QChar(c.Key)), c.Goal) << int(c.Key);
        EXPECT_EQ(NumericKeys::GoalLimitKey(QChar(c.Key)), c.Limit) << int(c.Key);
    }
    QLocale::setDefault(previous);
}

} // namespace
