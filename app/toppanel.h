#pragma once
// TfraTopPanel (`pnlTop`): the fixed panel above the pages: the patient's name and SSN, the
// complexity, agreement and message labels, the indication, goal and clinic choices, the
// official contact information and the last INR. LoadFromSession fills it from the session after
// start-up; the Pt Preferences page's "&Apply" and the new-patient form change it later.
// Leaving the clinic choice with no clinic selected warns and keeps the focus there; choosing
// another clinic is reported to the window, which loads it. The goal's "Other" opens "Set Other
// Goal Range" in the place of the contact information; every goal the user sets is reported
// (GoalChanged). The indication shows its code on the Exit page; its "Other" asks the diagnosis
// lookup (ShowLexiconDialog). Leaving the goal or the indication without a usable choice warns
// and keeps the focus there.
// Owned by the main window; user-interface thread only.

#include "inrpanelcolour.h"

#include <QFrame>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TKXComboBox;
class TfraExit;
struct TChoiceWarning;
class TPatientSession;
struct TPreferenceResult;
struct TStartupView;

class TfraTopPanel : public QFrame {
    Q_OBJECT
public:
    TfraTopPanel(TPatientSession& session, QWidget* parent);
    ~TfraTopPanel() override;

    void LoadFromSession(const TStartupView& view);
    // The clinic's configuration: its name selected, the indications and their captions.
    void ShowClinicConfiguration();
    // The labels "&Apply" of the Pt Preferences page sets.
    void ShowPreferences(const TPreferenceResult& result);
    // "d/c from clinic": the label reads "Inactive Patient"; unticked it is hidden again.
    void ShowDischarged(bool discharged);
    void ColorInrPanel(TInrPanelColour colour);
    // The INR of the visit and its date on the last-INR panel (empty after "C&lear INR").
    void ShowInr(const QString& value, const QString& date);
    // "Last INR:" or, for a historical entry, "Old INR:".
    void ShowInrCaption(const QString& caption);
    // The new-patient form: the three choices are required.
    void MarkNewPatient();

    // Patient.
    QLabel* lblPname = nullptr;
    QLabel* lblSSN = nullptr;
    QLabel* lblComplex = nullptr;
    QLabel* lblSign = nullptr;
    QLabel* lblMSG = nullptr;
    QScrollArea* sbxPMsg = nullptr;
    QLabel* lblPMsg = nullptr;
    QLabel* lblTemp = nullptr;
    // Choices.
    QLabel* lblAutoPrimIndicCap = nullptr;
    QLabel* lblAutoPrimIndic = nullptr;
    QLabel* lblAutoSecIndicCap = nullptr;
    QLabel* lblAutoSecIndic = nullptr;
    QLabel* lblIndication = nullptr;
    TKXComboBox* cbxIndic = nullptr;
    QLabel* lblINRGoal = nullptr;
    QComboBox* cbxINRGoal = nullptr;
    // The clinic's usual goal for the indication, when the goal is another.
    QLabel* lblUsualGoal = nullptr;
    QLabel* lblSiteName = nullptr;
    TKXComboBox* cbxSite = nullptr;
    // Set Other Goal Range, shown in the place of the contact information.
    QGroupBox* gbxINRset = nullptr;
    QLineEdit *edtMin = nullptr, *edtMax = nullptr;
    QPushButton *btnNGOK = nullptr, *btnNGClose = nullptr;
    // Contact.
    QGroupBox* gbxContactInfo = nullptr;
    QLabel *lblSadr1 = nullptr, *lblSadr2 = nullptr, *lblSadr3 = nullptr, *lblCSZ = nullptr;
    QLabel *lblHfone = nullptr, *lblWfone = nullptr;
    // Last INR.
    QFrame* pnlINR = nullptr;
    QLabel* lblLastINR = nullptr;
    QLabel* lblINRval = nullptr;
    QLabel* lblINRdt = nullptr;

    // Picking another clinic, or leaving the choice on one typed, asks the window to change to it.
    void cbxSiteSelect();
    void cbxSiteExit();

    // The Exit page holds the indication's code and the encounter data.
    void SetExitPage(TfraExit* exitPage) { FExitPage = exitPage; }
    // The goal and its other range.
    void cbxINRGoalChange(const QString& goal);
    void cbxINRGoalCloseUp(int index);
    void cbxINRGoalExit();
    void btnNGOKClick();
    void btnNGCloseClick();
    void gbxINRsetExit();
    // The indication.
    void cbxIndicEnter();
    void cbxIndicChange();
    void cbxIndicExit();
    // Set while the indication change runs (it rewrites the items and the text).
    bool IndicChanging = false;

signals:
    // `item` is the clinic's line: name ^ key.
    void ClinicChosen(const QString& item);
    // The user changed the goal range (the chart's title and figures follow it).
    void GoalChanged(const QString& goal);
    // The goal or the indication was clicked.
    void ChoicePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildPatientColumn();
    QWidget* BuildChoiceColumn();
    QWidget* BuildContactGroup();
    QWidget* BuildInrPanel();
    QWidget* BuildOtherGoalGroup();
    void ConnectGoalAndIndication();
    bool FilterChoiceEvent(QObject* watched, QEvent* event);
    void FocusMoved(QWidget* old, QWidget* now);
    void ShowOtherGoal(bool shown);
    void WarnAndReturn(const TChoiceWarning& warning, QWidget* field);
    void ShowIndicationCode(const QString& code);
    void ShowUsualGoal();
    void updateWidgets();

    TPatientSession& FSession;
    TfraExit* FExitPage = nullptr;
    // The code of the indication shown: the record's, then the user's choice.
    QString FIndicationCode;
    bool FLoading = true;
    // A leave check is giving the focus back: the field it comes from is not being left.
    bool FReturningFocus = false;
};
