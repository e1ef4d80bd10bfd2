#pragma once
// The diagnosis lookup's server calls: how many lexicon entries match a text, the search itself
// and the code of an entry. The date of interest is a server date number; the call layer sends it
// as decimal text, integers as decimal text and Booleans as "1" or "0".
//
// Server errors reach the caller as the call layer raises them. User-interface thread only.

#include <QString>
#include <QStringList>

// The lexicon application of the diagnosis lookup, the only one the client uses.
inline constexpr int LexAppDiagnosis = 12;

// "KXWLEX GETFREQ": the number of entries matching `text`. A first value that is not a whole
// number (an empty reply included) raises an Exception saying so.
int LexiconMatchCount(const QString& text);

// "KXWLEX GETI10DX" for an extended diagnosis search in ICD-10 mode, "KXWEVX4 LEX" otherwise;
// every result line goes to `Dest` (emptied first) in order.
void SearchLexicon(QStringList& Dest, const QString& Text, int LexApp, bool I10Active, bool Extend,
                   double Date);

// "KXWEVX LEXCODE": the code of lexicon entry `entry` (the first "^" field of the first value).
QString LexiconCodeFor(int entry, double date);
