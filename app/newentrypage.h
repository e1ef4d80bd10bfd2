#pragma once
// TfraNewEntry: "New Flow Sheet Entry" (`tsNewFSEntry`) of the Enter Information page: the daily
// dosing group `gbxDailyDosing` (tablets `edtCT…` and milligrams `edtCM…` for Sunday to Saturday,
// the week's totals `edtTotT`, `edtTotM`), the pill strength `cboPS` and "Record total weekly
// dose" `ckbTWD`. After start-up it shows the schedule the last flowsheet entry hands over (or a
// new patient's suggested one) with its strength and caption; the figures are shown, not edited.
// Beside the schedule the new-entry panel `gbxNewEntry` sums the entry up ("INR:", "INR Date:",
// "Note Date:", "TWD:") and holds the patient notice `edtPtNote` and the comments `memNCom`; its
// buttons "&Update", "&OK", "&Cancel", "C&lear INR"/"&Undo" and "&Missed Appt" are reported to
// the Enter Information page, which decides. User-interface thread only; the session outlives
// the page.

#include "scheduledisplay.h"
#include "visitentry.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKXComboBox;
class TPatientSession;

class TfraNewEntry : public QWidget {
    Q_OBJECT
public:
    TfraNewEntry(TPatientSession& session, QWidget* parent = nullptr);

    void LoadFromSession();
    // A new patient's schedule follows the new clinic's default strength.
    void ClinicChanged();
    float PillStrength() const { return FSchedule.PillStrength; }
    float PrevPillStrength() const { return FSchedule.PrevPillStrength; }

    // The new-entry panel.
    void ShowSummary(const TEntrySummary& summary);
    QString WeekMgText() const;
    QStringList Comments() const;
    void SetComments(const QStringList& lines);
    // Cancel empties the comments and the patient notice.
    void ClearNotes();
    void ShowClearCaption(const QString& caption);

    QGroupBox* gbxDailyDosing;
    std::array<QLineEdit*, 7> edtCT{};
    std::array<QLineEdit*, 7> edtCM{};
    QLineEdit* edtTotT;
    QLineEdit* edtTotM;
    QLabel* lblPS;
    TKXComboBox* cboPS;
    QCheckBox* ckbTWD;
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
    void ShowSchedule();
    void updateWidgets();

    TPatientSession& FSession;
    TScheduleFields FSchedule;
    bool FStrengthMarked = false;
};
