// The result lines: splitting at every kind of break wherever it falls in the text, reading the
// lines as strings of their own, and the few changes callers make.

#include "resultlines.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The splitting rules written out plainly, one character at a time.
QStringList PlainSplit(const QString& text) {
    QStringList lines;
    QString line;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        lines << line;
        line.clear();
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

QStringList Views(const TResultLines& lines) {
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out << lines.view(i).toString();
    return out;
}

TEST(ResultLinesTest, Breaks) {
    const std::pair<const char*, QStringList> cases[] = {
        {"", {}},
        {"a", {QStringLiteral("a")}},
        {"a\r\n", {QStringLiteral("a")}},
        {"a\r\n\r\n", {QStringLiteral("a"), QString()}},
        {"\r\na", {QString(), QStringLiteral("a")}},
        {"a\rb\nc\r\nd",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {"a\n\rb", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a\r", {QStringLiteral("a")}},
        {"\r", {QString()}},
        {"\n\n", {QString(), QString()}},
        {"\r\r\n", {QString(), QString()}},
    };
    for (const auto& [text, lines] : cases) {
        const TResultLines split = TResultLines::FromText(QString::fromLatin1(text));
        EXPECT_EQ(Views(split), lines) << text;
        EXPECT_EQ(split.toStringList(), lines) << text;
        EXPECT_EQ(SplitResultLines(QString::fromLatin1(text)), lines) << text;
    }
}

// Breaks of every kind at every place a block of characters can start or end: a CR closing one
// block with its LF opening the next, a break on the last character, runs of breaks.
TEST(ResultLinesTest, BreaksAnywhereSplitAsPlainly) {
    const char16_t alphabet[] = {u'a', u'b', u'\r', u'\n'};
    QRandomGenerator random(20261221);
    for (int round = 0; round < 3000; ++round) {
        const int length = int(random.bounded(80));
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(alphabet[random.bounded(4)]);
        const QStringList expected = PlainSplit(text);
        const TResultLines lines = TResultLines::FromText(text);
        ASSERT_EQ(Views(lines), expected) << text.toStdString();
        ASSERT_EQ(lines, expected) << text.toStdString();
    }
    // Long runs with the breaks far apart and close together.
    for (const qsizetype gap : {0, 1, 14, 15, 16, 17, 31, 100}) {
        QString text;
        for (int k = 0; k < 50; ++k)
            text += QString(gap, u'x') + (k % 3 == 0 ? u"\r\n" : k % 3 == 1 ? u"\r" : u"\n");
        EXPECT_EQ(Views(TResultLines::FromText(text)), PlainSplit(text)) << gap;
    }
}

// Each line handed out is a string of its own that ends where it ends, for those that read a
// C string; changing it leaves the lines and the other strings as they were.
TEST(ResultLinesTest, LinesAreStringsOfTheirOwn) {
    const QString text = QStringLiteral("first\r\nsecond\rthird\nlast");
    const QString before = text;
    TResultLines lines = TResultLines::FromText(text);
    EXPECT_EQ(text, before);
    ASSERT_EQ(lines.size(), 4);
    QStringList listed = lines.toStringList();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines.at(i).utf16()[lines.at(i).size()], u'\0') << i;
        EXPECT_EQ(listed[i].utf16()[listed[i].size()], u'\0') << i;
    }
    QString second = lines[1];
    second += QStringLiteral("+");
    listed[0].replace(0, 1, QStringLiteral("F"));
    EXPECT_EQ(second, QStringLiteral("second+"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("First"), QStringLiteral("second"),
                                   QStringLiteral("third"), QStringLiteral("last")}));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                  QStringLiteral("third"), QStringLiteral("last")}));
    // A line kept alone outlives the others and grows without touching freed neighbours.
    QString kept = lines.at(2);
    lines.clear();
    listed.clear();
    second.clear();
    kept.append(QStringLiteral(" and more"));
    EXPECT_EQ(kept, QStringLiteral("third and more"));
}

TEST(ResultLinesTest, ReadsLikeAStringList) {
    const TResultLines lines = TResultLines::FromText(QStringLiteral("1^a\r\n2^b\r\n\r\n3^c"));
    EXPECT_EQ(lines.count(), 4);
    EXPECT_EQ(lines.first(), QStringLiteral("1^a"));
    EXPECT_EQ(lines.last(), QStringLiteral("3^c"));
    EXPECT_EQ(lines.value(2), QString());
    EXPECT_EQ(lines.value(9, QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(lines.value(-1), QString());
    EXPECT_EQ(lines.indexOf(u"2^b"), 1);
    EXPECT_EQ(lines.indexOf(u"2^b", 2), -1);
    EXPECT_TRUE(lines.contains(u"3^c"));
    EXPECT_FALSE(lines.contains(u"3^"));
    EXPECT_EQ(lines.join(u'\n'), QStringLiteral("1^a\n2^b\n\n3^c"));
    EXPECT_EQ(lines.join(u", "), QStringLiteral("1^a, 2^b, , 3^c"));
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("2^b"), QString(), QStringLiteral("3^c")}));
    EXPECT_EQ(lines.mid(1, 1), QStringList{QStringLiteral("2^b")});
    EXPECT_TRUE(lines.mid(4).isEmpty());
    QStringList iterated;
    for (const QString& line : lines)
        iterated << line;
    EXPECT_EQ(iterated, lines.toStringList());
    EXPECT_EQ(TResultLines().join(u'\n'), QString());
}

// Appending (a broker that does not clear its results) keeps every line as it was, whatever
// break the text before ended with; a line may hold any character, a break too.
TEST(ResultLinesTest, AppendingKeepsEveryLine) {
    const char* texts[] = {"a\r\nb", "a\r\nb\r\n", "a\rb\r", "a\nb\n", "\r\n", "x"};
    for (const char* first : texts)
        for (const char* second : texts) {
            TResultLines lines = TResultLines::FromText(QString::fromLatin1(first));
            const TResultLines copy = lines;
            lines.append(TResultLines::FromText(QString::fromLatin1(second)));
            lines << QStringLiteral("\nstarts with a break\r");
            lines.append(QStringView());
            QStringList expected =
                PlainSplit(QString::fromLatin1(first)) + PlainSplit(QString::fromLatin1(second));
            expected << QStringLiteral("\nstarts with a break\r") << QString();
            EXPECT_EQ(lines, expected) << first << " + " << second;
            EXPECT_EQ(copy, PlainSplit(QString::fromLatin1(first))) << first;
        }
    TResultLines twice = TResultLines::FromText(QStringLiteral("p\rq"));
    twice.append(twice);
    twice.append(twice.view(1));
    EXPECT_EQ(twice, (QStringList{QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("p"),
                                  QStringLiteral("q"), QStringLiteral("q")}));
    const TResultLines built{QStringLiteral("one"), QString(), QStringLiteral("th\r\nree")};
    EXPECT_EQ(built, TResultLines(QStringList{QStringLiteral("one"), QString(),
                                              QStringLiteral("th\r\nree")}));
    EXPECT_EQ(built.size(), 3);
    TResultLines cleared = built;
    cleared.clear();
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_EQ(built.size(), 3);
}

} // namespace
