#pragma once
// The diagnosis lookup the indication "Other" opens. ShowLexiconDialog runs whatever lookup is
// installed and gives its result: code ^ description (further pieces may follow), or an empty
// text when the user chose nothing. Until a dialog is installed there is nothing to choose from,
// so the result is empty. User-interface thread only.

#include "lexicon.h"

#include <QString>
#include <functional>

// `lexApp`: the lexicon application (LexAppDiagnosis, lexicon.h); `i10Active`: search ICD-10-CM;
// `date`: the date of interest as a server date number.
using TLexiconDialog = std::function<QString(int lexApp, bool i10Active, double date)>;

QString ShowLexiconDialog(int lexApp, bool i10Active, double date);

// Installs `dialog` (an empty function restores the default) and gives back the one it replaced.
TLexiconDialog SetLexiconDialog(TLexiconDialog dialog);
