// The credential scrambler and its table.

#include "exceptions.h"
#include "qtprint.h"
#include "registry.h"
#include "scrambler.h"
#include "thrown.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The 94 table characters, in code order.
QString Alphabet() {
    // Codes 33 to 126 leave out the space, so a blank in a row is foreign to the table; the
    // malformed-table test relies on this.
    QString s;
    for (char16_t c = 33; c <= 126; ++c)
        s += QChar(c);
    return s;
}

QString TableText(const QStringList& rows) {
    // join() puts breaks only between rows, so the last row gets its own newline here.
    return rows.join(u'\n') + u'\n';
}

QStringList ValidRows() {
    QStringList rows;
    const QString a = Alphabet();
    // Row r starts at the r-th character and wraps round: row 1 runs from the double quote to "~"
    // and ends with "!". Each row thus holds all 94 characters exactly once.
    for (int r = 0; r < TScrambleTable::RowCount; ++r)
        rows << a.mid(r) + a.left(r); // rotations
    return rows;
}

TEST(ScramblerTest, RoundTripsAnyText) {
    const QStringList texts = {
        QString(),
        QStringLiteral("A"),
        QStringLiteral("ACCESS1;VERIFY1!"),
        QStringLiteral("KXPL ANTICOAGULATION CONTEXT"),
        Alphabet(),
        QStringLiteral("blanks and \u00e9\u20ac outside the table\t\r\n"),
        QString::fromUcs4(U"\U0001F600 surrogates"),
    };
    for (const QString& t : texts) {
        // Each text is scrambled 20 times because the checks must hold for whichever pair of
        // markers a call produces.
        for (int i = 0; i < 20; ++i) {
            const QString s = ScrambleText(t);
            // Sizes count UTF-16 units, so the surrogate pair has size 2 and scrambles to 4.
            ASSERT_EQ(s.size(), t.size() + 2);
            // The first and last characters carry row indexes offset by 32: a space means 0 and
            // "3" (code 51) means 19, the highest index in a 20-row table.
            const int a = s.front().unicode() - 32;
            const int b = s.back().unicode() - 32;
            EXPECT_NE(a, b);
            EXPECT_TRUE(a >= 0 && a < 20 && b >= 0 && b < 20) << a << " " << b;
            EXPECT_EQ(UnscrambleText(s), t);
        }
    }
}

TEST(ScramblerTest, EmptyTextIsTwoMarkers) {
    const QString s = ScrambleText(QString());
    EXPECT_EQ(s.size(), 2);
    EXPECT_EQ(UnscrambleText(s), QString());
}

TEST(ScramblerTest, SubstitutesTableCharactersOnly) {
    const QString clear = QStringLiteral("abc XYZ");
    const QString s = ScrambleText(clear);
    // mid(1, ...) drops the leading marker, so index 3 is the blank of the clear text, which must
    // come through unchanged.
    EXPECT_EQ(s.mid(1, clear.size())[3], u' ');
    // "z" is missing from the source list and passes through as it is.
    EXPECT_EQ(TranslateChars(QStringLiteral("abz"), QStringLiteral("ab"), QStringLiteral("xy")),
              QStringLiteral("xyz"));
    // When the source list repeats a character, its first position decides: "a" becomes "x", not
    // "y".
    EXPECT_EQ(TranslateChars(QStringLiteral("aa"), QStringLiteral("aa"), QStringLiteral("xy")),
              QStringLiteral("xx"));
}

