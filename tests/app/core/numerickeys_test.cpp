// The key filters of the visit entry's fields, under a decimal point and a decimal comma.

#include "numerickeys.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using namespace NumericKeys;

// One row is the field's state before a key press, the key, and whether the filter should let it
// through. The row order is positional, so a new member has to go at the end or every table below
// shifts.
struct TKeyCase {
    const char16_t* Text;
    int SelectionStart, SelectionLength;
    char16_t Key;
    bool Accepted;
};

// The selection numbers go through as they stand, without clamping. The row with start 9 and
// length 9 on a one-letter text therefore tests the filter's own bounds handling, not this
// helper's.
TKeyTarget Target(const TKeyCase& c) {
    return {QString::fromUtf16(c.Text), c.SelectionStart, c.SelectionLength};
}

// The outer QString gives toStdString a real string to work on, whatever type the concatenation
// yields. The text appears when a row fails, for example "2.55 + 5".
std::string Describe(const TKeyCase& c) {
    return QString(QString::fromUtf16(c.Text) + QStringLiteral(" + ") + QChar(c.Key)).toStdString();
}

// The last filter argument is the number of decimals allowed, 2 for INR and 1 for Hct. What counts
// is the text that would result: 9 typed at position 1 of "2.5" gives 29.5 and passes, while 5
// typed after "2.55" gives three decimals and is refused.
TEST(NumericKeysTest, InrAndHctRefuseWhatWouldNotBeTheirNumber) {
    const TKeyCase inr[] = {
        {u"2.55", 4, 0, u'5', false}, // 2.555: three decimals
        {u"2.5", 3, 0, u'5', true},
        {u"", 0, 0, u'.', true}, // a lone separator reads as 0
        {u"5", 1, 0, u'.', true},
        {u"2.5", 3, 0, u'.', false}, // a second separator is no
                                     // number
        {u"2.55", 0, 4, u'3', true}, // the key replaces the selection
        {u"2.55", 0, 0, u'1', true}, // 12.55
        {u"2.5", 1, 0, u'9', true},  // 29.5: the caret is before the separator
        {u"2.55", 4, 0, u'\b', true},
        {u"2", 1, 0, u'a', false},
        {u"2", 1, 0, u'-', false},
        {u"2", 1, 0, u',', false},
        {u"2", 1, 0, u'\u0663', false}, // an Arabic-Indic digit is
                                        // above 127
        {u"2", 9, 9, u'1', true},       // a selection beyond the text is the end
    };
    for (const TKeyCase& c : inr)
        EXPECT_EQ(NumericKeyFilter(Target(c), QChar(c.Key), 2), c.Accepted) << Describe(c);
    const TKeyCase hct[] = {
        {u"35.5", 4, 0, u'5', false}, // 35.55
        {u"35", 2, 0, u'.', true},
        {u"35.", 3, 0, u'5', true},
        {u"355", 3, 0, u'5', true},
    };
    for (const TKeyCase& c : hct)
        EXPECT_EQ(NumericKeyFilter(Target(c), QChar(c.Key), 1), c.Accepted) << Describe(c);
}

// In the third row the selection covers the separator itself, so the typed point replaces it and
// the text still has one.
TEST(NumericKeysTest, DayFieldsTakeOneSeparator) {
    const TKeyCase cases[] = {
        {u"1", 1, 0, u'.', true},   {u"1.5", 3, 0, u'.', false}, {u"1.5", 1, 1, u'.', true},
        {u"1.5", 3, 0, u'7', true}, {u"", 0, 0, u'.', true},     {u"1", 1, 0, u'\b', true},
        {u"1", 1, 0, u'e', false},  {u"1", 1, 0, u'-', false},   {u"1", 1, 0, u'\u00bd', false},
        {u"1", 1, 0, u'\r', false},
    };
    for (const TKeyCase& c : cases)
        EXPECT_EQ(DayFieldKey(Target(c), QChar(c.Key)), c.Accepted) << Describe(c);
}

TEST(NumericKeysTest, UnderADecimalComma) {
    // A default-constructed QLocale is a copy of the current default, so it has to be taken before
    // setDefault changes it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TKeyCase inr[] = {
        {u"2,55", 4, 0, u'5', false}, {u"2,5", 3, 0, u'5', true}, {u"", 0, 0, u',', true},
        {u"2", 1, 0, u',', true},     {u"2", 1, 0, u'.', false},
    };
    for (const TKeyCase& c : inr)
        EXPECT_EQ(NumericKeyFilter(Target(c), QChar(c.Key), 2), c.Accepted) << Describe(c);
    EXPECT_TRUE(DayFieldKey({QStringLiteral("1"), 1, 0}, u','));
    EXPECT_FALSE(DayFieldKey({QStringLiteral("1,5"), 3, 0}, u','));
    EXPECT_FALSE(DayFieldKey({QStringLiteral("1"), 1, 0}, u'.'));
    EXPECT_TRUE(GoalLimitKey(u','));
    EXPECT_FALSE(GoalLimitKey(u'.'));
    // The default locale is shared by the whole process, and the tests above expect a decimal
    // point. EXPECT macros do not leave the test, so this line is reached after a failed check
    // too.
    QLocale::setDefault(previous);
}

TEST(NumericKeysTest, TheOtherFieldsKeys) {
    struct Case {
        bool (*Filter)(QChar);
        const char16_t* Accepted;
        const char16_t* Refused;
    } cases[] = {
        {LabLocationKey, u"aZ09 ,\b", u".-\r\n#\u00e9\u00df"},
        {LabPhoneKey, u"09()-Xx\b", u" .+aY\u00e9"},
        {GoalKey, u"09-.Oo\b\r", u",aQ \u00d6"},
        {GoalLimitKey, u"09.\b", u"-,O\r"},
    };
    for (const Case& c : cases) {
        for (const QChar key : QString::fromUtf16(c.Accepted))
            EXPECT_TRUE(c.Filter(key)) << int(key.unicode());
        for (const QChar key : QString::fromUtf16(c.Refused))
            EXPECT_FALSE(c.Filter(key)) << int(key.unicode());
    }
    // The pair \r\n becomes one blank, not two, and a lone \n becomes one as well.
    EXPECT_EQ(LabLocationText(QStringLiteral("Main St\r\nLab\n2")), u"Main St Lab 2");
}

} // namespace
