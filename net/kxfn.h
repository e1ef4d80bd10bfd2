#pragma once
// Small stateless helpers the whole client shares: pieces of `^`-delimited result lines, number
// and server-date reading, line-list copying, a file checksum and note-text cleaning.
//
// None of them throws or keeps state; bad input (short lines, non-numbers, missing files) gives
// the documented empty or default result, so a server answer can never crash a caller. Qt Core
// only; safe on any thread.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <QtGlobal>

// The n-th piece of `text` (pieces counted from 1, separated by `delimiter`); empty when the
// text has fewer pieces. An n of 1 or less gives the first piece. The text is read only up to
// its first zero character.
QString PieceAt(const QString& text, QChar delimiter, int n);

// Every piece of a line at once, for readers that take many pieces of each of many lines:
// Piece(n) is PieceAt(text, delimiter, n) as a view into `text`, which must outlive this.
class TPieces {
public:
    TPieces(const QString& text, QChar delimiter);
    QStringView Piece(int n) const;

private:
    QVarLengthArray<QStringView, 24> FPieces;
};

// Pieces first..last joined by the delimiter. A missing piece reads as empty, so the result
// always holds last - first delimiters ("a^b", 1 to 3 gives "a^b^"). Empty when first is greater
// than last; a first of 1 or less starts at the first piece.
QString PiecesFromTo(const QString& text, QChar delimiter, int first, int last);

// `text` read as a decimal number in the default locale (QLocale()); `fallback` when it is not
// one. Group separators, comparison signs ("<2.0") and non-finite values are not numbers.
double TextToNumberOr(const QString& text, double fallback);

// True for the server's date form: seven digits, optionally followed by "." and, when more
// follows, a digit right after the point.
bool IsServerDateText(const QString& text);

// The server date read as a number (always with "." as the decimal point, whatever the locale);
// -1 when the text is empty, not in the server's date form, or not a number.
double ServerDateNumber(const QString& text);

inline int Larger(int a, int b) {
    return a > b ? a : b;
}
inline int Smaller(int a, int b) {
    return a < b ? a : b;
}

// Empties `destination` and fills it with the lines of `source` in order. The same list as both
// leaves it unchanged.
void CopyLines(const QStringList& source, QStringList& destination);
// Adds the lines of `source` at the end of `destination` (the same list doubles itself).
void AppendLines(const QStringList& source, QStringList& destination);

// Non-overlapping occurrences of `sub` in `text`, scanning left to right and resuming after each
// match; 0 for an empty `sub`.
int CountOccurrences(const QString& text, const QString& sub);

// CRC-32 of the file's bytes (reflected IEEE 802.3 polynomial, initial value all ones, final
// value complemented). A file that cannot be opened or read gives 0, as does an empty file.
quint32 FileCrc32(const QString& path);

// Note text cleaned for the server: tabs expanded to the next multiple of `tabWidth` (counted on
// the result so far, at least one space; a width below 1 gives one space), CR, LF and no-break
// space as one space, codes 128-159 as "?", other control characters dropped, and trailing
// spaces reduced to one.
QString PlainText(const QString& text, int tabWidth);
