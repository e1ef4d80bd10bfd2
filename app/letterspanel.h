#pragma once
// TfraLetters: the two letter groups of the "Exit" page, "Completed Visit Letter" (gbxCA) and
// "Missed Appointment Letter" (gbxMA), shown one at a time over the page's lower area. The
// completed-visit rules are TCompletedVisitLetter's and the parameters letterparams.h's; this
// frame renders them, opens the templates at the clinic's ReportFolder and runs them through
// its report project. It writes the session's LetterInstructions and, for the missed-appointment
// letter, the visit code 3. A template or colour-table error is shown in an error box and leaves
// the group open. The window places the frame, forwards the two letter buttons to btnCVClick
// and btnMAClick, and answers LetterOpened / LetterClosed with ToggleExitVisible.
// User-interface thread only; the session and the inputs outlive the frame.

#include "completedvisitletter.h"
#include "reportproject.h"
#include "reportsystem.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TLetterInputs;
class TPatientSession;
struct TLetterCommon;
struct TLetterParams;
struct TNoteInput;

enum class TLetterKind { CompletedVisit, MissedAppointment };

class TfraLetters : public QWidget {
    Q_OBJECT
public:
    TfraLetters(TPatientSession& session, TLetterInputs& inputs, QWidget* parent = nullptr);

    // Handlers.
    void btnCVClick();
    void btnMAClick();
    void rbMCClick();
    void rbNoMCClick();
    void ckbHoldClick();
    void ckbTakeClick();
    void ckbWSClick();
    void btnCVLClick();
    void btnCAClick();
    void memMAKeyPress();
    void memMAExit();
    void btnMAPreviewClick();
    void btnMACloseClick();

    // Either letter's "Include ... in Note?" box is checked.
    bool IncludeInNote() const;
    // The note's letter part: the boxes and the session's LetterInstructions.
    void FillNoteInput(TNoteInput& input) const;
    bool LetterOpen() const;
    // The folder an installed program keeps its shared files in; a relative ReportFolder is
    // taken from there. Default: "../share/pellinor" beside the program.
    void SetDataFolder(const QString& folder) { FDataFolder = folder; }
    TReportSystem& ReportSystem() { return FSystem; }
    const TReportProject& Project() const { return FProject; }
    const TCompletedVisitLetter& CompletedLetter() const { return FLetter; }

    QGroupBox* gbxCA = nullptr;
    QRadioButton* rbMC = nullptr;
    QRadioButton* rbNoMC = nullptr;
    QWidget* pnlMChange = nullptr;
    QCheckBox* ckbHold = nullptr;
    QLineEdit* edtHDays = nullptr;
    QCheckBox* ckbTake = nullptr;
    QLineEdit* edtTTabs = nullptr;
    QCheckBox* ckbWS = nullptr;
    QLabel* lblCL = nullptr;
    QPlainTextEdit* memCL = nullptr;
    QPushButton* btnCVL = nullptr;
    QCheckBox* ckbCAInclInst = nullptr;
    QPushButton* btnCA = nullptr;

    QGroupBox* gbxMA = nullptr;
    QDateEdit* dtpMA = nullptr;
    QLabel* lblNAppt = nullptr;
    QPlainTextEdit* memMA = nullptr;
    QCheckBox* ckbMAInclInst = nullptr;
    QPushButton* btnMAPreview = nullptr;
    QPushButton* btnMAClose = nullptr;

signals:
    // A letter group opened over the page: the letters and notes panel hides.
    void LetterOpened();
    // The group closed (printed or "X"): the panel shows again and the focus goes back to the
    // letter's button ("Completed &Visit" or "Missed &Appointment ").
    void LetterClosed(TLetterKind kind);
    // The missed-appointment letter went out: the visit is filed as a missed appointment.
    void MissedAppointmentPrinted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildCompletedGroup();
    QWidget* BuildMissedGroup();
    void UpdateWidgets();
    void SetMemo(const std::optional<QString>& text);
    void Option(TLetterOption option, bool checked);
    bool CheckReturnDate();
    void Open(QGroupBox* group);
    void Close(TLetterKind kind);
    TLetterCommon Common() const;
    // The calendar page's lines (empty: no page); nullopt after an error was shown.
    std::optional<QString> CompletedCalendar() const;
    QString TemplatePath(const QString& name) const;

    TPatientSession& FSession;
    TLetterInputs& FInputs;
    TCompletedVisitLetter FLetter;
    TReportSystem FSystem;
    TReportProject FProject;
    QString FDataFolder;
};
