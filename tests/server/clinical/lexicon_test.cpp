// The diagnosis lookup over TCP against a real halden-server: searches of the demo lexicon in
// the three modes, the count the client checks first, categories and their expansion, entry
// codes, malformed requests and arbitrary search texts; and a generated lexicon (--lexicon) for
// the 5000 limit and the order of exact code matches.

#include "clinical_client.h"
#include "exceptions.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Pieces are numbered from 1 while section() counts from 0. A piece past the end of the line comes
// back empty.
QString PieceOf(const QString& line, int n) {
    return line.section(QLatin1Char('^'), n - 1, n - 1);
}

// Server dates count years from 1700, followed by two digits each for month and day: 2 January
// 2026 is 326, 01, 02, so "3260102".
QString ServerDay(const QDate& d) {
    return QStringLiteral("%1%2%3")
        .arg(d.year() - 1700, 3, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString Today() {
    return ServerDay(QDate::currentDate());
}

// A reply as codes in order, a category marked "+" ("+I48"); "-1" for no match.
QStringList Codes(const QStringList& lines) {
    // The "-1" line is returned whole, not just its first piece, so a reply with anything after
    // the "-1" does not pass for a plain "no match".
    if (lines.size() == 1 && PieceOf(lines[0], 1) == QLatin1String("-1")) return {lines[0]};
    QStringList codes;
    // A category has "+" in piece 1, where other lines have their entry number. The code itself is
    // in piece 4 for both.
    for (const QString& line : lines)
        codes << (PieceOf(line, 1) == QLatin1String("+") ? QStringLiteral("+") : QString()) +
                     PieceOf(line, 4);
    return codes;
}

// The number of entries a reply lists (the "-1" line lists none).
qsizetype Listed(const QStringList& lines) {
    return Codes(lines) == QStringList{QStringLiteral("-1")} ? 0 : lines.size();
}

// Wraps the lookup calls so that tests pass only what varies. The day defaults to Today(),
// evaluated anew at each call.
class LexiconServerTest : public ClinicalServerTest {
protected:
    QStringList Icd10(const QString& text, const QString& day = Today()) {
        return FClient->Call(QStringLiteral("KXWLEX GETI10DX"), {text, day});
    }
    // The fourth parameter picks the search: "1" lists ICD-9-CM codes, "0" lists SNOMED CT
    // concepts. The other parameters are the same for both.
    QStringList Icd9(const QString& text, bool extended, const QString& day = Today()) {
        return FClient->Call(QStringLiteral("KXWEVX4 LEX"),
                             {text, QStringLiteral("ICD"), day,
                              extended ? QStringLiteral("1") : QStringLiteral("0"),
                              QStringLiteral("1")});
    }
    // Uses EXPECT because ASSERT can't be used in a function that returns a value. An empty reply
    // is read as an empty string, which fails the number check and returns 0 instead of indexing
    // out of range.
    qint64 Count(const QString& text) {
        const QStringList reply = FClient->Call(QStringLiteral("KXWLEX GETFREQ"), {text});
        EXPECT_EQ(reply.size(), 1);
        bool ok = false;
        const qint64 n = reply.value(0).toLongLong(&ok);
        EXPECT_TRUE(ok) << reply.value(0).toStdString();
        return n;
    }
};

// Icd10 is searched with Icd10(); the other two share Icd9() and differ only in its extended flag.
enum class TMode { Icd10, Icd9Extended, Snomed };

struct TSearchCase {
    const char* Name;
    TMode Mode;
    const char* Text;
    std::vector<const char*> Expected; // Codes() of the reply
    const char* Day = nullptr;         // server date; today when null
};

const TSearchCase kSearches[] = {
    {"WordsInLowerCaseStartingTextsFirst",
     TMode::Icd10,
     "atrial fibrillation",
     {"+I48", "+I48.2", "I48.20", "I48.11", "I48.19", "I48.0", "I48.21", "+I48.1", "I48.91",
      "+I48.9"}},
    {"WordOrderAndWordStartsDoNotMatter",
     TMode::Icd10,
     "FIB ATR",
     {"+I48", "+I48.2", "I48.20", "I48.11", "I48.19", "I48.0", "I48.21", "+I48.1", "I48.91",
      "+I48.9"}},
    {"EveryWordMustMatch", TMode::Icd10, "PAROXYSMAL FLUTTER", {"-1"}},
    {"ACodeListsItsTerm", TMode::Icd10, "i48.91", {"I48.91"}},
    {"ACategoryCodeListsItsChildren",
     TMode::Icd10,
     "I48",
     {"I48.4", "+I48.2", "I48.0", "+I48.1", "I48.3", "+I48.9"}},
    {"ASubCategoryCodeListsItsChildren", TMode::Icd10, "I48.1", {"I48.11", "I48.19"}},
    {"SeventhCharacterCodesUnderTheirCategory",
     TMode::Icd10,
     "T82.867",
     {"T82.867A", "T82.867S", "T82.867D"}},
    {"CodesAddedLaterAreNotListedBeforeTheirDate",
     TMode::Icd10,
     "atrial fibrillation",
     {"+I48", "+I48.2", "I48.0", "+I48.1", "I48.91", "+I48.9"},
     "3170101"},
    {"NothingBeforeIcd10", TMode::Icd10, "atrial fibrillation", {"-1"}, "3150930"},
    {"ADateWithTheWorkstationsDecimalComma", TMode::Icd10, "i48.91", {"I48.91"}, "3261221,143"},
    {"NoMatch", TMode::Icd10, "WARFARINOMA", {"-1"}},
    {"Icd9ExtendedListsIcd9Codes",
     TMode::Icd9Extended,
     "ATRIAL FIBRILLATION",
     {"427.31", "+427.3"}},
    {"Icd9CategoryCode", TMode::Icd9Extended, "427.3", {"427.31", "427.32"}},
    {"Icd9Code", TMode::Icd9Extended, "v58.61", {"V58.61"}},
    {"PlainSearchListsConceptsAndTheirOtherTexts", TMode::Snomed, "dvt", {"9000000006"}},
    {"PlainSearchOfAnIcd9CodeFindsNoConcept", TMode::Snomed, "427.31", {"-1"}},
    {"PlainSearchDoesNotListIcdCodes", TMode::Snomed, "BUDD", {"-1"}},
};

class LexiconSearchTest : public LexiconServerTest,
                          public ::testing::WithParamInterface<TSearchCase> {};

// Runs one row of kSearches. On failure the raw reply is printed, since the codes alone don't show
// the texts that decided the order.
TEST_P(LexiconSearchTest, ListsTheExpectedTermsInOrder) {
    const TSearchCase& c = GetParam();
    const QString text = QString::fromLatin1(c.Text);
    const QString day = c.Day ? QString::fromLatin1(c.Day) : Today();
    // For Snomed the comparison with Icd9Extended is false, which is what asks for the plain
    // search.
    const QStringList reply =
        c.Mode == TMode::Icd10 ? Icd10(text, day) : Icd9(text, c.Mode == TMode::Icd9Extended, day);
    QStringList expected;
    for (const char* code : c.Expected)
        expected << QString::fromLatin1(code);
    EXPECT_EQ(Codes(reply), expected) << reply.join(u'\n').toStdString();
}

// The row's Name becomes part of the test name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Demo, LexiconSearchTest, ::testing::ValuesIn(kSearches),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(LexiconServerTest, LinesCarryTheNineFieldsTheDialogReads) {
    // "PAROXYSMAL" matches exactly one term in the demo lexicon, so the fields below can be
    // checked against fixed values.
    const QStringList terms = Icd10(QStringLiteral("PAROXYSMAL"));
    ASSERT_EQ(terms.size(), 1);
    const QStringList f = terms[0].split(u'^');
    ASSERT_EQ(f.size(), 9) << terms[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(f[0]).hasMatch());
    EXPECT_EQ(f[1], QStringLiteral("Paroxysmal atrial fibrillation"));
    EXPECT_EQ(f[2], QStringLiteral("ICD-10-CM"));
    EXPECT_EQ(f[3], QStringLiteral("I48.0"));
    // Joining pieces 5 to 8 checks in one step that all four are empty.
    EXPECT_EQ(f[4] + f[5] + f[6] + f[7], QString()) << "no target, no parent position";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(f[8]).hasMatch());

    // The same layout for a category: "+" replaces the entry number, and the text, code system and
    // code stay in their places.
    const QStringList category = Icd10(QStringLiteral("PULMONARY EMBOLISM WITH"));
    ASSERT_FALSE(category.isEmpty());
    EXPECT_EQ(category[0].section(u'^', 0, 3),
              QStringLiteral("+^Pulmonary embolism with acute cor pulmonale^ICD-10-CM^I26.0"));

    // A concept line also fills piece 6 with the ICD-9-CM code it maps to, here 784.7; piece 5
    // stays empty. section(1, 5) covers pieces 2 to 6.
    const QStringList snomedLine = Icd9(QStringLiteral("NOSEBLEED"), false);
    ASSERT_EQ(snomedLine.size(), 1);
    EXPECT_EQ(snomedLine[0].section(u'^', 1, 5),
              QStringLiteral("Nosebleed^SNOMED CT^9000000031^^784.7"));
}

