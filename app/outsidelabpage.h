#pragma once
// TfraOutsideLab: "Enter Outside Lab Data" (`tsOLD`) of the Enter Information page: the outside
// INR `edtNewInr`, the HCT (or Hgb) `edtNewHCT`, the date drawn `dtpINR`, the lab's location,
// phone and fax, and the record's fee basis (`rbFeeNo`, `rbFeePrim`, `rbFeeSec`) with
// "Expiration Date:" `dtpExp` shown for 1 and 2. After start-up it shows what the last flowsheet
// entry hands over (the lab, the note date as the date drawn) and the record's fee basis.
// User-interface thread only; the session outlives the page.

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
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

private:
    QWidget* BuildFeeBasisGroup();
    void ShowFeeBasis(int feeBasis, const QDate& expiration);
    void updateWidgets();

    TPatientSession& FSession;
};
