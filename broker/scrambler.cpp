/*
 * Hides a text by swapping its characters between two rows of a 20-row table and wrapping the
 * result in two marks that name the rows; the reverse reads the marks and swaps back. FromText
 * parses and checks the table, which then sits in one mutex-guarded slot, filled from the
 * configured path when ScrambleTable first finds it empty. Both directions use TranslateChars with
 * the rows exchanged, so both ends need the same table.
 */
#include "scrambler.h"

#include "datafolder.h"
#include "exceptions.h"
#include "registry.h"

#include <QFile>
#include <QRandomGenerator>
#include <mutex>

namespace {

std::mutex gTableMutex;
std::optional<TScrambleTable> gTable;

} // namespace

std::optional<TScrambleTable> TScrambleTable::FromText(const QString& text, QString* error) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    // Only blank lines at the end are dropped; one between rows still counts as a row and then
    // fails the length check.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() != RowCount) {
        *error = QStringLiteral("the scrambler's table must have %1 rows, not %2")
                     .arg(RowCount)
                     .arg(lines.size());
        return std::nullopt;
    }
    TScrambleTable table;
    for (int r = 0; r < RowCount; ++r) {
        const QString& row = lines[r];
        if (row.size() != RowLength) {
            *error = QStringLiteral("row %1 of the scrambler's table has %2 characters, not %3")
                         .arg(r + 1)
                         .arg(row.size())
                         .arg(RowLength);
            return std::nullopt;
        }
        std::array<bool, 128> seen{};
        for (QChar c : row) {
            const char16_t u = c.unicode();
            // The range test must come first, as it keeps the index into seen below 128. The codes
            // 33 to 126 are exactly 94 characters, so a row of 94 without repeats holds each of
            // them once, and a missing character needs no test of its own.
            if (u < 33 || u > 126 || seen[u]) {
                *error =
                    QStringLiteral(
                        "row %1 of the scrambler's table repeats or misplaces the character \"%2\"")
                        .arg(r + 1)
                        .arg(c);
                return std::nullopt;
            }
            seen[u] = true;
        }
        table.FRows[size_t(r)] = row;
    }
    return table;
}

std::optional<TScrambleTable> TScrambleTable::FromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the scrambler's table \"%1\": %2")
                     .arg(path, file.errorString());
        return std::nullopt;
    }
    // Latin-1 maps each byte to one character, so a stray non-ASCII byte reaches FromText as a
    // code above 126 and is rejected there.
    const QByteArray bytes = file.read(64 * 1024);
    auto table = FromText(QString::fromLatin1(bytes), error);
    if (!table) *error = QStringLiteral("\"%1\": %2").arg(path, *error);
    return table;
}

void InstallScrambleTable(const TScrambleTable& table) {
    std::lock_guard lock(gTableMutex);
    gTable = table;
}

QString DefaultScrambleTablePath() {
    return SharedDataFolder() + QStringLiteral("/scramble-table.txt");
}

QString ScrambleTablePathSetting() {
    const QString path = ReadRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                                           QStringLiteral("ScrambleTable"));
    return path.isEmpty() ? DefaultScrambleTablePath() : path;
}

void LoadScrambleTableFromSettings() {
    QString error;
    const auto table = TScrambleTable::FromFile(ScrambleTablePathSetting(), &error);
    if (!table) throw Exception(QStringLiteral("The credential scrambler cannot start: ") + error);
    InstallScrambleTable(*table);
}

const TScrambleTable& ScrambleTable() {
    {
        // The lock ends with this block because loading calls InstallScrambleTable, which takes
        // the same non-recursive mutex; holding it across the load would deadlock.
        std::lock_guard lock(gTableMutex);
        if (gTable) return *gTable;
    }
    LoadScrambleTableFromSettings();
    std::lock_guard lock(gTableMutex);
    return *gTable;
}

QString TranslateChars(const QString& text, const QString& source, const QString& target) {
    QString out = text;
    for (QChar& c : out) {
        // A character missing from the source row, such as a space, passes through unchanged.
        const qsizetype p = source.indexOf(c);
        if (p >= 0 && p < target.size()) c = target[p];
    }
    return out;
}

QString ScrambleText(const QString& clear) {
    const TScrambleTable& table = ScrambleTable();
    auto* random = QRandomGenerator::global();
    const int a = int(random->bounded(TScrambleTable::RowCount));
    // Equal rows would translate every character to itself, so b is drawn again until it differs
    // from a.
    int b = a;
    while (b == a)
        b = int(random->bounded(TScrambleTable::RowCount));
    // With a = 3 and b = 7 the text goes from row 3 to row 7 between the marks "#" (35) and "'"
    // (39), which makes it two characters longer.
    return QChar(char16_t(32 + a)) + TranslateChars(clear, table.Row(a), table.Row(b)) +
           QChar(char16_t(32 + b));
}

bool TryUnscrambleText(const QString& scrambled, QString* clear) {
    clear->clear();
    if (scrambled.size() < 2) return false;
    // Reverses the marks: "#" gives 35 - 32 = 3. Two marks with nothing between them are valid and
    // give an empty text with a result of true.
    const int a = scrambled.front().unicode() - 32;
    const int b = scrambled.back().unicode() - 32;
    if (a < 0 || a >= TScrambleTable::RowCount || b < 0 || b >= TScrambleTable::RowCount)
        return false;
    const TScrambleTable& table = ScrambleTable();
    *clear = TranslateChars(scrambled.mid(1, scrambled.size() - 2), table.Row(b), table.Row(a));
    return true;
}

QString UnscrambleText(const QString& scrambled) {
    QString clear;
    TryUnscrambleText(scrambled, &clear);
    return clear;
}
