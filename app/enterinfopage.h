#pragma once
// TfraEnterInfo: the "Enter Information" page and its page set `pcInfo`: "Enter Outside Lab
// Data" (`tsOLD`, TfraOutsideLab), "New Flow Sheet Entry" (`tsNewFSEntry`, TfraNewEntry),
// "Complications" (`tsComplications`, TfraComplications) and the hidden `tsHidden` with its closing
// text. After start-up its pages show what the last flowsheet entry hands over, the outside-lab
// page in front for an outside lab, and a continued entry keeps its visit code.
//
// The page runs the outside lab's and the new-entry panel's buttons: the session's TVisitEntry
// decides, this page shows its boxes and pages, and what belongs to other parts of the window
// (the last-INR panel, the lab order, the encounter group, the last HCT) is reported by signals.
// User-interface thread only; the session outlives the page.

#include "inrpanelcolour.h"
#include "letterinputs.h"
#include "visitentry.h"

#include <QDate>
#include <QWidget>

class QTabWidget;
class TPatientSession;
struct TNoteInput;
struct TVisitCompletionInput;
class TfraComplications;
class TfraNewEntry;
class TfraOutsideLab;

class TfraEnterInfo : public QWidget {
    Q_OBJECT
public:
    TfraEnterInfo(TPatientSession& session, QWidget* parent = nullptr);

    // Fills the pages from the session's hand-over (once, after start-up); an entry saved
    // temporarily is continued on the new-entry panel.
    void LoadFromSession();
    bool ContinuingEntry() const;
    // The new entry as the pages hold it for the completion, and what the completion changed
    // (the INR date, "---" for the weekly dose).
    void FillCompletionInput(TVisitCompletionInput& input) const;
    void ShowCompletionInput(const TVisitCompletionInput& input);
    // The visit's INR, the schedule and the complication as the note quotes them.
    void FillNoteInput(TNoteInput& input) const;
    // The day fields and the strength as shown, for the letters.
    TLetterSchedule ShownSchedule() const;
    // The visit is filed and the window stays open (for a consult): nothing files again.
    void VisitFiled();
    // A new patient's schedule follows the new clinic's default strength.
    void ClinicChanged();
    // "Takes AM meds" in the dosing group.
    void ShowMorningMeds(bool shown);
    // The outside-lab page's fee basis: 0 not fee basis, 1 primary, 2 secondary.
    int FeeBasis() const;
    QDate FeeExpiration() const;
    // Brings "Enter Outside Lab Data" to the front when the last entry was drawn at an outside
    // lab, else "New Flow Sheet Entry".
    void ShowHandOverPage();
    enum class TPage { OutsideLab, NewEntry, Complications, Complete };
    void ShowPage(TPage page);
    // The outside lab's location as the page shows it.
    QString OutsideLabLocation() const;

    QTabWidget* PageSet() const { return pcInfo; }
    // 3 missed appointment; 0, 1, 2 are set at filing. A continued entry keeps its own.
    int VisitCode() const;
    float PillStrength() const;
    float PrevPillStrength() const;
    // The weekly schedule is being changed ("&OK" or "&Cancel" still to come).
    bool DailyDosingOpen() const;

    TfraOutsideLab* fraOutsideLab;
    TfraNewEntry* fraNewEntry;
    TfraComplications* fraComplications;

    // The new-entry panel's "&Update": the summary shows the entry as it stands.
    void Update();
    // The outside lab's buttons.
    void btnINRCloseClick();
    void btnCancelClick();
    void btnYHxClick();
    void btnNHxClick();
    // The new-entry panel's buttons.
    void btnCloseClick();
    void btnCanEntClick();
    void btnNoINRClick();
    void btnMissedApptClick();

signals:
    // `pcInfo` changed to another page (the window runs the page's commands).
    void InfoPageChanged(int index);
    // The INR of the visit and its date changed (the last-INR panel shows them).
    void ShownInrChanged(const QString& value, const QString& date);
    void InrCaptionChanged(const QString& caption);
    void PanelColourChanged(TInrPanelColour colour);
    // An outside lab became the visit's INR: no local INR draw.
    void InrOrderCleared();
    void HistoricalEntryChanged(bool historical);
    // The outside lab's HCT replaces the recorded one.
    void LastHctReplaced(const QString& value, const QString& date);
    // "File complication and &EXIT" filed the complication alone: the program ends.
    void ComplicationFiled();

private:
    void ShowEntryPage(TEntryPage page);
    void ShowContinuedEntry();
    void ShowShownInr();
    void CancelOutsideLab();
    void ColorInrPanel();

    TPatientSession& FSession;

    QTabWidget* pcInfo;
    QWidget* tsOLD;
    QWidget* tsNewFSEntry;
    QWidget* tsComplications;
    QWidget* tsHidden;
};
