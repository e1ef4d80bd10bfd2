#pragma once
// The credential scrambler: a character substitution between two rows of a table shared with
// the server. Not a cipher; it keeps codes from travelling as plain text. The table is a
// setting (value "ScrambleTable" of the broker's local-machine key, a file path) that defaults
// to the file installed with the program.
//
// Thread-safe once the table is installed.

#include <QString>
#include <array>
#include <optional>

class TScrambleTable {
public:
    static constexpr int RowCount = 20;
    static constexpr int RowLength = 94;

    // One row per line. A wrong row count or length, or a character repeated or missing from
    // the common set, is reported in `error`.
    static std::optional<TScrambleTable> FromText(const QString& text, QString* error);
    static std::optional<TScrambleTable> FromFile(const QString& path, QString* error);

    const QString& Row(int i) const { return FRows[size_t(i)]; }

private:
    std::array<QString, RowCount> FRows;
};

// The installed table; the first use without one loads it from the setting and raises
// `Exception` with a clear message when that fails.
void InstallScrambleTable(const TScrambleTable& table);
const TScrambleTable& ScrambleTable();
QString DefaultScrambleTablePath();
QString ScrambleTablePathSetting();
// Loads and installs the table named by the setting; raises `Exception` when it cannot.
void LoadScrambleTableFromSettings();

QString TranslateChars(const QString& text, const QString& source, const QString& target);
QString ScrambleText(const QString& clear);
// Undefined input (shorter than two characters, markers outside 32-51) gives empty text.
QString UnscrambleText(const QString& scrambled);
// As UnscrambleText, telling whether the input was a scrambled text at all.
bool TryUnscrambleText(const QString& scrambled, QString* clear);
