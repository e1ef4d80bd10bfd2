/*
 * Checks small helpers for text pieces, numbers, server dates, line lists, file checksums and note
 * text, mostly as tables of inputs with their expected results. The piece table goes through both
 * the single-piece function and the whole-line split, so the two have to stay in step. Tests of
 * number reading change the process-wide default locale, which a guard object puts back when its
 * scope ends. The checksum tests write real files to a temporary directory first.
 */
#include "kxfn.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets the default locale for one test and puts the previous one back.
class TLocaleGuard {
public:
    explicit TLocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TLocaleGuard() { QLocale::setDefault(FPrevious); }

private:
    // Filled before the constructor body runs: a default-constructed QLocale is a copy of the
    // current default, so this holds the old locale by the time setDefault is called.
    QLocale FPrevious;
};

std::string Std(const QString& s) {
    return s.toStdString();
}

} // namespace

TEST(PieceAtTest, PicksPiecesByPosition) {
    struct Case {
        QString text;
        char16_t delimiter;
        int n;
        QString expected;
    };
    // Pieces count from 1, and a lower number such as 0 or -5 gives the first. A number past the
    // last piece gives empty text. Since a null and an empty QString compare equal, an empty piece
    // and a missing one look the same here.
    const Case cases[] = {
        {u"a^bb^ccc"_s, u'^', 2, u"bb"_s},
        {u"a^bb^ccc"_s, u'^', 3, u"ccc"_s},
        {u"a^bb^ccc"_s, u'^', 4, QString()},
        {u"a^bb^ccc"_s, u'^', 1, u"a"_s},
        {u"a^bb^ccc"_s, u'^', 0, u"a"_s},
        {u"a^bb^ccc"_s, u'^', -5, u"a"_s},
        {u"a^^c"_s, u'^', 2, QString()},
        {u"a^b^"_s, u'^', 3, QString()},
        {u"^b"_s, u'^', 1, QString()},
        {QString(), u'^', 1, QString()},
        {u"no delimiter"_s, u'^', 1, u"no delimiter"_s},
        {u"no delimiter"_s, u'^', 2, QString()},
        {u"1|2;3"_s, u'|', 2, u"2;3"_s},
        {u"1|2;3"_s, u';', 2, u"3"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PieceAt(c.text, QChar(c.delimiter), c.n), c.expected)
            << Std(c.text) << " piece " << c.n;
        // The whole-line split gives the same pieces.
        EXPECT_EQ(TPieces(c.text, QChar(c.delimiter)).Piece(c.n).toString(), c.expected)
            << Std(c.text) << " piece " << c.n;
    }
}

TEST(PieceAtTest, ReadsOnlyUpToTheFirstZeroCharacter) {
    // The zero character stands inside the second piece: "b" is what comes before it, and the
    // delimiter behind it no longer counts, so piece 3 is empty.
    const QString text = u"a^b"_s + QChar(u'\0') + u"x^c"_s;
    EXPECT_EQ(PieceAt(text, u'^', 2), u"b"_s);
    EXPECT_EQ(PieceAt(text, u'^', 3), QString());
    EXPECT_EQ(PieceAt(QString(QChar(u'\0')) + u"a^b"_s, u'^', 1), QString());
    const TPieces pieces(text, u'^');
    EXPECT_EQ(pieces.Piece(2).toString(), u"b"_s);
    EXPECT_TRUE(pieces.Piece(3).isEmpty());
}

