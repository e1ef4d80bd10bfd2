/*
 * Holds the indications to choose from: a built-in list at first, then whatever Read takes from
 * the server's lines, filtered and closed with "Other".
 */
#include "indicationlist.h"

#include "kxfn.h"

TIndicationList::TIndicationList()
    : FItems{
          QStringLiteral("A Fib"), QStringLiteral("A Flutter"),       QStringLiteral("CVA"),
          QStringLiteral("DVT"),   QStringLiteral("Hypercoag state"), QStringLiteral("PE"),
          QStringLiteral("TIA"),   QStringLiteral("Valve-tissue"),    QStringLiteral("Valve-Mech"),
          QStringLiteral("other")} {}

bool TIndicationList::Read(const QStringList& lines, const QString& autoPrimaryCode,
                           const QString& autoSecondaryCode) {
    // Returning before the clear keeps the earlier items; an empty answer goes on and leaves
    // "Other" alone in the list.
    if (!lines.isEmpty() && lines.first() == u"0") return false;
    FItems.clear();
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const QString code = PieceAt(line, u'^', 2);
        // Without the isEmpty test, a line with an empty code would match an unset automatic code
        // and be dropped.
        if (!autoPrimaryCode.isEmpty() && code == autoPrimaryCode) continue;
        if (!autoSecondaryCode.isEmpty() && code == autoSecondaryCode) continue;
        FItems << line;
    }
    FItems << QStringLiteral("Other");
    return true;
}

int TIndicationList::IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < FItems.size(); ++i)
        if (PieceAt(FItems[i], u'^', 1) == name) return int(i);
    return -1;
}
