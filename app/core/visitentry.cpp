/*
 * Keeps the INR shown for a visit's new entry and decides what the window does next as the user
 * accepts an outside lab, clears the INR or marks a missed appointment. Start resets the whole
 * state, so it comes before the other operations. AcceptOutsideLab compares the day drawn with the
 * day of the shown or cleared INR; a historical question it raises is answered through
 * AcceptHistorical or DeclineHistorical. Clearing moves the shown value and date into the saved
 * pair, which both undo and that comparison read.
 */
#include "visitentry.h"

#include "datetext.h"

QString TVisitEntry::DateText(const QDate& day) {
    return day.toString(QStringLiteral("MM/dd/yy"));
}

void TVisitEntry::Start(const QString& lastInrValue, const QString& lastInrDate,
                        const QString& noteDate, const QString& continuedVisitCode,
                        bool continuingTempSave) {
    *this = TVisitEntry();
    ShownInr = lastInrValue;
    ShownInrDate = lastInrDate;
    NoteDate = noteDate;
    ContinuingTempSave = continuingTempSave;
    bool ok = false;
    const int code = continuedVisitCode.toInt(&ok);
    VisitCode = ok && code >= 0 && code <= 3 ? code : 0;
}

TOutsideLabAcceptance TVisitEntry::AcceptOutsideLab(const TOutsideLabInput& lab,
                                                    const QString& lastHctDate,
                                                    const QDate& today) {
    using namespace VisitEntryText;
    TOutsideLabAcceptance a;
    if (lab.Location.isEmpty()) {
        a.Stop = {LocationRequired, LocationRequiredCaption};
        return a;
    }
    if (lab.NewInr.isEmpty() && lab.NewHct.isEmpty()) {
        a.Stop = {LabValueNeeded, LabValueNeededCaption};
        return a;
    }
    if (CompareDay(lab.DateDrawn, today) == 2) {
        a.Stop = {FutureDate, FutureDateCaption};
        return a;
    }
    // The comparison basis: the INR on the panel, else what "C&lear INR" removed. A basis
    // without a day never makes the outside lab historical.
    if (!ShownInrDate.isEmpty()) {
        LastInrDate = ReadDateText(ShownInrDate);
        LastInrValue = ShownInr;
    } else if (!SavedInrDate.isEmpty()) {
        LastInrDate = ReadDateText(SavedInrDate);
        LastInrValue = SavedInrValue;
    }
    // CompareDay gives 2 when the first day is the later one. With a last INR of 03/10/24, a draw
    // on 03/08/24 raises the question, while one on 03/10/24 is shown at once.
    if (CompareDay(LastInrDate, lab.DateDrawn) == 2) {
        a.HistoricalQuestion = true;
    } else {
        a.InrShown = true;
        a.ClearInrOrder = true;
    }
    // A question raised above stays raised, so here the panel can show the new INR while the
    // question is still open.
    if (ContinuingTempSave) {
        a.InrShown = true;
        a.ClearInrOrder = true;
    }
    if (a.InrShown) {
        ShownInr = lab.NewInr;
        ShownInrDate = DateText(lab.DateDrawn);
    }
    OutsideLabEntered = true;
    a.AskNewerHct =
        !lab.NewHct.isEmpty() && CompareDay(ReadDateText(lastHctDate), lab.DateDrawn) == 2;
    return a;
}

TEntryPage TVisitEntry::PageAfterAcceptance(bool historicalQuestion) const {
    if (historicalQuestion) return TEntryPage::Unchanged;
    return EntryAccepted ? TEntryPage::Complete : TEntryPage::NewEntry;
}

TInrPanelColour TVisitEntry::PanelColour(const QString& goal) const {
    return InrPanelColour(ShownInr, goal);
}

void TVisitEntry::AcceptHistorical(const TOutsideLabInput& lab) {
    HistoricalEntry = true;
    ShownInr = lab.NewInr;
    ShownInrDate = DateText(lab.DateDrawn);
    TempSaveEnabled = false;
    EncounterDataEnabled = false;
}

// Resets the flags only; the shown INR stays as AcceptOutsideLab left it.
void TVisitEntry::DeclineHistorical() {
    HistoricalEntry = false;
    TempSaveEnabled = true;
    EncounterDataEnabled = true;
}

TEntrySummary TVisitEntry::Summary(const QString& twd) const {
    return {ShownInr, ShownInrDate, NoteDate, twd};
}

TEntryPage TVisitEntry::AcceptEntry(QStringList& comments, const QString& outsideLocation) {
    EntryAccepted = true;
    // Joining makes a list of nothing but empty lines count as empty too.
    if (comments.join(QString()).isEmpty()) comments = QStringList{NoComments};
    if (OutsideLabEntered) return TEntryPage::Complete;
    // A typed location means an outside lab still to be finished.
    return outsideLocation.isEmpty() ? TEntryPage::Complete : TEntryPage::OutsideLab;
}

void TVisitEntry::ToggleClearInr() {
    if (InrCleared) {
        ShownInr = SavedInrValue;
        ShownInrDate = SavedInrDate;
        InrCleared = false;
        return;
    }
    // Empty texts are not saved, so clearing an already empty panel keeps the INR saved earlier
    // for undo.
    if (!ShownInr.isEmpty()) SavedInrValue = ShownInr;
    if (!ShownInrDate.isEmpty()) SavedInrDate = ShownInrDate;
    ShownInr.clear();
    ShownInrDate.clear();
    InrCleared = true;
}

void TVisitEntry::MissedAppointment() {
    VisitCode = 3;
    // Forces the toggle into its clearing branch; otherwise an INR already cleared would be
    // brought back.
    InrCleared = false;
    ToggleClearInr();
}

QString TVisitEntry::ClearButtonCaption() const {
    return InrCleared ? VisitEntryText::UndoClear : VisitEntryText::ClearInr;
}
