#pragma once
// TfraTopPanel (`pnlTop`): the fixed panel above the pages: the patient's name and SSN, the
// complexity, agreement and message labels, the indication, goal and clinic choices, the
// official contact information and the last INR. LoadFromSession fills it from the session after
// start-up; the Pt Preferences page's "&Apply" and the new-patient form change it later.
// Leaving the clinic choice with no clinic selected warns and keeps the focus there; choosing
// another clinic is reported to the window, which loads it.
// Owned by the main window; user-interface thread only.

#include "inrpanelcolour.h"

#include <QFrame>

class QComboBox;
class QGroupBox;
class QLabel;
class QScrollArea;
class TKXComboBox;
class TPatientSession;
struct TPreferenceResult;
struct TStartupView;

class TfraTopPanel : public QFrame {
    Q_OBJECT
public:
    TfraTopPanel(TPatientSession& session, QWidget* parent);

    void LoadFromSession(const TStartupView& view);
    // The clinic's configuration: its name selected, the indications and their captions.
    void ShowClinicConfiguration();
    // The labels "&Apply" of the Pt Preferences page sets.
    void ShowPreferences(const TPreferenceResult& result);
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
    QLabel* lblSiteName = nullptr;
    TKXComboBox* cbxSite = nullptr;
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

signals:
    // `item` is the clinic's line: name ^ key.
    void ClinicChosen(const QString& item);
    // The user changed the goal range (the chart's title and figures follow it).
    void GoalChanged(const QString& goal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildPatientColumn();
    QWidget* BuildChoiceColumn();
    QWidget* BuildContactGroup();
    QWidget* BuildInrPanel();
    void updateWidgets();

    TPatientSession& FSession;
    bool FLoading = true;
};
