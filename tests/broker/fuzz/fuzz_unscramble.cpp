// UnscrambleText on arbitrary text (the input read as UTF-16 code units, so markers, table
// characters, surrogates and everything else appear), and the round trip of the same text.

#include "exceptions.h"
#include "scrambler.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

// The shipped table when it is found beside the program; otherwise a table of rotations, so the
// target still runs from any folder.
void InstallTable() {
    QString error;
    if (const auto table = TScrambleTable::FromFile(DefaultScrambleTablePath(), &error)) {
        InstallScrambleTable(*table);
        return;
    }
    QString alphabet;
    for (char16_t c = 33; c <= 126; ++c)
        alphabet += QChar(c);
    QString text;
    for (int r = 0; r < TScrambleTable::RowCount; ++r)
        text += alphabet.mid(r) + alphabet.left(r) + u'\n';
    const auto fallback = TScrambleTable::FromText(text, &error);
    if (!fallback) std::abort();
    InstallScrambleTable(*fallback);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    QString clear;
    const bool valid = TryUnscrambleText(text, &clear);
    if (UnscrambleText(text) != clear) std::abort();
    if (valid && clear.size() != text.size() - 2) std::abort();
    if (!valid && !clear.isEmpty()) std::abort();
    if (UnscrambleText(ScrambleText(text)) != text) std::abort();
    return 0;
}
