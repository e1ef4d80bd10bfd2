#pragma once
// TfraPreferences: the "Pt Preferences" page as it shows the patient's record: special
// instructions, risks, the people who may take a message, message and morning-medication
// permissions, complexity, signed agreement, the dates and duration, bridging, the draw
// restrictions and the discharge box. "&Apply" turns the boxes into the record values and tells
// the window the top panel's texts (Applied). LoadFromSession fills it after start-up.
// Owned by the main window; user-interface thread only.

#include "drawdate.h"
#include "preferenceapply.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TBridgeCommentDlg;
struct TAddTopInput;
class TPatientSession;

class TfraPreferences : public QWidget {
    Q_OBJECT
public:
    TfraPreferences(TPatientSession& session, QWidget* parent);

    // `messagePeopleTicked`: start-up found people to take a message once the chart was locked.
    void LoadFromSession(bool messagePeopleTicked);
    void MarkNewPatient();
    TPreferenceInput Input() const;
    // The dialog the two bridging boxes open (the main window creates it after start-up).
    // The dialog is loaded with the record's comments when it is set.
    void SetBridgeCommentDialog(TBridgeCommentDlg* dialog);
    // The bridging flag and comments the record write-back sends: the comments are the dialog's.
    void FillBridging(TAddTopInput& input) const;
    // The page's part of the record write-back: the dates and duration as typed, the memos with
    // whether each was changed, the bridging.
    void FillHeader(TAddTopInput& input) const;
    // The five restriction boxes, Monday to Friday.
    TNoDrawBoxes NoDrawBoxes() const;
    // Ticking "Eligible for LMWH Bridging" asks for the comments (Cancel leaves none); unticking
    // drops them. "View/Edit Bridging Comments" edits the kept comments and unticks itself.
    void ckbBridgingClick();
    void ckbBridgeCommentsClick();

    QGroupBox* gbxSpIn = nullptr;
    QPlainTextEdit* memSpInE = nullptr;
    QGroupBox* gbxRisk = nullptr;
    QPlainTextEdit* memRisk = nullptr;
    QCheckBox* ckbIncludeRisksInNote = nullptr;
    QGroupBox* gbxMessages = nullptr;
    QCheckBox* ckbMsg = nullptr;
    QCheckBox* ckbPmsg = nullptr;
    QPlainTextEdit* memPeople = nullptr;
    QCheckBox* ckbAMmeds = nullptr;
    QGroupBox* gbxComplexity = nullptr;
    QRadioButton* rbStand = nullptr;
    QRadioButton* rbComp = nullptr;
    QCheckBox* ckbSA = nullptr;
    QGroupBox* gbxDates = nullptr;
    QLabel *lblSDate = nullptr, *lblStop = nullptr, *lblODate = nullptr, *lblDur = nullptr;
    QLineEdit *edtSDate = nullptr, *edtStop = nullptr, *edtODate = nullptr, *edtDur = nullptr;
    QCheckBox* ckbUndetermined = nullptr;
    QCheckBox* ckbBridging = nullptr;
    QCheckBox* ckbBridgeComments = nullptr;
    QCheckBox* ckbRestrict = nullptr;
    QGroupBox* pnlRestrict = nullptr;
    QCheckBox *ckbM = nullptr, *ckbT = nullptr, *ckbW = nullptr, *ckbTh = nullptr, *ckbF = nullptr;
    QPushButton* btnROK = nullptr;
    QPushButton* btnRCan = nullptr;
    QCheckBox* ckbDC = nullptr;
    QPushButton* btnCUpdate = nullptr;
    QPushButton* btnSExit = nullptr;

    void btnCUpdateClick();
    // Leaving the page applies it.
    void tsUpExit() { btnCUpdateClick(); }
    void ckbPmsgClick();
    // "d/c from clinic" ticked or unticked by the user or by a submitted discharge note: the
    // stop date, duration and complexity here, the rest of the window through DischargeChanged.
    void ckbDCClick();
    // Leaving a treatment field that may not stay empty warns and returns the focus to it.
    void TreatmentFieldExit(TTreatmentField field);
    // The draw restrictions: "&OK"/"&Revise" sets them for the completion, "X" takes them away.
    void btnROKClick();
    void btnRCanClick();

signals:
    void Applied(const TPreferenceResult& result);
    void DischargeChanged(bool discharged);
    // "&Save/Exit".
    void SaveExitPressed();
    // The restrictions in force changed: shown or not, with the "Do NOT draw on:" text.
    void NoDrawDaysChanged(bool shown, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildTextColumn();
    QWidget* BuildChoiceColumn();
    QWidget* BuildDatesGroup();
    QWidget* BuildRestrictPanel();
    void updateWidgets();

    TPatientSession& FSession;
    void ShowReviseCaption(bool revise);

    TBridgeCommentDlg* FBridgeDlg = nullptr;
    bool FInstructionsChanged = false, FRisksChanged = false, FPeopleChanged = false;
};
