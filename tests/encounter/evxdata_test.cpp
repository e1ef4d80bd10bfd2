// The encounter answers: the text the filing carries and when the record counts as changed.

#include "evxdata.h"
#include "testenv.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TSetter = void (TEVXData::*)(int);

// Same order as Answers() below, so index i means the same question in both. A question added to
// one has to be added to the other at the same place.
const TSetter kSetters[] = {
    &TEVXData::SetSCRelated, &TEVXData::SetAORelated,   &TEVXData::SetIRRelated,
    &TEVXData::SetECRelated, &TEVXData::SetMSTRelated,  &TEVXData::SetHNCRelated,
    &TEVXData::SetCVRelated, &TEVXData::SetSHADRelated,
};

// Reads the eight answers back in the order in which GetSCString writes them.
QList<int> Answers(const TEVXData& d) {
    return {d.SCRelated(),  d.AORelated(),  d.IRRelated(), d.ECRelated(),
            d.MSTRelated(), d.HNCRelated(), d.CVRelated(), d.SHADRelated()};
}

TEST(EVXDataTest, AFreshRecordIsUnansweredAndUnchanged) {
    const TEVXData d;
    // The parentheses matter: they make eight elements of -1, while braces would make a list of
    // the two numbers 8 and -1.
    EXPECT_EQ(Answers(d), QList<int>(8, -1));
    EXPECT_FALSE(d.SCChanged());
    EXPECT_FALSE(d.Updated());
    EXPECT_EQ(d.GetSCString(), u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s);
}

TEST(EVXDataTest, AnswerTextNamesEveryQuestionInOrder) {
    struct TCase {
        const char* Name;
        // Applied to a fresh record, so a row names just the answers it changes.
        std::function<void(TEVXData&)> Answer;
        QString Text;
    };
    const TCase cases[] = {
        {"SC No, CV Yes",
         [](TEVXData& d) {
             d.SetSCRelated(0);
             d.SetCVRelated(1);
         },
         u"^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~"_s},
        {"every question Yes",
         [](TEVXData& d) {
             for (TSetter set : kSetters)
                 (d.*set)(1);
         },
         u"^SC~1^AO~1^IR~1^EC~1^MST~1^HNC~1^CV~1^SHAD~1"_s},
        {"every question No",
         [](TEVXData& d) {
             for (TSetter set : kSetters)
                 (d.*set)(0);
         },
         u"^SC~0^AO~0^IR~0^EC~0^MST~0^HNC~0^CV~0^SHAD~0"_s},
        {"only the last", [](TEVXData& d) { d.SetSHADRelated(0); },
         u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~0"_s},
        {"each its own key",
         [](TEVXData& d) {
             // Yes and No alternate, so two neighbouring keys with their values swapped would show
             // in the text.
             d.SetAORelated(1);
             d.SetIRRelated(0);
             d.SetECRelated(1);
             d.SetMSTRelated(0);
             d.SetHNCRelated(1);
         },
         u"^SC~^AO~1^IR~0^EC~1^MST~0^HNC~1^CV~^SHAD~"_s},
        {"answered, then unanswered again",
         [](TEVXData& d) {
             d.SetSCRelated(1);
             // Going back to -1 has to empty the value again while its key stays in the text.
             d.SetSCRelated(-1);
         },
         u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s},
        // Only -1 means "not answered"; any other value is written as it is.
        {"values outside the answers",
         [](TEVXData& d) {
             d.SetSCRelated(2);
             // Written as -2, which shows that the test for "not answered" is equality with -1 and
             // not a check for negative numbers.
             d.SetCVRelated(-2);
             d.SetSHADRelated(10);
         },
         u"^SC~2^AO~^IR~^EC~^MST~^HNC~^CV~-2^SHAD~10"_s},
    };
    for (const TCase& c : cases) {
        TEVXData d;
        c.Answer(d);
        EXPECT_EQ(d.GetSCString(), c.Text) << c.Name;
    }
}

TEST(EVXDataTest, OnlyAChangedValueMarksTheRecordChanged) {
    for (int i = 0; i < 8; ++i) {
        // A new record for each question, since a mark left by an earlier one would hide a setter
        // that fails to set it.
        TEVXData d;
        (d.*kSetters[i])(-1);
        EXPECT_FALSE(d.SCChanged()) << "question " << i + 1 << " set to its value";
        (d.*kSetters[i])(0);
        // The mark covers all eight questions, not just SC, despite its name.
        EXPECT_TRUE(d.SCChanged()) << "question " << i + 1 << " changed";
        QList<int> expected(8, -1);
        expected[i] = 0;
        // Comparing the whole list also catches a setter that writes into another question's
        // answer.
        EXPECT_EQ(Answers(d), expected) << "question " << i + 1;
    }
}

TEST(EVXDataTest, ClearUnanswersButKeepsTheMarks) {
    TEVXData d;
    // Set by hand, so that the check after Clear has a mark to find.
    d.SetUpdated(true);
    for (TSetter set : kSetters)
        (d.*set)(1);
    d.Clear();
    EXPECT_EQ(Answers(d), QList<int>(8, -1));
    // Clear empties the answers, yet the record still counts as changed.
    EXPECT_TRUE(d.SCChanged());
    EXPECT_TRUE(d.Updated());
    EXPECT_EQ(d.GetSCString(), u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s);

    // Clearing a record that was never touched must not set either mark.
    TEVXData fresh;
    fresh.Clear();
    EXPECT_FALSE(fresh.SCChanged());
    EXPECT_FALSE(fresh.Updated());
}

} // namespace
