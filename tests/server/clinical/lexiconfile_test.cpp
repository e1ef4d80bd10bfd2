// Lexicon files: what a line must hold, the checks across lines, the word index a file builds,
// and the server refusing to start with a malformed file.

#include "clinical.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "haldenserverprocess.h"
#include "lexicon.h"
#include "store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads the literals as UTF-8, so words with letters outside ASCII can be given as escaped bytes.
QStringList Strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

class LexiconFileTest : public ::testing::Test {
protected:
    // The schema is registered once, before SetUp opens the first store.
    static void SetUpTestSuite() { RegisterClinicalSchema(); }
    // Each test gets its own directory and store, filled with the demo lexicon, so there is
    // content that a refused file could damage.
    void SetUp() override {
        FStore = TStore::Open(FDir.filePath(QStringLiteral("lexicon.db")));
        Lexicon::LoadDemo(*FStore);
    }
    // ParseFile runs before Replace is entered, so an error thrown while parsing leaves the store
    // untouched.
    void Load(const QByteArray& content) {
        Lexicon::Replace(*FStore, Lexicon::ParseFile(content, QStringLiteral("test.txt")));
    }
    // The table name goes into the SQL as it is, so pass only literals. The statement is held in a
    // variable to keep the pointer from constData() valid during the query.
    qint64 Rows(const char* table) {
        const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table;
        return FStore->QueryOne(sql.constData()).value()[0].toLongLong();
    }
    // Declared before FStore and so destroyed after it: the store is closed before its directory
    // is removed.
    QTemporaryDir FDir;
    std::unique_ptr<TStore> FStore;
};

struct TBadFile {
    const char* Name;
    QByteArray Content;
    const char* Error; // part of the message, which also names the line
};

const QByteArray kIcd9Base = "ICD-9-CM^427.31^^1979-01-01^^Atrial fibrillation\n";

const TBadFile kBadFiles[] = {
    {"TooFewFields", "# comment\nICD-10-CM^I48^^2015-10-01^\n", "test.txt line 2: 5 fields"},
    {"UnknownCodeSystem", "ICD-11^X1^^2015-10-01^^Text\n", "line 1: code system \"ICD-11\""},
    {"CodeWithBlank", "ICD-10-CM^I4 8^^2015-10-01^^Text\n", "line 1: code \"I4 8\""},
    {"BadDate", "ICD-10-CM^I48^^2015-13-01^^Text\n", "line 1: in-use date \"2015-13-01\""},
    {"ConceptWithoutTarget", "SNOMED CT^9000000001^^2002-01-31^^Text\n",
     "line 1: a SNOMED CT concept needs"},
    {"IcdCodeWithTarget", "ICD-10-CM^I48^^2015-10-01^427.31^Text\n",
     "line 1: only SNOMED CT concepts"},
    {"EmptyText", "ICD-10-CM^I48^^2015-10-01^^Text^ \n", "line 1: text 2 is empty"},
    {"TextWithoutWord", "ICD-10-CM^I48^^2015-10-01^^%%%\n", "line 1: text 1 has no word"},
    {"NotUtf8", "ICD-10-CM^I48^^2015-10-01^^Caf\xe9\n", "line 1: not UTF-8"},
    {"ControlCharacter", "\nICD-10-CM^I48^^2015-10-01^^Te\x01xt\n", "line 2: a control character"},
    {"ParentAfterChild",
     "ICD-10-CM^I48.0^I48^2015-10-01^^Paroxysmal atrial fibrillation\n"
     "ICD-10-CM^I48^^2015-10-01^^Atrial fibrillation and flutter\n",
     "line 1: parent I48 is not an earlier ICD-10-CM code"},
    {"ParentInAnotherCodeSystem", kIcd9Base + "ICD-10-CM^I48.0^427.31^2015-10-01^^Paroxysmal\n",
     "line 2: parent 427.31"},
    {"CodeTwice", "ICD-10-CM^I48^^2015-10-01^^One\r\nICD-10-CM^i48^^2015-10-01^^Two\r\n",
     "line 2: ICD-10-CM code i48 is given twice (first on line 1)"},
    {"TargetNotInTheLexicon", kIcd9Base + "SNOMED CT^9000000001^^2002-01-31^427.32^Flutter\n",
     "line 2: target 427.32 is not an ICD-9-CM code"},
};

class LexiconBadFileTest : public LexiconFileTest,
                           public ::testing::WithParamInterface<TBadFile> {};

