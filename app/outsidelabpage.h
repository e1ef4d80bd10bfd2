#pragma once
// TfraOutsideLab: "Enter Outside Lab Data" (`tsOLD`) of the Enter Information page: the outside
// INR `edtNewInr`, the HCT (or Hgb) `edtNewHCT`, the date drawn `dtpINR`, the lab's location,
// phone and fax, and the record's fee basis (`rbFeeNo`, `rbFeePrim`, `rbFeeSec`) with
// "Expiration Date:" `dtpExp` shown for 1 and 2. After start-up it shows what the last flowsheet
// entry hands over (the lab, the note date as the date drawn) and the record's fee basis.
// "&OK" `btnINRClose` and "&Cancel" `btnCancel` are reported to the Enter Information page, which
// decides; so are the historical question's `btnYHx` "&Yes" and `btnNHx` "&No". While that
// question shows, the fee basis hides. User-interface thread only; the session outlives the page.

#include "visitentry.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPatientSession;

class TfraOutsideLab : public QWidget {
    Q_OBJECT
public:
    TfraOutsideLab(TPatientSession& session, QWidget* parent = nullptr);

    void LoadFromSession();
    // 0 not fee basis, 1 primary, 2 secondary; the expiration date shows for 1 and 2.
    int FeeBasis() const;
    QDate FeeExpiration() const;
    QString Location() const;
    // The lab as "&OK" reads it.
    TOutsideLabInput Input() const;
    // "Add as historical entry?" with its buttons, in place of the fee basis.
    void ShowHistoricalQuestion(bool shown);
    bool HistoricalQuestionShown() const;
    void FocusHistoricalYes();
    void FocusDateDrawn();
    void ClearNewInr();
    void ClearNewHct();
    // The new INR, the location, phone and fax.
    void ClearLab();

    QLineEdit* edtNewInr;
    QLabel* lblNewHCT;
    QLineEdit* edtNewHCT;
    QDateEdit* dtpINR;
    QLineEdit* edtLoc;
    QLineEdit* edtLPhone;
    QLineEdit* edtLFax;
    QRadioButton *rbFeeNo, *rbFeePrim, *rbFeeSec;
    QLabel* lblExp;
    QDateEdit* dtpExp;
    QGroupBox* gbxFee;
    QWidget* pnlHistorical;
    QLabel* lblHistorical;
    QPushButton* btnYHx;
    QPushButton* btnNHx;
    QPushButton* btnINRClose;
    QPushButton* btnCancel;

signals:
    void OkPressed();
    void CancelPressed();
    void HistoricalYesPressed();
    void HistoricalNoPressed();

private:
    QWidget* BuildFeeBasisGroup();
    QWidget* BuildHistoricalQuestion();
    QWidget* BuildButtons();
    void ShowFeeBasis(int feeBasis, const QDate& expiration);
    void updateWidgets();

    TPatientSession& FSession;
};
