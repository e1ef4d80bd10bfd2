#pragma once
// The diagnosis lookup as the main window opens it: one TfrmEVXLex per lookup, scaled to the
// user's font, run modally and destroyed when it closes.
//
// `Code` receives code ^ description ^ internal number ^ code system of the chosen term, or an
// empty text when the user cancels or closes the dialog. `LexApp` is the lexicon application
// (LexAppDiagnosis), `I10Active` the clinic's ICD-10 flag and `Date` the encounter's server date
// number. GUI thread only.

#include <QString>

class TfrmEVXLex;

// Readies a created dialog for a lookup: scaled to the user's font, then the application, the
// date, the mode and its code-system version, and the extended search a diagnosis lookup starts
// with.
void PrepareLexiconDialog(TfrmEVXLex& dialog, int LexApp, bool I10Active, double Date);

void ShowLexiconDialog(QString& Code, int LexApp, bool I10Active, double Date);

// The same with the result returned, in the form the program installs as its lookup
// (SetLexiconDialog(RunLexiconDialog)).
QString RunLexiconDialog(int lexApp, bool i10Active, double date);