TEST(ScramblerTest, InvalidInputUnscramblesToEmptyText) {
    // Two markers are needed, so empty and one-character texts fail. "A" gives index 33 and U+001F
    // gives -1, both outside 0 to 19; a bad marker at either end is enough.
    const QStringList invalid = {QString(),
                                 QStringLiteral("!"),
                                 QStringLiteral("Aabc!"),
                                 QStringLiteral("!abcA"),
                                 QString(QChar(u'\x1f')) + QStringLiteral("abc!"),
                                 QStringLiteral("\u20acab\u20ac")};
    for (const QString& s : invalid) {
        EXPECT_EQ(UnscrambleText(s), QString()) << s.toStdString();
        // The output starts non-empty to prove that a failed call clears it and doesn't leave the
        // old value.
        QString clear = QStringLiteral("stale");
        EXPECT_FALSE(TryUnscrambleText(s, &clear));
        EXPECT_TRUE(clear.isEmpty());
    }
}

TEST(ScrambleTableTest, ShippedTableIsValid) {
    QString error;
    EXPECT_TRUE(TScrambleTable::FromFile(DefaultScrambleTablePath(), &error))
        << error.toStdString();
    EXPECT_TRUE(TScrambleTable::FromText(TableText(ValidRows()), &error)) << error.toStdString();
}

TEST(ScrambleTableTest, MalformedTablesAreClearErrors) {
    QStringList fewRows = ValidRows();
    fewRows.removeLast();
    QStringList shortRow = ValidRows();
    // Index 4 is reported as row 5, since the messages count rows from one.
    shortRow[4].chop(1);
    QStringList repeated = ValidRows();
    // In this rotation index 11 holds "3" and index 10 holds "2", so "3" now appears twice and "2"
    // is gone while the length stays 94. Only the check on the characters can catch it.
    repeated[7][10] = repeated[7][11];
    QStringList blank = ValidRows();
    // The row keeps its 94 characters but one of them is not in the alphabet.
    blank[2][0] = u' ';
    struct Case {
        QString text;
        QString error;
    };
    const Case cases[] = {
        {TableText(fewRows), QStringLiteral("the scrambler's table must have 20 rows, not 19")},
        {TableText(shortRow),
         QStringLiteral("row 5 of the scrambler's table has 93 characters, not 94")},
        {TableText(repeated),
         QStringLiteral("row 8 of the scrambler's table repeats or misplaces the character \"%1\"")
             .arg(repeated[7][11])},
        {TableText(blank),
         QStringLiteral("row 3 of the scrambler's table repeats or misplaces the character \" \"")},
        {QString(), QStringLiteral("the scrambler's table must have 20 rows, not 0")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(TScrambleTable::FromText(c.text, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ScrambleTableTest, UnreadableSettingIsReportedNotFatal) {
    QTemporaryDir dir;
    // The file is never created, so the path is certain to be unreadable.
    const QString missing = dir.filePath(QStringLiteral("no-table.txt"));
    WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                       QStringLiteral("ScrambleTable"), missing);
    // If nothing is thrown, value_or supplies an exception with an empty message and the prefix
    // check below fails.
    const QString message =
        Thrown<Exception>([] { LoadScrambleTableFromSettings(); }, "the missing table was loaded")
            .value_or(Exception(QString()))
            .Message();
    // The setting is removed before the checks, so a failed expectation can't leave the bad path
    // for later tests.
    DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                        QStringLiteral("ScrambleTable"));
    EXPECT_TRUE(message.startsWith(
        QStringLiteral(
            "The credential scrambler cannot start: cannot read the scrambler's table \"") +
        missing))
        << message.toStdString();
    // The table in use is untouched.
    EXPECT_EQ(UnscrambleText(ScrambleText(QStringLiteral("still works"))),
              QStringLiteral("still works"));
}

TEST(ScrambleTableTest, SettingNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TableText(ValidRows()).toLatin1());
    // Closing flushes the rows to disk before the setting points to the file.
    file.close();
    WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                       QStringLiteral("ScrambleTable"), path);
    EXPECT_EQ(ScrambleTablePathSetting(), path);
    DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                        QStringLiteral("ScrambleTable"));
    // With the value deleted, the lookup must fall back to the default path.
    EXPECT_EQ(ScrambleTablePathSetting(), DefaultScrambleTablePath());
}

} // namespace