// The count request carries no day, so it can only agree with a search for today. The texts cover
// words, category codes, single codes, a term without a match, and input that holds no word at
// all.
TEST_F(LexiconServerTest, TheCountIsWhatTheIcd10SearchListsToday) {
    for (const char* text : {"atrial fibrillation", "THROMB", "EMBOLISM OF", "I82.4", "I82.40",
                             "Z79.01", "OF", "WARFARINOMA", "", "%", "DVT"}) {
        const QString t = QString::fromLatin1(text);
        EXPECT_EQ(Count(t), Listed(Icd10(t))) << text;
    }
    // A fixed number as well, because the loop would also pass if count and search were wrong in
    // the same way. Ten is the length of the first list in kSearches.
    EXPECT_EQ(Count(QStringLiteral("atrial fibrillation")), 10);
}

TEST_F(LexiconServerTest, EntryCodeIsTheIcdCodeOfTheEntry) {
    // Takes the entry number from piece 1 of a search line. If a search found nothing, value(0)
    // gives an empty string, and the call then throws as it does for "" below.
    const auto code = [&](const QString& entry) {
        return FClient->Call(QStringLiteral("KXWEVX LEXCODE"),
                             {entry, QStringLiteral("ICD"), Today()});
    };
    const QString icd10 = Icd10(QStringLiteral("PAROXYSMAL")).value(0);
    EXPECT_EQ(code(PieceOf(icd10, 1)),
              QStringList{QStringLiteral("I48.0^Paroxysmal atrial fibrillation^ICD-10-CM")});
    const QString icd9 = Icd9(QStringLiteral("ATRIAL FLUTTER"), true).value(0);
    EXPECT_EQ(PieceOf(code(PieceOf(icd9, 1)).value(0), 1), QStringLiteral("427.32"));
    const QString snomedLine = Icd9(QStringLiteral("FACTOR LEIDEN"), false).value(0);
    EXPECT_EQ(code(PieceOf(snomedLine, 1)),
              QStringList{QStringLiteral("289.81^Factor V Leiden mutation^ICD-9-CM")})
        << "a concept's ICD code is the one it maps to";
    // "+" is what a category line has in piece 1, so a category can't be used as an entry.
    // "99999999" is well formed but belongs to no entry, and must be an error too, not an empty
    // reply.
    for (const char* bad : {"+", "", "12a", "-3", "99999999"})
        EXPECT_THROW(code(QString::fromLatin1(bad)), EBrokerError) << bad;
}

