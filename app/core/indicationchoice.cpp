/*
 * Adds a looked-up diagnosis to the choice's items and checks the choice on leaving it.
 * ApplyLexiconResult works on a copy of the items and returns the new list with the position to
 * select, so the caller must take both together. IndicationLeaveWarning only judges the values it
 * is given.
 */
#include "indicationchoice.h"

#include "kxfn.h"

#include <algorithm>

bool IsOtherIndication(const QString& item) {
    return item.compare(IndicationChoice::Other, Qt::CaseInsensitive) == 0;
}

std::optional<TLexiconChoice> ApplyLexiconResult(const QStringList& items, const QString& result) {
    const QString code = PieceAt(result, u'^', 1).trimmed();
    const QString text = PieceAt(result, u'^', 2).trimmed();
    if (code.isEmpty() || text.isEmpty()) return std::nullopt;
    // The result has the code first, the items have it last: "B1^Beta" becomes "Beta^B1".
    const QString item = text + u'^' + code;
    TLexiconChoice choice{items, int(items.indexOf(item)), code};
    // The match is exact, case included; a known item is selected and the list keeps its order.
    if (choice.Index >= 0) return choice;
    // "Other" leaves the list, the new item joins the rest in order, and "Other" ends it again.
    QStringList rest = items;
    QString other = IndicationChoice::Other;
    // Taken out so that the sort cannot move it, and put back with its own spelling; a list that
    // does not end with it gains the default one.
    if (!rest.isEmpty() && IsOtherIndication(rest.last())) other = rest.takeLast();
    rest << item;
    std::stable_sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Looked up after the sort, which decides the position; appending "Other" at the end does not
    // shift it.
    choice.Index = int(rest.indexOf(item));
    choice.Items = rest << other;
    return choice;
}

std::optional<TChoiceWarning> IndicationLeaveWarning(bool newPatient, const QString& text,
                                                     const QString& code, bool encounterDataEnabled,
                                                     const QString& codingSystem) {
    // Comes before the encounter data test, so a new patient's empty indication warns even with
    // that data off.
    if (newPatient && text.isEmpty())
        return TChoiceWarning{QStringLiteral("Indication is required for New Patients.\r\n"
                                             "Please choose a valid ") +
                                  codingSystem + QStringLiteral(" indication..."),
                              IndicationChoice::RequiredCaption};
    if (!encounterDataEnabled) return std::nullopt;
    // A shown text is not enough here: without a code it still warns, for new and existing
    // patients alike.
    if (text.isEmpty() || IsOtherIndication(text) || code.isEmpty())
        return TChoiceWarning{QStringLiteral("No specific indication entered.\r\n"
                                             "Please choose a valid ") +
                                  codingSystem + QStringLiteral(" indication..."),
                              IndicationChoice::RequiredCaption};
    return std::nullopt;
}
