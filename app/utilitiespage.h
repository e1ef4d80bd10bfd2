#pragma once
// TfraUtilities: the "Utilities" page. Resting the mouse on one of the three query labels
// shows its explanatory panel (TUtilityPanels decides which); the record unlock utility
// ("Unlock Record:", "U&nlock") opens the lookup panel with the clinic's patients from
// "KXPL1 GETPT", and its "&Unlock" sends "KXPL1 UNLOCK" for the chosen patient.
// The labels explain the clinic queries; the page itself runs none of them.
//
// Broker errors propagate to the application's error display. User-interface thread only; the
// session outlives the page.

#include "recordunlock.h"
#include "utilitypanels.h"

#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QPushButton;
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

private:
    void BuildWidgets();
    void updateWidgets();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TPatientSession& FSession;
    TUtilityPanels FPanels;
    TRecordUnlock FUnlock;
    bool FLookupShown = false;

    std::array<QLabel*, 3> FQueryLabels{};
    std::array<QFrame*, 3> FHintPanels{};
    QLabel* lblUnlock;
    QPushButton* btnUnlock;
    QFrame* pnlUnlock;
    QLabel* lblUnlockCaption;
    QLabel* lblUnlockHeading;
    TKXComboBox* cbxLocked;
    QPushButton* btnUnlockOK;
    QPushButton* btnUnlockCancel;
};