TEST_F(LexiconServerTest, MalformedRequestsAreServerErrorsAndTheSessionGoesOn) {
    const QString icd = QStringLiteral("ICD");
    const QString day = Today();
    // Each row breaks one rule: a missing day, a day that is no date, a date with month 13 and day
    // 41 ("3261341"), no parameters, a code system other than "ICD", a flag other than 0 or 1, or
    // four parameters where five are needed.
    const std::pair<const char*, QStringList> bad[] = {
        {"KXWLEX GETI10DX", {QStringLiteral("ATRIAL")}},
        {"KXWLEX GETI10DX", {QStringLiteral("ATRIAL"), QStringLiteral("yesterday")}},
        {"KXWLEX GETI10DX", {QStringLiteral("ATRIAL"), QStringLiteral("3261341")}},
        {"KXWEVX4 LEX", {}},
        {"KXWEVX4 LEX",
         {QStringLiteral("ATRIAL"), QStringLiteral("CPT"), day, QStringLiteral("1"),
          QStringLiteral("1")}},
        {"KXWEVX4 LEX",
         {QStringLiteral("ATRIAL"), icd, day, QStringLiteral("2"), QStringLiteral("1")}},
        {"KXWEVX4 LEX", {QStringLiteral("ATRIAL"), icd, day, QStringLiteral("1")}},
        {"KXWEVX LEXCODE", {}},
        {"KXWEVX LEXCODE", {QStringLiteral("1"), QStringLiteral("CPT"), day}},
    };
    for (const auto& [procedure, params] : bad)
        EXPECT_THROW(FClient->Call(QString::fromLatin1(procedure), params), EBrokerError)
            << procedure << " " << params.join(u'|').toStdString();
    // Sent on the same client after all the errors, so it fails if any of them ended the session.
    EXPECT_EQ(Codes(Icd10(QStringLiteral("I48.91"))), QStringList{QStringLiteral("I48.91")});
}