TEST(PiecesFromToTest, JoinsTheRangeWithTheDelimiter) {
    struct Case {
        int first;
        int last;
        QString expected;
    };
    const QString line = u"a^b^c^d"_s;
    // A first piece below 1 counts as 1. Missing pieces still bring their delimiters: 3..6 of four
    // pieces is c, d and two empty ones, hence "c^d^^". A range that ends before it starts is
    // empty.
    const Case cases[] = {
        {2, 3, u"b^c"_s}, {1, 4, line},       {3, 3, u"c"_s}, {3, 2, QString()},
        {0, 2, u"a^b"_s}, {3, 6, u"c^d^^"_s}, {5, 6, u"^"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PiecesFromTo(line, u'^', c.first, c.last), c.expected)
            << c.first << ".." << c.last;
    EXPECT_EQ(PiecesFromTo(u"a^b"_s + QChar(u'\0') + u"^c"_s, u'^', 2, 3), u"b^"_s);
}

TEST(TextToNumberOrTest, ReadsNumbersInTheDefaultLocale) {
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        QString text;
        double expected;
    };
    // 999 is the fallback and marks a refused text. Spaces around the number are accepted, but the
    // whole text has to be a finite number without group separators, so "1,000" is refused rather
    // than read as 1000 or 1.
    const Case cases[] = {
        {QLocale::English, QLocale::UnitedStates, u"2.5"_s, 2.5},
        {QLocale::English, QLocale::UnitedStates, u" 3 "_s, 3},
        {QLocale::English, QLocale::UnitedStates, u"-1.25"_s, -1.25},
        {QLocale::English, QLocale::UnitedStates, u"2,5"_s, 999},
        {QLocale::English, QLocale::UnitedStates, u"1,000"_s, 999},
        {QLocale::English, QLocale::UnitedStates, u">4.5"_s, 999},
        {QLocale::English, QLocale::UnitedStates, u"<1.0"_s, 999},
        {QLocale::English, QLocale::UnitedStates, u"2.5x"_s, 999},
        {QLocale::English, QLocale::UnitedStates, QString(), 999},
        {QLocale::English, QLocale::UnitedStates, u"inf"_s, 999},
        {QLocale::English, QLocale::UnitedStates, u"nan"_s, 999},
        {QLocale::German, QLocale::Germany, u"2,5"_s, 2.5},
        {QLocale::German, QLocale::Germany, u"2.5"_s, 999},
    };
    for (const Case& c : cases) {
        TLocaleGuard locale{QLocale(c.language, c.territory)};
        EXPECT_DOUBLE_EQ(TextToNumberOr(c.text, 999), c.expected)
            << Std(c.text) << " in " << Std(QLocale().name());
    }
}

TEST(ServerDateTest, RecognisesTheServerDateForm) {
    struct Case {
        QString text;
        bool accepted;
    };
    // The form is seven digits, then optionally a point that may have digits after it. Spaces in
    // front, a second point and letters are refused.
    const Case cases[] = {
        {u"3240105"_s, true},    {u"3240105."_s, true},  {u"3240105.1430"_s, true},
        {u"3240105.1"_s, true},  {u"324010"_s, false},   {u"3240105a"_s, false},
        {u"3240105.a"_s, false}, {u"32401050"_s, false}, {u"324a105"_s, false},
        {QString(), false},      {u" 3240105"_s, false}, {u"3240105.."_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsServerDateText(c.text), c.accepted) << Std(c.text);
}

TEST(ServerDateTest, ReadsAsANumberWhateverTheLocale) {
    struct Case {
        QString text;
        double expected;
    };
    const Case cases[] = {
        {QString(), -1},          {u"3240105"_s, 3240105},
        {u"3240105."_s, 3240105}, {u"3240105.143"_s, 3240105.143},
        {u"324010"_s, -1},        {u"3240105.1x"_s, -1},
    };
    // German writes decimals with a comma, so 3240105.143 would not be read here if the function
    // went by the default locale. Text outside the date form gives -1.
    TLocaleGuard locale{QLocale(QLocale::German, QLocale::Germany)};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ServerDateNumber(c.text), c.expected) << Std(c.text);
}

TEST(LinesTest, CopyReplacesAndAppendAdds) {
    const QStringList source{u"1"_s, u"2"_s};
    QStringList destination{u"old"_s};
    AppendLines(source, destination);
    EXPECT_EQ(destination, (QStringList{u"old"_s, u"1"_s, u"2"_s}));
    CopyLines(source, destination);
    EXPECT_EQ(destination, source);
    // Source and destination are the same list here. Clearing the destination before reading the
    // source would leave nothing to copy.
    CopyLines(destination, destination);
    EXPECT_EQ(destination, source);
    AppendLines(destination, destination);
    EXPECT_EQ(destination, (QStringList{u"1"_s, u"2"_s, u"1"_s, u"2"_s}));
    CopyLines(QStringList(), destination);
    EXPECT_TRUE(destination.isEmpty());
}

TEST(LargerTest, AndSmaller) {
    EXPECT_EQ(Larger(-3, 2), 2);
    EXPECT_EQ(Smaller(-3, 2), -3);
    EXPECT_EQ(Larger(4, 4), 4);
}

