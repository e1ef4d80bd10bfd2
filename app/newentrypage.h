#pragma once
// TfraNewEntry: "New Flow Sheet Entry" (`tsNewFSEntry`) of the Enter Information page: the weekly
// dosing schedule (TfraDailyDosing) the last flowsheet entry hands over, or a new patient's
// suggested one, and beside it the new-entry panel `gbxNewEntry`, which sums the entry up
// ("INR:", "INR Date:", "Note Date:", "TWD:") and holds the patient notice `edtPtNote` and the
// comments `memNCom`; its buttons "&Update", "&OK", "&Cancel", "C&lear INR"/"&Undo" and
// "&Missed Appt" are reported to the Enter Information page, which decides. User-interface
// thread only; the session outlives the page.

#include "dailydosing.h"
#include "visitentry.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TPatientSession;
class TfraDoseSuggestion;

class TfraNewEntry : public QWidget {
    Q_OBJECT
public:
    TfraNewEntry(TPatientSession& session, QWidget* parent = nullptr);

    void LoadFromSession();
    // A new patient's schedule follows the new clinic's default strength.
    void ClinicChanged();
    float PillStrength() const { return fraDailyDosing->Schedule().PillStrength(); }
    float PrevPillStrength() const { return fraDailyDosing->Schedule().PrevPillStrength(); }
    bool DailyDosingOpen() const { return fraDailyDosing->Editing(); }

    // The new-entry panel.
    void ShowSummary(const TEntrySummary& summary);
    QString WeekMgText() const;
    QStringList Comments() const;
    void SetComments(const QStringList& lines);
    // Cancel empties the comments and the patient notice.
    void ClearNotes();
    void ShowClearCaption(const QString& caption);

    TfraDailyDosing* fraDailyDosing;
    TfraDoseSuggestion* fraDoseSuggestion; // under the schedule
    QGroupBox* gbxNewEntry;
    QLabel *lblNEInr, *lblNEInrDate, *lblNENoteDate, *lblNETwd;
    QLineEdit* edtPtNote;
    QPlainTextEdit* memNCom;
    QPushButton *btnNEntry, *btnClose, *btnCanEnt, *btnNoINR, *btnMissedAppt;

signals:
    void UpdatePressed();
    void OkPressed();
    void CancelPressed();
    void ClearInrPressed();
    void MissedApptPressed();

private:
    QWidget* BuildNewEntryPanel();

    TPatientSession& FSession;
};