TEST_F(LexiconServerTest, ArbitraryTextsNeitherFailNorWidenTheSearch) {
    // 73 words that decide a match (more than any text has) and 40 (within the index's reach).
    QString manyWords, fewerWords;
    // W0 to W79 are 80 words, but a word matches by its start, so W1 to W7 add nothing beside W10
    // to W79. That leaves 73.
    for (int i = 0; i < 80; ++i)
        manyWords += QStringLiteral("W%1 ").arg(i);
    // W10 to W49: all have two digits, so none is the start of another and all 40 count.
    for (int i = 10; i < 50; ++i)
        fewerWords += QStringLiteral("W%1 ").arg(i);
    // Some of these hold no word at all; others hold words that no demo text has together. Both
    // kinds must give "-1". An empty search must not list the whole lexicon, and "%" and "_" must
    // not act as wildcards.
    const QString odd[] = {QStringLiteral("%"),
                           QStringLiteral("_"),
                           QStringLiteral("%%"),
                           QStringLiteral("'"),
                           QStringLiteral("\""),
                           QStringLiteral("' OR '1'='1"),
                           QStringLiteral("\"); DROP TABLE lex_words; --"),
                           QStringLiteral("^|;=~\\"),
                           QStringLiteral("\x01\t"),
                           QStringLiteral("   "),
                           QString(),
                           QString(999, u'A'), // the longest literal the broker sends
                           manyWords,
                           fewerWords,
                           QString::fromUtf8("\xC3\x89MBOLIE \xC3\xBC")};
    for (const QString& text : odd) {
        // Keeps failure messages short, as some of the texts run to hundreds of characters.
        const QString shown = text.left(30);
        EXPECT_EQ(Codes(Icd10(text)), QStringList{QStringLiteral("-1")}) << shown.toStdString();
        EXPECT_EQ(Codes(Icd9(text, false)), QStringList{QStringLiteral("-1")})
            << shown.toStdString();
        EXPECT_EQ(Count(text), 0) << shown.toStdString();
    }
    // Characters outside words separate words: they neither match nor break a search.
    EXPECT_EQ(Codes(Icd10(QStringLiteral("%atrial_ 'fibrillation%"))),
              Codes(Icd10(QStringLiteral("ATRIAL FIBRILLATION"))));
    EXPECT_EQ(Codes(Icd10(QStringLiteral("I48.91"))), QStringList{QStringLiteral("I48.91")})
        << "the lexicon is intact";
}

