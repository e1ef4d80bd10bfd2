#pragma once
// The indication choice's rules: what a diagnosis picked through "Other" does to the items, and
// the checks on leaving the choice. Items are "text^code" and end with "Other". Plain functions;
// the top panel shows what they give.

#include "goalchoice.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace IndicationChoice {
inline const QString Other = QStringLiteral("Other");
inline const QString RequiredCaption = QStringLiteral("Indication Required");
} // namespace IndicationChoice

// "Other" (the last item, whatever its case in the design-time list) opens the lookup.
bool IsOtherIndication(const QString& item);

struct TLexiconChoice {
    QStringList Items; // the items to hold
    int Index = -1;    // the item to select
    QString Code;      // the code to show
};

// The lookup's result (code ^ description ^ ...) applied to `items`: the item description ^ code
// is selected; a new one is put among the others in order (case ignored), "Other" staying last.
// An empty result, or one without a code or description, chooses nothing: nullopt, and the
// selection stays on "Other" with no code shown.
std::optional<TLexiconChoice> ApplyLexiconResult(const QStringList& items, const QString& result);

// Leaving the choice with `text` shown and `code` as its code: the warning to show, after which
// the focus returns; none to let it go. `codingSystem` is "ICD-9-CM" or "ICD-10-CM"; with the
// encounter data off only a new patient's missing indication is checked.
std::optional<TChoiceWarning> IndicationLeaveWarning(bool newPatient, const QString& text,
                                                     const QString& code, bool encounterDataEnabled,
                                                     const QString& codingSystem);
