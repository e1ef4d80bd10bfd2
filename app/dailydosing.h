#pragma once
// TfraDailyDosing: the weekly dosing schedule of "New Flow Sheet Entry": the group
// `gbxDailyDosing` with the tablets `edtCTSun`…`edtCTSat` and milligrams `edtCMSun`…`edtCMSat`
// of each weekday, the week's totals `edtTotT` and `edtTotM`, "Change &daily dosing" / "&OK"
// `btnDD` and "&Cancel" `btnCanDose`, the change against the last filed weekly dose, then the
// pill strength `cboPS` and "Record total weekly dose" `ckbTWD`.
//
// Viewing, the day fields are shown, not edited, and the strength may change (the tablets
// follow); editing, the day fields take tablets or milligrams and the other side follows on
// every key release. The rules live in TDosingSchedule; the frame renders it, filters the keys
// and shows its warnings through TopMessageBox. User-interface thread only; the session outlives
// the frame.

#include "dosingschedule.h"

#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKXComboBox;
class TPatientSession;

class TfraDailyDosing : public QWidget {
    Q_OBJECT
public:
    TfraDailyDosing(TPatientSession& session, QWidget* parent = nullptr);

    // The schedule the last flowsheet entry hands over (once, after start-up); from then on the
    // warnings may fire.
    void LoadFromSession();
    // A new patient's schedule follows the new clinic's default strength.
    void ClinicChanged();
    bool Editing() const { return FEditing; }
    const TDosingSchedule& Schedule() const { return *FSchedule; }

    // The seven fields of one side filled as if typed: the schedule opens for editing, and each
    // field takes its text through the change rule, the other side follows and the field is
    // left, so every warning applies as it would to typing.
    void TypeDays(TDayKind kind, const std::array<QString, 7>& texts);

    // Handlers.
    void btnDDClick();
    void btnCanDoseClick();
    void cboPSExit();

    QGroupBox* gbxDailyDosing;
    std::array<QLineEdit*, 7> edtCT{};
    std::array<QLineEdit*, 7> edtCM{};
    QLineEdit* edtTotT;
    QLineEdit* edtTotM;
    QPushButton* btnDD;
    QPushButton* btnCanDose;
    QLabel* lblWeekChange;
    QLabel* lblAMmeds;
    QLabel* lblPS;
    TKXComboBox* cboPS;
    QCheckBox* ckbTWD;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void DayChanged(TDayKind kind, int day, const QString& text);
    void KeyReleased(TDayKind kind);
    void ShowWarning(const TDosingWarning& warning);
    void ShowSchedule();
    void ShowTotals();
    void ShowStrength();
    void SetEditing(bool editing);
    void updateWidgets();
    QLineEdit* Field(TDayKind kind, int day) const;

    TPatientSession& FSession;
    std::optional<TDosingSchedule> FSchedule;
    bool FEditing = false;
    bool FWriting = false; // the frame itself writes the fields
    bool FStrengthMarked = false;
};
