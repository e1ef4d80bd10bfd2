/*
 * Reads search reply lines into terms and composes the texts of the lookup from its arguments.
 * ReadLexiconTerm produces the record that the acceptance functions work on. For a term without a
 * code, LexiconEntryNumber supplies the number to ask the server about, and the code found goes
 * into LexiconAcceptedText as entryCode.
 */
#include "lexiconline.h"

#include "integertext.h"
#include "kxfn.h"

#include <QLocale>
#include <QRegularExpression>

TLexiconTerm ReadLexiconTerm(const QString& line) {
    const TPieces f(line, u'^');
    TLexiconTerm t;
    t.VUID = f.Piece(1).toString();
    t.Text = f.Piece(2).toString();
    t.CodeSys = f.Piece(3).toString();
    t.Code = f.Piece(4).toString();
    t.TargetCode = f.Piece(6).toString();
    t.CodeIEN = t.CodeSys == u"SNOMED CT" ? t.Code : f.Piece(9).toString();
    // A field 8 of "3" gives index "2" and position 3; "0" gives index "-1" and position 0.
    if (const std::optional<int> parent = WholeNumberOf(f.Piece(8))) {
        // Widening to 64 bits first keeps the subtraction from overflowing at the smallest int.
        t.ParentIndex = QString::number(qint64(*parent) - 1);
        t.ParentPosition = *parent > 0 ? *parent : 0;
    }
    return t;
}

bool IsNoMatchReply(const QStringList& reply) {
    // The empty test must come first, because first() needs a list with at least one line.
    return reply.isEmpty() || PieceAt(reply.first(), u'^', 1) == u"-1";
}

bool isNumeric(const QString& text) {
    // Accepts "5.", ".5" and "-1e3"; rejects an empty text, a lone "." and "1e".
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString s = text;
    const QString separator = QLocale().decimalPoint();
    if (separator != u".") {
        const qsizetype at = s.indexOf(separator);
        // In a comma locale "1,5" becomes "1.5" and passes, while "1,5,2" becomes "1.5,2" and
        // fails.
        if (at >= 0) s.replace(at, separator.size(), u'.');
    }
    return number.match(s).hasMatch();
}

QString LexiconICDVersion(bool i10Active) {
    return i10Active ? QStringLiteral("10D^ICD-10-CM") : QStringLiteral("ICD^ICD-9-CM");
}

QString LexiconCodeSysName(const QString& icdVersion) {
    return PieceAt(icdVersion, u'^', 2);
}

QString LexiconSearchName(bool extend, const QString& codeSysName) {
    return extend ? codeSysName + QStringLiteral(" Diagnoses")
                  : QStringLiteral("SNOMED CT Concepts");
}

QString LexiconSearchingText(const QString& searchName) {
    return QStringLiteral("Searching ") + searchName + QStringLiteral("...");
}

QString LexiconMatchesText(qsizetype count, bool extend, const QString& searchName) {
    return QString::number(count) + QStringLiteral(" matches found") +
           (extend ? QStringLiteral(" by ") + searchName + QStringLiteral(" Search.")
                   : QStringLiteral("."));
}

QString LexiconTooManyText(const QString& text, int count) {
    return QStringLiteral("Your search '") + text + u'\'' + QStringLiteral(" matched ") +
           QString::number(count) +
           QStringLiteral(" records, too many to display.\r\n\r\nSuggestions:\r\n    *   Refine "
                          "your search by adding more words\r\n    *   Try different keywords");
}

int LexiconEntryNumber(const TLexiconTerm& term) {
    return IntegerOr(term.VUID, 0);
}

bool CanAcceptLexiconTerm(const TLexiconTerm& term) {
    return !term.Code.isEmpty() || WholeNumberOf(term.VUID).has_value();
}

QString LexiconAcceptedText(const TLexiconTerm& term, const QString& entryCode) {
    // This form has two fields, not four: the internal number and code system are left out.
    if (term.Code.isEmpty()) return entryCode + u'^' + term.Text;
    QString result;
    // Three letters suffice to treat "ICD-9-CM" and "ICD-10-CM" alike. A "SNOMED CT" term with
    // code "111", target "T1" and text "Term" gives "T1^Term (SNOMED CT 111)^111^SNOMED CT".
    const QString system = term.CodeSys.left(3);
    if (system == u"ICD")
        result = term.Code + u'^' + term.Text;
    else if (system == u"SNO")
        result =
            term.TargetCode + u'^' + term.Text + QStringLiteral(" (SNOMED CT ") + term.Code + u')';
    return result + u'^' + term.CodeIEN + u'^' + term.CodeSys;
}
