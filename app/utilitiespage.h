#pragma once
// TfraUtilities: the "Utilities" page. Resting the mouse on one of the three query labels
// shows its explanatory panel (TUtilityPanels decides which); the record unlock utility
// ("Unlock Record:", "U&nlock") opens the lookup panel with the clinic's patients from
// "KXPL1 GETPT", and its "&Unlock" sends "KXPL1 UNLOCK" for the chosen patient.
// The clinic queries ("&%", "&Find", "&Lost", UtilityReports) and the clinic's time in
// therapeutic range ("&TTR", TClinicTtr) show their answers in the scroll box below them; the
// time in range prints ("&Print") through the report layer as report "ClinicTTR".
//
// Broker errors propagate to the application's error display. User-interface thread only; the
// session outlives the page.

#include "recordunlock.h"
#include "reportproject.h"
#include "reportsystem.h"
#include "utilitypanels.h"
#include "utilityttr.h"

#include <QWidget>
#include <array>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QBarSet;
class QValueAxis;
class TKXComboBox;
class TPatientSession;

class TfraUtilities : public QWidget {
    Q_OBJECT
public:
    TfraUtilities(TPatientSession& session, QWidget* parent = nullptr);

    void LoadFromSession();

    // Handlers.
    void LabelMouseEnter(TUtilityPanels::TLabel label);
    void LabelMouseLeave(TUtilityPanels::TLabel label);
    void btnUnlockClick();
    void cbxLockedEnter();
    void btnUnlockOKClick();
    void btnUnlockCancelClick();
    void btnXPCClick();
    void btnTWeekClick();
    void btnLostClick();
    void btnTTRClick();
    void btnTTRPrintClick();
    void memXPCEnter();
    void memTWeekEnter();

    // Where the printout goes (tests replace its dialogs).
    TReportSystem& ReportSystem() { return FReportSystem; }

private:
    void BuildWidgets();
    QWidget* BuildAnswers();
    QString ClinicName() const;
    // Which answer panels the scroll box shows.
    void ShowAnswers(bool percent, bool load, bool ttr);
    void updateWidgets();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TPatientSession& FSession;
    TUtilityPanels FPanels;
    TRecordUnlock FUnlock;
    TReportSystem FReportSystem;
    TReportProject FReportProject{FReportSystem};
    // The time in range shown, and the days it was asked for: what "&Print" prints.
    std::optional<TClinicTtr> FShownTtr;
    QString FShownTtrDays;
    bool FLookupShown = false;

    std::array<QLabel*, 3> FQueryLabels{};
    std::array<QFrame*, 3> FHintPanels{};
    QLineEdit* edtXDays;
    QPushButton* btnXPC;
    QPushButton* btnTWeek;
    QLineEdit* edtLTF;
    QPushButton* btnLost;
    QLineEdit* edtTTRDays;
    QPushButton* btnTTR;
    QScrollArea* sbxXPC;
    QFrame* pnlPC;
    QLabel* lblXPC;
    QPlainTextEdit* memXPC;
    QFrame* pnlTWeek;
    QLabel* lblBOX;
    QPlainTextEdit* memTWeek;
    QFrame* pnlTTR;
    QLabel* lblTTR;
    QPushButton* btnTTRPrint;
    QBarSet* FBands;
    QValueAxis* FBandAxis;
    QPlainTextEdit* memTTR;
    QLabel* lblUnlock;
    QPushButton* btnUnlock;
    QFrame* pnlUnlock;
    QLabel* lblUnlockCaption;
    QLabel* lblUnlockHeading;
    TKXComboBox* cbxLocked;
    QPushButton* btnUnlockOK;
    QPushButton* btnUnlockCancel;
};