TEST(CountOccurrencesTest, CountsWithoutOverlap) {
    struct Case {
        QString text;
        QString sub;
        int expected;
    };
    // The search goes on behind each match: five carets hold "^^^" once, not three times. Case
    // counts, and an empty search text gives 0.
    const Case cases[] = {
        {u"^^^^^^"_s, u"^^^"_s, 2}, {u"^^^^^"_s, u"^^^"_s, 1}, {u"aXbXc"_s, u"X"_s, 2},
        {u"aaaa"_s, u"aa"_s, 2},    {u"abc"_s, u"abcd"_s, 0},  {u"abc"_s, QString(), 0},
        {QString(), u"a"_s, 0},     {u"Aa"_s, u"a"_s, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountOccurrences(c.text, c.sub), c.expected)
            << Std(c.text) << " / " << Std(c.sub);
}

TEST(FileCrc32Test, MatchesTheStandardCheckValues) {
    QByteArray pattern;
    // A period of 251 does not divide 16383, the block size that the case names below imply, so
    // the blocks differ from one another. 40000 bytes make two such blocks and 7234 bytes more.
    for (int i = 0; i < 40000; ++i)
        pattern.append(char(i % 251));
    struct Case {
        const char* name;
        QByteArray bytes;
        quint32 expected;
    };
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"check", QByteArrayLiteral("123456789"), 0xCBF43926u},
        {"one letter", QByteArrayLiteral("a"), 0xE8B7BE43u},
        {"fox", QByteArrayLiteral("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
        {"one full block", QByteArray(16383, '\0'), 0x8A85AF09u},
        {"block and a byte", QByteArray(16384, '\xff'), 0x690B37D3u},
        {"several blocks", pattern, 0x2A7AA4E7u},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        // Closing writes out what QFile still buffers; before that, the checksum could be taken
        // over a shorter file.
        file.close();
        EXPECT_EQ(FileCrc32(path), c.expected) << c.name;
    }
}

TEST(FileCrc32Test, MissingFileGivesZero) {
    QTemporaryDir dir;
    // An empty file gives 0 as well, so a caller cannot tell the two apart by the result.
    EXPECT_EQ(FileCrc32(dir.filePath(u"absent"_s)), 0u);
    EXPECT_EQ(FileCrc32(dir.path()), 0u);
}

TEST(PlainTextTest, CleansNoteText) {
    struct Case {
        QString text;
        int tabWidth;
        QString expected;
    };
    const QString nbsp(QChar(160));
    // Tabs fill up to the next multiple of the width, counted over the whole text: CR and LF
    // become a space each, so the tab after "line one" and "line" stands at column 14 and gives
    // two spaces. With width 0 a tab is one space. Blanks at the end shrink to one. The control
    // characters 0, 7, 11, 12 and 27 are dropped, 0x80 and 0x9F become '?', and 0x7F stays.
    const Case cases[] = {
        {u"abc\tx"_s, 8, u"abc     x"_s},
        {u"\tx"_s, 8, u"        x"_s},
        {u"abcdefgh\tx"_s, 8, u"abcdefgh        x"_s},
        {u"ab\tc\td"_s, 4, u"ab  c   d"_s},
        {u"line one\r\nline\ttwo"_s, 8, u"line one  line  two"_s},
        {u"a"_s + nbsp + u"b"_s, 8, u"a b"_s},
        {u"end   "_s, 8, u"end "_s},
        {u"end\r\n\r\n"_s, 8, u"end "_s},
        {u"   "_s, 8, u" "_s},
        {u"a\tb"_s, 0, u"a b"_s},
        {u"a"_s + QChar(0x80) + QChar(0x9F) + u"b"_s, 8, u"a??b"_s},
        {u"a"_s + QChar(0xA1) + QChar(0xE9) + QChar(0x2014) + QChar(0x7F), 8,
         u"a"_s + QChar(0xA1) + QChar(0xE9) + QChar(0x2014) + QChar(0x7F)},
        {u"a"_s + QChar(0) + QChar(7) + QChar(11) + QChar(12) + QChar(27) + u"b"_s, 8, u"ab"_s},
        {QString(), 8, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainText(c.text, c.tabWidth), c.expected) << Std(c.text);
}