// A lexicon generated for the test: "ALPHA" is in 5001 texts, "BETA" in 5000 of them; code Z99
// and a text that starts with "Z99" show that an exact code comes before the texts.
class GeneratedLexiconTest : public ClinicalServerTest {
protected:
    // Starts one server for all tests of the suite. If the file can't be written or the server
    // doesn't start, FServer is left null.
    static void SetUpTestSuite() {
        // The process object comes first because the generated file is put in its directory.
        FServer = std::make_unique<THaldenServerProcess>();
        const QString path = FServer->Dir() + QStringLiteral("/generated.txt");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            FServer.reset();
            return;
        }
        // A search for "Z99" finds the first line by its code and the second, code Z98, by its
        // text.
        QByteArray text = "# generated for the test\n"
                          "ICD-10-CM^Z99^^2015-10-01^^Zeta marker\n"
                          "ICD-10-CM^Z98^^2015-10-01^^Z99 zeta neighbour\n";
        // "%1" stands twice and one arg() fills both. Number 1 becomes code X0001 with "Alpha beta
        // term number 0001"; number 5001 gets no " beta". The zero padding makes text order the
        // same as number order.
        for (int i = 1; i <= 5001; ++i)
            text += QStringLiteral("ICD-10-CM^X%1^^2015-10-01^^Alpha%2 term number %1\n")
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(i <= 5000 ? QStringLiteral(" beta") : QString())
                        .toUtf8();
        file.write(text);
        // Closed before the start so that the server process reads the complete file.
        file.close();
        QString error;
        if (!FServer->StartDemo({QStringLiteral("--lexicon"), path}, &error)) {
            std::fprintf(stderr, "halden-server did not start: %s\n",
                         error.toLocal8Bit().constData());
            FServer.reset();
        }
    }
};

// The count is not capped: 5001 is reported as it is, so a client can tell that a search exceeds
// the limit. Exactly 5000 matches are still listed in full.
TEST_F(GeneratedLexiconTest, CountsAndListsAroundTheLimit) {
    const auto count = [&](const char* t) {
        return FClient->Call(QStringLiteral("KXWLEX GETFREQ"), {QString::fromLatin1(t)});
    };
    EXPECT_EQ(count("alpha"), QStringList{QStringLiteral("5001")});
    EXPECT_EQ(count("BETA"), QStringList{QStringLiteral("5000")});
    const QStringList beta =
        FClient->Call(QStringLiteral("KXWLEX GETI10DX"), {QStringLiteral("BETA"), Today()});
    EXPECT_EQ(beta.size(), 5000);
    EXPECT_EQ(PieceOf(beta.value(0), 2), QStringLiteral("Alpha beta term number 0001"));
    EXPECT_EQ(Codes(FClient->Call(QStringLiteral("KXWLEX GETI10DX"),
                                  {QStringLiteral("ATRIAL"), Today()})),
              QStringList{QStringLiteral("-1")})
        << "the file replaced the demo lexicon";
}

// Typed in lower case, so the code match must ignore case as well as come before the text match.
TEST_F(GeneratedLexiconTest, AnExactCodeComesFirst) {
    EXPECT_EQ(
        Codes(FClient->Call(QStringLiteral("KXWLEX GETI10DX"), {QStringLiteral("z99"), Today()})),
        (QStringList{QStringLiteral("Z99"), QStringLiteral("Z98")}));
}

} // namespace
