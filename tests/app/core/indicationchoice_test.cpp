// The indication choice's rules: a diagnosis from the lookup joins the items, and leaving the
// choice.

#include "indicationchoice.h"
#include "lexiconlookup.h"
#include "testenv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An item is its text, a caret and its code. "Other" has no code and stands last, outside the
// alphabetical order of the rest.
const QStringList kItems{u"A Fib^I48.91"_s, u"DVT^I82.409"_s, u"PE^I26.99"_s, u"Other"_s};

TEST(IndicationChoiceTest, ANewDiagnosisJoinsTheItemsInOrderBeforeOther) {
    // Items is the whole list expected afterwards, and Index is the zero-based place in that list,
    // not in the list passed in.
    struct TCase {
        QString Result;
        QStringList Items;
        int Index;
        QString Code;
    };
    // The lookup puts the code first and the item puts it last, so "Z79.01^Long term anticoagulant
    // use^..." becomes "Long term anticoagulant use^Z79.01". It sorts after DVT and before PE,
    // giving index 2. Pieces after the second do not reach the item, and a result with just two
    // pieces works as well.
    const TCase cases[] = {
        {u"Z79.01^Long term anticoagulant use^5012^ICD-10-CM"_s,
         {u"A Fib^I48.91"_s, u"DVT^I82.409"_s, u"Long term anticoagulant use^Z79.01"_s,
          u"PE^I26.99"_s, u"Other"_s},
         2,
         u"Z79.01"_s},
        // Case is ignored in the order; the first and the last place before "Other".
        {u"I74.2^a clot in an arm^8^ICD-10-CM"_s,
         {u"a clot in an arm^I74.2"_s, u"A Fib^I48.91"_s, u"DVT^I82.409"_s, u"PE^I26.99"_s,
          u"Other"_s},
         0,
         u"I74.2"_s},
        {u"I35.0^Valve stenosis"_s,
         {u"A Fib^I48.91"_s, u"DVT^I82.409"_s, u"PE^I26.99"_s, u"Valve stenosis^I35.0"_s,
          u"Other"_s},
         3,
         u"I35.0"_s},
        // Already among the items: it is selected, nothing is added.
        {u"I82.409^DVT^77^ICD-10-CM"_s, kItems, 1, u"I82.409"_s},
    };
    for (const TCase& c : cases) {
        const auto choice = ApplyLexiconResult(kItems, c.Result);
        // The optional is dereferenced below, so an empty one must end the test here.
        ASSERT_TRUE(choice) << c.Result.toStdString();
        EXPECT_EQ(choice->Items, c.Items) << c.Result.toStdString();
        EXPECT_EQ(choice->Index, c.Index) << c.Result.toStdString();
        EXPECT_EQ(choice->Code, c.Code) << c.Result.toStdString();
    }
}

TEST(IndicationChoiceTest, NoResultChoosesNothing) {
    // Both code and text are needed: "I21.9" lacks the text, "^acute MI" lacks the code, and a
    // bare caret lacks both.
    for (const QString& result : {u""_s, u"^"_s, u"I21.9"_s, u"^acute MI"_s})
        EXPECT_FALSE(ApplyLexiconResult(kItems, result)) << result.toStdString();
}

TEST(IndicationChoiceTest, TheDesignTimeOtherStaysLast) {
    // These items carry no codes and "other" is in lower case, yet the new item still goes ahead
    // of it, here at the front because "Acute MI" sorts before "DVT".
    const auto choice = ApplyLexiconResult({u"DVT"_s, u"PE"_s, u"other"_s}, u"I21.9^Acute MI"_s);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->Items, (QStringList{u"Acute MI^I21.9"_s, u"DVT"_s, u"PE"_s, u"other"_s}));
    EXPECT_TRUE(IsOtherIndication(u"other"_s));
    // An item that starts with "Other" but carries a code counts as an ordinary indication.
    EXPECT_FALSE(IsOtherIndication(u"Other^V58.61"_s));
}

TEST(IndicationChoiceTest, LeavingTheIndication) {
    // The coding system's name is set into the message, so using both ICD-9-CM and ICD-10-CM below
    // shows that the argument is really used.
    const auto required = [](const QString& coding) {
        return TChoiceWarning{
            u"Indication is required for New Patients.\r\nPlease choose a valid "_s + coding +
                u" indication..."_s,
            u"Indication Required"_s};
    };
    const auto noCode = [](const QString& coding) {
        return TChoiceWarning{u"No specific indication entered.\r\nPlease choose a valid "_s +
                                  coding + u" indication..."_s,
                              u"Indication Required"_s};
    };
    const QString icd9 = u"ICD-9-CM"_s, icd10 = u"ICD-10-CM"_s;
    struct TCase {
        bool NewPatient;
        QString Text, Code;
        bool Encounter;
        QString Coding;
        std::optional<TChoiceWarning> Warning;
    };
    // A new patient with no text gets the "required" warning whether or not encounter data is on.
    // With it on, an empty code gives the second warning, and so does the text "Other" even with
    // I21.9 beside it. A named indication with its code passes for both kinds of patient.
    const TCase cases[] = {
        {true, u""_s, u""_s, true, icd9, required(icd9)},
        {true, u""_s, u""_s, false, icd10, required(icd10)},
        {false, u""_s, u""_s, false, icd9, std::nullopt}, // encounter data off: nothing more
        {false, u"Other"_s, u""_s, false, icd9, std::nullopt},
        {false, u""_s, u""_s, true, icd10, noCode(icd10)},
        {false, u"Other"_s, u"I21.9"_s, true, icd9, noCode(icd9)},
        {true, u"Other"_s, u""_s, true, icd10, noCode(icd10)},
        {false, u"DVT"_s, u""_s, true, icd9, noCode(icd9)},
        {false, u"DVT"_s, u"I82.409"_s, true, icd10, std::nullopt},
        {true, u"DVT"_s, u"I82.409"_s, true, icd10, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IndicationLeaveWarning(c.NewPatient, c.Text, c.Code, c.Encounter, c.Coding),
                  c.Warning)
            << c.NewPatient << ' ' << c.Text.toStdString() << ' ' << c.Code.toStdString() << ' '
            << c.Encounter;
}

TEST(IndicationChoiceTest, TheLookupIsEmptyUntilADialogIsInstalled) {
    EXPECT_EQ(ShowLexiconDialog(LexAppDiagnosis, true, 3250101.1), QString());
    int app = 0;
    bool icd10 = false;
    double date = 0;
    // The lambda holds references to the three locals above, so it must not stay installed after
    // this test returns. The setter hands back the dialog it replaced, which is what allows it to
    // be restored below.
    const TLexiconDialog previous = SetLexiconDialog([&](int a, bool i10, double d) {
        app = a;
        icd10 = i10;
        date = d;
        return u"Z79.01^Long term anticoagulant use"_s;
    });
    EXPECT_EQ(ShowLexiconDialog(LexAppDiagnosis, true, 3250101.1),
              u"Z79.01^Long term anticoagulant use"_s);
    // LexAppDiagnosis reaches the dialog as the plain number 12, so changing the constant's value
    // fails here.
    EXPECT_EQ(app, 12);
    EXPECT_TRUE(icd10);
    EXPECT_DOUBLE_EQ(date, 3250101.1);
    SetLexiconDialog(previous);
    // An empty answer again shows that the test's dialog is gone and that the earlier state was
    // none at all.
    EXPECT_EQ(ShowLexiconDialog(LexAppDiagnosis, false, 0), QString());
}

} // namespace
