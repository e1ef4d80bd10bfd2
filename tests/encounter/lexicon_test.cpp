// The diagnosis lookup without widgets: the result-line reader, the numeric test, the texts of
// the status line and the refusal, the returned text, and the four calls' names and parameters
// with no connection.

#include "exceptions.h"
#include "kxnet.h"
#include "lexicon.h"
#include "lexiconline.h"
#include "rpcbroker.h"
#include "sentliterals.h"
#include "thrown.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each expected term ends with the parent index as text, counted from 0, and the parent position
// as a number, counted from 1. Field 8 "2" gives "1" and 2. A whole number below 1 still gives an
// index, as "-3" gives "-4", but its position is 0, meaning top level. Text that is no number
// leaves the index empty.
TEST(LexiconLineTest, FieldsFillTheTerm) {
    struct TCase {
        QString Line;
        TLexiconTerm Term;
    };
    const TCase cases[] = {
        // Captured ICD-10-CM term: field 9 is the code's internal number.
        {u"7000123^Type 2 diabetes mellitus without complications^ICD-10-CM^E11.9^^^^^5029"_s,
         {u"7000123"_s, u"Type 2 diabetes mellitus without complications"_s, u"ICD-10-CM"_s,
          u"E11.9"_s, u"5029"_s, QString(), QString(), 0}},
        // SNOMED CT concept with its ICD-9-CM target: the internal number is the concept code.
        {u"7001^Atrial fibrillation^SNOMED CT^49436004^x^427.31^y^^991"_s,
         {u"7001"_s, u"Atrial fibrillation"_s, u"SNOMED CT"_s, u"49436004"_s, u"49436004"_s,
          u"427.31"_s, QString(), 0}},
        // A category under the second node.
        {u"+^Diabetes mellitus *^ICD-10-CM^E11^^^^2^77"_s,
         {u"+"_s, u"Diabetes mellitus *"_s, u"ICD-10-CM"_s, u"E11"_s, u"77"_s, QString(), u"1"_s,
          2}},
        // Fields 5 and 7 are not read; a short line leaves the rest empty.
        {u"12^Gout^ICD-9-CM"_s,
         {u"12"_s, u"Gout"_s, u"ICD-9-CM"_s, QString(), QString(), QString(), QString(), 0}},
        {u"-1^No matches found"_s,
         {u"-1"_s, u"No matches found"_s, QString(), QString(), QString(), QString(), QString(),
          0}},
        {QString(), {}},
        // A parent field that is no position places the term at the top level.
        {u"5^A^ICD-9-CM^1^^^^x^9"_s,
         {u"5"_s, u"A"_s, u"ICD-9-CM"_s, u"1"_s, u"9"_s, QString(), QString(), 0}},
        {u"5^A^ICD-9-CM^1^^^^0^9"_s,
         {u"5"_s, u"A"_s, u"ICD-9-CM"_s, u"1"_s, u"9"_s, QString(), u"-1"_s, 0}},
        {u"5^A^ICD-9-CM^1^^^^-3^9"_s,
         {u"5"_s, u"A"_s, u"ICD-9-CM"_s, u"1"_s, u"9"_s, QString(), u"-4"_s, 0}},
        // "SNOMED CT" must be the whole code-system name.
        {u"5^A^SNOMED CTX^123^^^^^9"_s,
         {u"5"_s, u"A"_s, u"SNOMED CTX"_s, u"123"_s, u"9"_s, QString(), QString(), 0}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReadLexiconTerm(c.Line), c.Term) << qPrintable(c.Line);
}

// Only the first field of the first line decides, and it must be exactly "-1": "-10" does not
// count, nor does a "-1" on a later line. A reply holding one empty line is not the same as an
// empty reply and does not count as no match.
TEST(LexiconLineTest, NoMatchIsMinusOneFirstOrNoLineAtAll) {
    EXPECT_TRUE(IsNoMatchReply({}));
    EXPECT_TRUE(IsNoMatchReply({u"-1^No matches found"_s}));
    EXPECT_TRUE(IsNoMatchReply({u"-1"_s, u"12^Gout^ICD-9-CM^274.9"_s}));
    EXPECT_FALSE(IsNoMatchReply({u"12^Gout^ICD-9-CM^274.9"_s, u"-1"_s}));
    EXPECT_FALSE(IsNoMatchReply({u"-10^x"_s}));
    EXPECT_FALSE(IsNoMatchReply({QString()}));
}

TEST(LexiconLineTest, NumericTextIsAWholeFloatingPointNumber) {
    struct TCase {
        const char16_t* Text;
        bool Numeric;
    };
    // A digit is needed on at least one side of the point, and an exponent needs digits before and
    // after its "e". Blanks, hexadecimal, "inf" and "nan" are refused, and so are codes that begin
    // with a letter, such as "V58.61". "1,5" fails only while the locale's decimal separator is
    // not a comma.
    const TCase cases[] = {
        {u"250", true},   {u"250.00", true},  {u"427.31", true}, {u"-1", true},
        {u"+2.5", true},  {u"1e3", true},     {u"1.5E-2", true}, {u".5", true},
        {u"5.", true},    {u"V58.61", false}, {u"E11.9", false}, {u"", false},
        {u" 250", false}, {u"250 ", false},   {u"1,5", false},   {u"1.2.3", false},
        {u"e3", false},   {u"1e", false},     {u"+", false},     {u"INR", false},
        {u"0x1A", false}, {u"inf", false},    {u"nan", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(isNumeric(QString::fromUtf16(c.Text)), c.Numeric)
            << QString::fromUtf16(c.Text).toStdString();
}

TEST(LexiconLineTest, TheLocalesDecimalSeparatorCountsOnce) {
    // A default-constructed QLocale takes the current default, which applies to the whole process.
    // It is put back at the end so later tests don't read "1,5" as a number; the checks between
    // are non-fatal, so a failing one does not skip that.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(isNumeric(u"1,5"_s));
    EXPECT_TRUE(isNumeric(u"427.31"_s));
    EXPECT_FALSE(isNumeric(u"1,5,5"_s));
    // Comma and point share one allowance: either may be the separator, but not both in one
    // number.
    EXPECT_FALSE(isNumeric(u"1,5.5"_s));
    QLocale::setDefault(previous);
}

// The code system's name is the piece after the caret, so both texts must keep the "subset^name"
// form.
TEST(LexiconLineTest, ModesNameTheirCodeSystems) {
    EXPECT_EQ(LexiconICDVersion(true), u"10D^ICD-10-CM"_s);
    EXPECT_EQ(LexiconICDVersion(false), u"ICD^ICD-9-CM"_s);
    EXPECT_EQ(LexiconCodeSysName(LexiconICDVersion(true)), u"ICD-10-CM"_s);
    EXPECT_EQ(LexiconCodeSysName(LexiconICDVersion(false)), u"ICD-9-CM"_s);
}

TEST(LexiconLineTest, StatusTextsNameTheSearch) {
    EXPECT_EQ(LexiconSearchName(true, u"ICD-10-CM"_s), u"ICD-10-CM Diagnoses"_s);
    EXPECT_EQ(LexiconSearchName(true, u"ICD-9-CM"_s), u"ICD-9-CM Diagnoses"_s);
    // With false the code system passed in has no effect and the name is the SNOMED CT one.
    EXPECT_EQ(LexiconSearchName(false, u"ICD-9-CM"_s), u"SNOMED CT Concepts"_s);
    EXPECT_EQ(LexiconSearchingText(u"SNOMED CT Concepts"_s), u"Searching SNOMED CT Concepts..."_s);
    EXPECT_EQ(LexiconMatchesText(12, false, u"SNOMED CT Concepts"_s), u"12 matches found."_s);
    // The search is named only when the flag is true, and the wording has no singular: one match
    // reads "1 matches found".
    EXPECT_EQ(LexiconMatchesText(1, true, u"ICD-10-CM Diagnoses"_s),
              u"1 matches found by ICD-10-CM Diagnoses Search."_s);
    EXPECT_EQ(LexiconMatchesText(0, true, u"ICD-9-CM Diagnoses"_s),
              u"0 matches found by ICD-9-CM Diagnoses Search."_s);
}

// The searched text and the count go into the message as given, and its line ends are CR LF. The
// count 5001 is one above the limit checked below.
TEST(LexiconLineTest, TooManyMatchesQuotesTheTextAndTheCount) {
    EXPECT_EQ(LexiconTooManyText(u"PAIN"_s, 5001),
              u"Your search 'PAIN' matched 5001 records, too many to display.\r\n\r\n"
              u"Suggestions:\r\n    *   Refine your search by adding more words\r\n"
              u"    *   Try different keywords"_s);
    EXPECT_EQ(LexiconTooManyCaption, u"Refine Search"_s);
    EXPECT_EQ(LexiconMatchLimit, 5000);
}

// The usual form is code^text^internal number^code system. A SNOMED CT term puts its ICD-9-CM
// target code first and adds the concept code to the text. The last two cases are shorter: a term
// without a code gives only entry code^text, and a foreign code system gives an empty code, the
// number and the system, without the text. A caller can't count on four pieces.
TEST(LexiconLineTest, AcceptedTextFollowsTheCodeSystem) {
    struct TCase {
        QString Line;
        QString EntryCode;
        QString Accepted;
    };
    const TCase cases[] = {
        {u"7000123^Type 2 diabetes mellitus^ICD-10-CM^E11.9^^^^^5029"_s, QString(),
         u"E11.9^Type 2 diabetes mellitus^5029^ICD-10-CM"_s},
        {u"12^Gout^ICD-9-CM^274.9^^^^^88"_s, QString(), u"274.9^Gout^88^ICD-9-CM"_s},
        {u"7001^Atrial fibrillation^SNOMED CT^49436004^^427.31^^^991"_s, QString(),
         u"427.31^Atrial fibrillation (SNOMED CT 49436004)^49436004^SNOMED CT"_s},
        // A category with a code of its own gives that code.
        {u"+^Diabetes mellitus *^ICD-10-CM^E11^^^^^77"_s, QString(),
         u"E11^Diabetes mellitus *^77^ICD-10-CM"_s},
        // Without a code the server's code for the entry stands first.
        {u"4711^Chest pain^ICD-9-CM^^^^^^"_s, u"786.50"_s, u"786.50^Chest pain"_s},
        // Another code system has no code to give.
        {u"5^Fracture^LOINC^1234-5^^^^^42"_s, QString(), u"^42^LOINC"_s},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LexiconAcceptedText(ReadLexiconTerm(c.Line), c.EntryCode), c.Accepted)
            << qPrintable(c.Line);
}

// Either a code or a whole entry number is enough. "+" with E11 can be accepted although its entry
// number is 0, and 4711 can be accepted without a code. "12x" is not read as 12: it gives 0, and
// with no code the term is refused.
TEST(LexiconLineTest, OnlyTermsWithACodeOrAnEntryNumberCanBeAccepted) {
    struct TCase {
        QString Line;
        bool Acceptable;
        int Entry;
    };
    const TCase cases[] = {
        {u"7000123^T^ICD-10-CM^E11.9"_s, true, 7000123},
        {u"4711^T^ICD-9-CM^"_s, true, 4711},
        {u"+^T^ICD-10-CM^E11"_s, true, 0},
        // A category without a code, and the placeholder of an unopened one.
        {u"+^T^ICD-10-CM^"_s, false, 0},
        {u"^Searching...^ICD-10-CM^"_s, false, 0},
        {u"12x^T^ICD-9-CM^"_s, false, 0},
    };
    for (const TCase& c : cases) {
        const TLexiconTerm term = ReadLexiconTerm(c.Line);
        EXPECT_EQ(CanAcceptLexiconTerm(term), c.Acceptable) << qPrintable(c.Line);
        EXPECT_EQ(LexiconEntryNumber(term), c.Entry) << qPrintable(c.Line);
    }
}

class LexiconCallsTest : public ::testing::Test {
protected:
    // The call layer outlives a single test, so it is shut down after each one to keep prepared
    // calls from reaching the next.
    void TearDown() override { ShutdownCallLayer(); }
    static constexpr double kDate = 3261221.143;
};

// Without a connection the call layer prepares each call and answers nothing.
TEST_F(LexiconCallsTest, TheSearchCallFollowsTheModeAndTheKindOfSearch) {
    // GETI10DX is used only when application 12, ICD-10 mode and an extended search come together,
    // and it takes just the text and the date. Changing any one of the three leads to the general
    // call, whose fourth parameter is "1" for an extended search and "0" otherwise. That call
    // sends "ICD" even in ICD-10 mode.
    struct TCase {
        int LexApp;
        bool I10Active;
        bool Extend;
        QStringList Sent;
    };
    const QString lex = u"KXWEVX4 LEX"_s;
    const TCase cases[] = {
        {12, true, true, {u"KXWLEX GETI10DX"_s, u"HEART"_s, u"3261221.143"_s}},
        {12, true, false, {lex, u"HEART"_s, u"ICD"_s, u"3261221.143"_s, u"0"_s, u"1"_s}},
        {12, false, true, {lex, u"HEART"_s, u"ICD"_s, u"3261221.143"_s, u"1"_s, u"1"_s}},
        {12, false, false, {lex, u"HEART"_s, u"ICD"_s, u"3261221.143"_s, u"0"_s, u"1"_s}},
        {13, true, true, {lex, u"HEART"_s, u"ICD"_s, u"3261221.143"_s, u"1"_s, u"1"_s}},
    };
    for (const TCase& c : cases) {
        // The old entry shows that the list is emptied even when nothing is answered, so results
        // of an earlier search can't remain.
        QStringList dest{u"stale"_s};
        SearchLexicon(dest, u"HEART"_s, c.LexApp, c.I10Active, c.Extend, kDate);
        EXPECT_EQ(SentLiterals(), c.Sent) << c.LexApp << c.I10Active << c.Extend;
        EXPECT_TRUE(dest.isEmpty());
    }
}

// With no connection the answer is empty, and the count is not taken as 0: turning it into a
// number throws. The call was already prepared by then, so its name and text can still be checked.
TEST_F(LexiconCallsTest, AnEmptyMatchCountIsNoWholeNumber) {
    const auto e = Thrown<Exception>([] { LexiconMatchCount(u"HEART"_s); });
    EXPECT_EQ(SentLiterals(), (QStringList{u"KXWLEX GETFREQ"_s, u"HEART"_s}));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), u"'' is not a valid integer value"_s);
}

// An empty answer comes back as an empty code, without an exception, unlike the match count. The
// entry number is sent as text between the call's name and the subset, and the date keeps its
// three decimals.
TEST_F(LexiconCallsTest, TheEntrysCodeAsksWithItsNumberSubsetAndDate) {
    EXPECT_EQ(LexiconCodeFor(4711, kDate), QString());
    EXPECT_EQ(SentLiterals(),
              (QStringList{u"KXWEVX LEXCODE"_s, u"4711"_s, u"ICD"_s, u"3261221.143"_s}));
}

} // namespace
