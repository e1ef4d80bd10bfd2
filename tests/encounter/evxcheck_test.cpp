// What OK refuses: the first asked question without an answer, with its warning's text and title,
// in the fixed order of the checks.

#include "evxcheck.h"
#include "testenv.h"
#include "visitrelatedrules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A reply in which all eight questions are asked. Semicolons separate the questions, and the part
// before each caret is 1 for asked and 0 for not asked.
const QString kAll = u"1^0;1^0;1^0;1^0;1^0;1^0;1^0;1^0"_s;

// Builds a record from answers listed in question order; a list may stop early, and the questions
// after it stay unanswered.
TEVXData Record(const QList<int>& answers) {
    TEVXData d;
    // Questions count from 1 and the list from 0. Past its end value() gives -1, so {0, 0} answers
    // questions 1 and 2 and leaves 3 to 8 open.
    for (int q = 1; q <= TVisitRelatedRules::Questions; ++q)
        SetQuestionAnswer(d, q, answers.value(q - 1, -1));
    return d;
}

TEST(EVXCheckTest, TheFirstMissingAnswerIsReportedInCheckOrder) {
    struct TCase {
        const char* Name;
        // Which questions are asked, in the form of kAll; an empty text asks none.
        QString Reply;
        QList<int> Answers;
        // State of the Yes box for service connection, passed apart from the recorded answer
        // because the check goes by the box.
        bool SCYesChecked;
        QString Title; // empty: accepted
        QString Text;
    };
    // Shared by the two rows in which service connection itself is the first gap.
    const QString scText =
        u"Need to choose Yes or No for Service Connected Condition to receive EVX credit."_s;
    // The rows from Agent Orange to shipboard each answer one question more than the row before,
    // so the next one becomes the first gap. They mix 0 and 1 because No counts as an answer just
    // as Yes does. The later rows cover the box: when checked it excuses questions 2, 3, 4 and 8,
    // but MST, question 5, still needs an answer.
    const TCase cases[] = {
        {"nothing answered", kAll, {}, false, u"Service Connection Required"_s, scText},
        {"only SC and CV asked, CV preset",
         u"1^0;0^0;0^0;0^0;0^0;0^0;1^0;0^0"_s,
         {-1, -1, -1, -1, -1, -1, 1},
         false,
         u"Service Connection Required"_s,
         scText},
        {"Agent Orange",
         kAll,
         {0},
         false,
         u"Agent Orange Exposure Required"_s,
         u"Need to choose Yes or No for Agent Orange Exposure to receive EVX credit."_s},
        {"ionizing radiation",
         kAll,
         {0, 0},
         false,
         u"Ionizing Radiation Required"_s,
         u"Need to choose Yes or No for Ionizing Radiation to receive EVX credit."_s},
        {"Southwest Asia",
         kAll,
         {0, 0, 1},
         false,
         u"Southwest Asia Condition Required"_s,
         u"Need to choose Yes or No for Southwest Asia Condition to receive EVX credit."_s},
        {"MST",
         kAll,
         {0, 0, 0, 0},
         false,
         u"MST Required"_s,
         u"Need to choose Yes or No for MST to receive EVX credit."_s},
        {"head and neck",
         kAll,
         {0, 0, 0, 0, 1},
         false,
         u"Head and/or Neck Cancer Required"_s,
         u"Need to choose Yes or No for Head and/or Neck Cancer to receive EVX credit."_s},
        {"combat carries the service-connection title",
         kAll,
         {0, 0, 0, 0, 1, 0},
         false,
         u"Service Connection Required"_s,
         u"Need to choose Yes or No for Combat Veteran to receive EVX credit."_s},
        {"shipboard spells Defence",
         kAll,
         {0, 0, 0, 0, 1, 0, 1},
         false,
         u"Shipboard Hazard and Defence Required"_s,
         u"Need to choose Yes or No for Shipboard Hazard and Defence to receive EVX credit."_s},
        {"everything answered", kAll, {0, 1, 0, 1, 0, 1, 0, 1}, false, QString(), QString()},
        {"SC Yes excuses the exposures",
         kAll,
         {1, -1, -1, -1, 0, 0, 1, -1},
         true,
         QString(),
         QString()},
        {"SC Yes does not excuse MST",
         kAll,
         {1, -1, -1, -1, -1, 0, 1, -1},
         true,
         u"MST Required"_s,
         u"Need to choose Yes or No for MST to receive EVX credit."_s},
        {"the box, not the answer, excuses the exposures",
         kAll,
         {1},
         false,
         u"Agent Orange Exposure Required"_s,
         u"Need to choose Yes or No for Agent Orange Exposure to receive EVX credit."_s},
        {"questions not asked need no answer",
         u"0^1;0^1;0^0;0^0;1^0;0^0;0^0;0^0"_s,
         {-1, -1, -1, -1, 0},
         false,
         QString(),
         QString()},
        {"nothing asked", u""_s, {}, false, QString(), QString()},
    };
    for (const TCase& c : cases) {
        const auto missing =
            FirstMissingAnswer(ReadSCConditions(c.Reply), Record(c.Answers), c.SCYesChecked);
        if (c.Title.isEmpty()) {
            // The title is read only when the expectation fails, that is, when there is a result
            // to read.
            EXPECT_FALSE(missing) << c.Name << ": " << missing->Title.toStdString();
            // An accepted row has no warning to compare, and the assertion below would fail on it.
            continue;
        }
        // Fatal, because the next lines read through the result; a failure here also ends the
        // remaining rows.
        ASSERT_TRUE(missing) << c.Name;
        EXPECT_EQ(missing->Title, c.Title) << c.Name;
        EXPECT_EQ(missing->Text, c.Text) << c.Name;
    }
}

} // namespace
