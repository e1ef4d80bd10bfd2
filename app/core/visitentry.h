#pragma once
// TVisitEntry: the visit's new flowsheet entry as far as it is put together before filing: the
// INR shown on the last-INR panel and its date, the comparison basis for an outside lab, what
// "C&lear INR" removed, the visit code, and the flags the outside-lab page and the new-entry panel
// set. Its operations decide; they return what the window must show, ask or enable, and the window
// renders that and forwards the answers. No widgets, no server; user-interface thread only.

#include "inrpanelcolour.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The Enter Information page to bring forward after an operation.
enum class TEntryPage { Unchanged, OutsideLab, NewEntry, Complete };

// What the outside-lab page holds when its "&OK" is pressed.
struct TOutsideLabInput {
    QString NewInr;
    QString NewHct;
    QDate DateDrawn;
    QString Location;
};

// A warning that stops an operation: warning icon, OK button.
struct TEntryWarning {
    QString Text;
    QString Caption;
    bool IsSet() const { return !Text.isEmpty(); }
};

// What accepting an outside lab decided before the HCT question.
struct TOutsideLabAcceptance {
    TEntryWarning Stop;              // set: nothing else happened
    bool HistoricalQuestion = false; // "Add as historical entry?" shows, the fee basis hides
    bool InrShown = false;           // the panel now shows the new INR and the date drawn
    bool ClearInrOrder = false;      // "Order Local &INR draw" is cleared
    bool AskNewerHct = false;        // the "Newer HCT Available" question comes next
};

// The new-entry panel's summary labels.
struct TEntrySummary {
    QString Inr, InrDate, NoteDate, Twd;
};

class TVisitEntry {
public:
    // Short date text of 8 characters, as the panel and the note date show a date.
    static QString DateText(const QDate& day);

    // The state after the record is loaded: the record's last INR, the server's today, the
    // visit code of a continued entry ("" or out of range: 0) and whether the record's entry
    // status is "TEMPSAVE".
    void Start(const QString& lastInrValue, const QString& lastInrDate, const QString& noteDate,
               const QString& continuedVisitCode, bool continuingTempSave);

    // Outside lab "&OK", steps up to the HCT question. `lastHctDate` is the record's last HCT
    // date text; `today` the day the user works on.
    TOutsideLabAcceptance AcceptOutsideLab(const TOutsideLabInput& lab, const QString& lastHctDate,
                                           const QDate& today);
    // After the HCT question (or without one): the page to show; Unchanged while the historical
    // question shows (the focus goes to its "&Yes").
    TEntryPage PageAfterAcceptance(bool historicalQuestion) const;
    // The panel's colour for the shown INR and `goal`.
    TInrPanelColour PanelColour(const QString& goal) const;

    // "Past INR" answered OK: a historical entry with the outside lab shown on the panel.
    void AcceptHistorical(const TOutsideLabInput& lab);
    // "Past INR" answered Cancel, or the historical question answered "&No".
    void DeclineHistorical();

    // Outside lab "&Cancel": whether "Update Cancelled" must be asked first.
    bool CancelNeedsQuestion() const { return OutsideLabEntered; }

    // "&Update": the panel's labels; `twd` is the weekly milligram total as shown.
    TEntrySummary Summary(const QString& twd) const;
    // New-entry "&OK": `comments` become "NONE" when empty; the page to show.
    TEntryPage AcceptEntry(QStringList& comments, const QString& outsideLocation);
    // New-entry "&Cancel".
    void CancelEntry() { EntryAccepted = false; }
    // "C&lear INR" / "&Undo".
    void ToggleClearInr();
    // "&Missed Appt": visit code 3 and the INR cleared.
    void MissedAppointment();
    QString ClearButtonCaption() const;

    static inline const QString NoComments = QStringLiteral("NONE");

    QString ShownInr, ShownInrDate;
    QString NoteDate;
    QString LastInrValue;
    QDate LastInrDate;
    QString SavedInrValue, SavedInrDate;
    bool OutsideLabEntered = false;
    bool HistoricalEntry = false;
    bool EntryAccepted = false;
    int VisitCode = 0; // 3 missed appointment; 0, 1, 2 are set at filing
    bool InrCleared = false;
    // A temporarily saved entry is being continued: an accepted outside lab always replaces the
    // shown INR.
    bool ContinuingTempSave = false;
    // A historical entry must be completed: "Temp Save" and the encounter data are off.
    bool TempSaveEnabled = true;
    bool EncounterDataEnabled = true;
};

namespace VisitEntryText {
inline const QString LocationRequired = QStringLiteral("A lab draw location MUST be entered.");
inline const QString LocationRequiredCaption = QStringLiteral("Location Required");
inline const QString LabValueNeeded =
    QStringLiteral("Please enter an outside lab value or cancel.");
inline const QString LabValueNeededCaption = QStringLiteral("Lab Value Needed");
inline const QString FutureDate = QStringLiteral("Future dates are not acceptable");
inline const QString FutureDateCaption = QStringLiteral("Future Date Entered");
inline const QString HistoricalQuestion = QStringLiteral("Add as historical entry?");
inline const QString NewerHct = QStringLiteral(
    "More recent HCT already recorded for this patient.\r\ndo you want to replace it?");
inline const QString NewerHctCaption = QStringLiteral("Newer HCT Available");
inline const QString PastInr = QStringLiteral(
    "Flow sheet data will be for a past INR. All information will refer to that past "
    "INR.\r\n\r\nBe sure to COMPLETE (not temp save) the entry before exiting.\r\nNo EVX data "
    "will be sent.");
inline const QString PastInrCaption = QStringLiteral("Past INR");
inline const QString CancelOutside = QStringLiteral("Cancel outside INR data?");
inline const QString CancelOutsideCaption = QStringLiteral("Update Cancelled");
inline const QString MissedFlag = QStringLiteral("Missed appointment flag set.");
inline const QString MissedFlagCaption = QStringLiteral("Flag Set");
inline const QString LastInrCaption = QStringLiteral("Last INR:");
inline const QString OldInrCaption = QStringLiteral("Old INR:");
inline const QString ClearInr = QStringLiteral("C&lear INR");
inline const QString UndoClear = QStringLiteral("&Undo");
} // namespace VisitEntryText
