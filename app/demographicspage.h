#pragma once
// TfraDemographics: the "Demographics" page: the reminder button and its panel, the last
// haemoglobin/haematocrit, the INR chart with its figures (a frame of its own placed here by the
// window) and, for a new patient, the instructions panel that takes the place of those while it
// is open (ToggleDemVisible). LoadFromSession fills it after start-up. The reminder's rules are
// reminder.h's.
// Owned by the main window; user-interface thread only.

#include <QWidget>

class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TPatientSession;

class TfraDemographics : public QWidget {
    Q_OBJECT
public:
    TfraDemographics(TPatientSession& session, QWidget* parent);

    void LoadFromSession();
    // Places the chart frame (with its figures) on the page.
    void SetChart(QWidget* chart);
    // Shows the new-patient instructions and hides what they stand in front of.
    void ShowNewPatientInstructions();
    // Flips the reminder button, the chart and its figures and the last HCT group.
    void ToggleDemVisible();
    // An outside lab's HCT that replaces the recorded one.
    void ShowLastHct(const QString& value, const QString& date);

    QPushButton* btnRemind = nullptr;
    QWidget* pnlRemind = nullptr;
    QDateEdit* dtpRemind = nullptr;
    QPlainTextEdit* memRemind = nullptr;
    QLabel* lblRemindHeading = nullptr;
    QPushButton* btnRemClear = nullptr;
    QPushButton* btnRemOK = nullptr;
    QPushButton* btnRemCan = nullptr;
    QGroupBox* gbxHCT = nullptr;
    QLabel* lblHCT = nullptr;
    QLabel* lblHCTdate = nullptr;
    QWidget* chrtArea = nullptr; // the chart frame, once placed
    QWidget* pnlNewPt = nullptr;
    QLabel* lblNewPt = nullptr;
    QPlainTextEdit* memNewPt = nullptr;
    QToolButton* btnCloseInstr = nullptr;

    void btnRemindClick();
    // The reminder's "&OK": checked, set, and the offer to leave at once (which files it).
    void btnRemOKClick();
    void btnRemCanClick();
    void btnRemClearClick();
    void btnCloseInstrClick();

signals:
    // A mouse press on the page: the window leaves its stay-on-top style.
    void PagePressed();
    // The reminder was filed and the user leaves: the window closes.
    void ExitRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* BuildLeftColumn();
    QWidget* BuildReminderPanel();
    QWidget* BuildInstructionsPanel();
    void FitInstructions();

    TPatientSession& FSession;
    QHBoxLayout* FRow = nullptr;
};
