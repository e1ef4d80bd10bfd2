/*
 * Keeps one replaceable lookup function, built on first use, and runs it on request.
 */
#include "lexiconlookup.h"

#include <utility>

namespace {
TLexiconDialog& Installed() {
    static TLexiconDialog dialog;
    return dialog;
}
} // namespace

QString ShowLexiconDialog(int lexApp, bool i10Active, double date) {
    const TLexiconDialog& dialog = Installed();
    return dialog ? dialog(lexApp, i10Active, date) : QString();
}

TLexiconDialog SetLexiconDialog(TLexiconDialog dialog) {
    // Handing back the old function lets a caller reinstall it afterwards.
    return std::exchange(Installed(), std::move(dialog));
}
