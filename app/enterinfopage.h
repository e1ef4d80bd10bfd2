#pragma once
// TfraEnterInfo: the "Enter Information" page and its page set `pcInfo`: "Enter Outside Lab
// Data" (`tsOLD`), "New Flow Sheet Entry" (`tsNewFSEntry`), "Complications"
// (`tsComplications`) and the hidden `tsHidden`. After start-up it shows what the last
// flowsheet entry hands over: the outside lab's location, phone and fax (and that page in front
// for an outside lab), the date drawn (the note date), the starting weekly schedule with its
// strength and caption, and, for a continued entry, its visit code. The record's fee basis and
// its expiration fill the outside-lab page.
//
// The page shows what the hand-over fills; it does not accept an outside lab, change the schedule
// or record a complication. User-interface thread only; the session outlives the page.

#include "scheduledisplay.h"

#include <QDate>
#include <QWidget>
#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TKXComboBox;
class TPatientSession;

class TfraEnterInfo : public QWidget {
    Q_OBJECT
public:
    TfraEnterInfo(TPatientSession& session, QWidget* parent = nullptr);

    // Fills the page from the session's hand-over (once, after start-up).
    void LoadFromSession();
    // A new patient's schedule follows the new clinic's default strength.
    void ClinicChanged();
    // 0 not fee basis, 1 primary, 2 secondary; the expiration date shows for 1 and 2.
    int FeeBasis() const;
    QDate FeeExpiration() const;
    // Brings "Enter Outside Lab Data" to the front when the last entry was drawn at an outside
    // lab, else "New Flow Sheet Entry".
    void ShowHandOverPage();
    enum class TPage { OutsideLab, NewEntry, Complications };
    void ShowPage(TPage page);
    // The outside lab's location as the page shows it.
    QString OutsideLabLocation() const;

    QTabWidget* PageSet() const { return pcInfo; }
    // 3 missed appointment; 0, 1, 2 are set at filing. A continued entry keeps its own.
    int VisitCode() const { return FVisitCode; }
    float PillStrength() const { return FSchedule.PillStrength; }
    float PrevPillStrength() const { return FSchedule.PrevPillStrength; }

signals:
    // `pcInfo` changed to another page (the window runs the page's commands).
    void InfoPageChanged(int index);

private:
    void BuildWidgets();
    QWidget* BuildOutsideLabPage();
    QWidget* BuildFeeBasisGroup(QWidget* parent);
    QWidget* BuildNewEntryPage();
    void ShowSchedule();
    void ShowFeeBasis(int feeBasis, const QDate& expiration);
    void updateWidgets();

    TPatientSession& FSession;
    TScheduleFields FSchedule;
    int FVisitCode = 0;
    bool FStrengthMarked = false;

    QTabWidget* pcInfo;
    QWidget* tsOLD;
    QWidget* tsNewFSEntry;
    QWidget* tsComplications;
    QWidget* tsHidden;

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

    QGroupBox* gbxDailyDosing;
    std::array<QLineEdit*, 7> edtCT{};
    std::array<QLineEdit*, 7> edtCM{};
    QLineEdit* edtTotT;
    QLineEdit* edtTotM;
    QLabel* lblPS;
    TKXComboBox* cboPS;
    QCheckBox* ckbTWD;
};