TEST_P(LexiconBadFileTest, IsRefusedNamingTheLineAndChangesNothing) {
    // Taken before the load, so the test doesn't depend on the size of the demo lexicon.
    const qint64 codes = Rows("lex_codes"), words = Rows("lex_words");
    try {
        Load(GetParam().Content);
        // FAIL() leaves the test at once. An exception of another type is not caught here and
        // fails the test too.
        FAIL() << "accepted";
    } catch (const Lexicon::EFileError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().Error), std::string::npos) << e.what();
    }
    EXPECT_EQ(Rows("lex_codes"), codes);
    EXPECT_EQ(Rows("lex_words"), words);
}

INSTANTIATE_TEST_SUITE_P(Lines, LexiconBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(LexiconFileTest, AGoodFileReplacesTheLexiconWithItsCodesTextsAndWords) {
    EXPECT_GT(Rows("lex_codes"), 300) << "the demo lexicon";
    Load("# two codes, one with a second text\n"
         "\n"
         "ICD-10-CM^I24^^2015-10-01^^Other acute ischemic heart diseases\r\n"
         "ICD-10-CM^I24.1^I24^2015-10-01^^Dressler's syndrome^Post-myocardial infarction "
         "syndrome\n");
    EXPECT_EQ(Rows("lex_codes"), 2);
    // One text for I24 and two for I24.1.
    EXPECT_EQ(Rows("lex_expressions"), 3);
    // One row per text in file order, with its words joined by blanks: row 0 is I24, rows 1 and 2
    // are the two texts of I24.1.
    const auto rows = FStore->Query("SELECT c.code, c.is_category, group_concat(w.word, ' ') FROM "
                                    "lex_codes c JOIN lex_expressions e ON e.code_id = c.id JOIN "
                                    "lex_words w ON w.expression_id = e.id GROUP BY e.id ORDER BY "
                                    "e.id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1].toLongLong(), 1) << "I24 has a child";
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("I24.1"));
    EXPECT_EQ(rows[1][1].toLongLong(), 0);
    // Sorted because group_concat promises no order without being given one.
    const auto words = [&](size_t i) {
        QStringList w = rows[i][2].toString().split(u' ');
        w.sort();
        return w;
    };
    // The apostrophe separates words, so "Dressler's" gives DRESSLER and S.
    EXPECT_EQ(words(1), Strings({"DRESSLER", "S", "SYNDROME"}));
    EXPECT_EQ(words(2), Strings({"INFARCTION", "MYOCARDIAL", "POST", "SYNDROME"}));
}

TEST(LexiconWordsTest, AreUpperCaseRunsOfLettersAndDigitsEachOnce) {
    EXPECT_EQ(Lexicon::Words(QStringLiteral("Non-ST elevation (NSTEMI) myocardial infarction")),
              Strings({"NON", "ST", "ELEVATION", "NSTEMI", "MYOCARDIAL", "INFARCTION"}));
    // "of" occurs twice but is listed once, at its first place.
    EXPECT_EQ(Lexicon::Words(QStringLiteral("deep veins of left lower extremity, of")),
              Strings({"DEEP", "VEINS", "OF", "LEFT", "LOWER", "EXTREMITY"}));
    EXPECT_EQ(Lexicon::Words(QStringLiteral("I48.91 %_'")), Strings({"I48", "91"}));
    // Upper case applies to letters outside ASCII as well.
    EXPECT_EQ(Lexicon::Words(QString::fromUtf8("\xc3\xa9mbolie")), Strings({"\xc3\x89MBOLIE"}));
}

TEST(LexiconOptionTest, AMalformedFileStopsTheStartNamingTheLine) {
    THaldenServerProcess server;
    const QString path = server.Dir() + QStringLiteral("/bad.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ICD-10-CM^I48^^2015-10-01^^Atrial fibrillation and flutter\n"
               "ICD-10-CM^I48.0^I48^2015-10-01^^Paroxysmal atrial fibrillation\n"
               "ICD-10-CM^I48.1^I48^2015-10-01\n");
    file.close();
    EXPECT_FALSE(server.StartDemo({QStringLiteral("--lexicon"), path}));
    EXPECT_EQ(server.ExitCode(), 2);
    EXPECT_TRUE(server.StandardError().contains(path + QStringLiteral(" line 3: 4 fields")))
        << server.StandardError().toStdString();

    // The same process object is started again, this time with a file that doesn't exist; the
    // error must name that file.
    EXPECT_FALSE(
        server.Start({QStringLiteral("--lexicon"), server.Dir() + QStringLiteral("/none.txt")}));
    EXPECT_TRUE(server.StandardError().contains(QStringLiteral("none.txt cannot be read")))
        << server.StandardError().toStdString();
}

} // namespace
