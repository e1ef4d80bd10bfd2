#pragma once
// What the diagnosis lookup reads from a search reply and the texts it shows and returns, without
// widgets.
//
// A result line is one term, fields by "^": 1 entry identifier ("+" a category whose terms are
// fetched when it opens, "-1" in the first line: no match), 2 display text, 3 code-system name,
// 4 code, 6 target code, 8 optional 1-based position of the parent node, 9 the code's internal
// number (for SNOMED CT the code itself). Missing fields read as empty. Stateless.

#include <QString>
#include <QStringList>

struct TLexiconTerm {
    QString VUID;
    QString Text;
    QString CodeSys;
    QString Code;
    QString CodeIEN;
    QString TargetCode;
    // Field 8 minus one as text; empty when field 8 is not a whole number.
    QString ParentIndex;
    // Field 8 when it is a whole number above 0, else 0 (a top-level term).
    int ParentPosition = 0;

    bool IsCategory() const { return VUID == u"+"; }
    bool operator==(const TLexiconTerm&) const = default;
};

TLexiconTerm ReadLexiconTerm(const QString& line);

// True when the reply names no term: no line at all, or "-1" as the first line's first field.
bool IsNoMatchReply(const QStringList& reply);

// Searches above this many matches are refused.
inline constexpr int LexiconMatchLimit = 5000;

// Whether `text` is a number: the locale's decimal separator (first occurrence) read as ".",
// then an optional sign, digits with an optional fraction, and an optional exponent, nothing else.
bool isNumeric(const QString& text);

// The code-system version of the mode: "10D^ICD-10-CM" for ICD-10, else "ICD^ICD-9-CM"; and its
// name, the second "^" field.
QString LexiconICDVersion(bool i10Active);
QString LexiconCodeSysName(const QString& icdVersion);

// The name of a search: extended, the code system's diagnoses; plain, the SNOMED CT concepts.
QString LexiconSearchName(bool extend, const QString& codeSysName);
QString LexiconSearchingText(const QString& searchName);
// "N matches found" and " by NAME Search." after an extended search, else ".".
QString LexiconMatchesText(qsizetype count, bool extend, const QString& searchName);
// The refusal of a search with more than LexiconMatchLimit matches.
QString LexiconTooManyText(const QString& text, int count);
inline const QString LexiconTooManyCaption = QStringLiteral("Refine Search");

// Whether accepting `term` can give a result: it has a code of its own, or its entry identifier
// is a whole number whose code the server can give. A category without a code, or the
// placeholder of an unopened category, cannot.
bool CanAcceptLexiconTerm(const TLexiconTerm& term);
// The entry number of a term without a code (0 when the identifier is no whole number).
int LexiconEntryNumber(const TLexiconTerm& term);

// The text the lookup returns for `term`. Without a code of its own: `entryCode` (the server's
// code for the entry) ^ text. An ICD term: code ^ text ^ internal number ^ code system; a SNOMED
// CT concept: target code ^ text " (SNOMED CT " code ")" ^ internal number ^ code system; any
// other code system: an empty first part, then "^" internal number ^ code system.
QString LexiconAcceptedText(const TLexiconTerm& term, const QString& entryCode);
