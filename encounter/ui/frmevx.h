#pragma once
// TfrmEVX, "Service Connection": the patient's service-connection text beside the visit-related
// questions, with OK and Cancel. `initialize` loads both from the server for one completion;
// OK refuses, with a warning and the result Retry, while an asked question has no answer, and
// the answers are in the record either way. Cancel and Escape close with Cancel.
//
// The run shares one answers record (EVXData), the conditions last loaded (VisitSCCond) and one
// dialog (frmEVX); answers given at one completion are the presets of the next. The completion
// calls AskVisitRelated, then files the encounter from EVXData unless the answer was Cancelled.
//
// Server errors of `initialize` reach the caller. User-interface thread only.

#include "evxdata.h"
#include "scconditions.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TfraVisitRelated;

// The dialog's results.
namespace EVXResult {
inline constexpr int Cancel = QDialog::Rejected;
inline constexpr int Ok = QDialog::Accepted;
// A required answer is missing: show the dialog again.
inline constexpr int Retry = 4;
} // namespace EVXResult

class TfrmEVX : public QDialog {
    Q_OBJECT
public:
    // `answers` and `conditions` outlive the dialog; the run's dialog uses EVXData() and
    // VisitSCCond().
    TfrmEVX(TEVXData& answers, TSCConditions& conditions, QWidget* parent = nullptr);

    // Fills the memo from "KXWEVX SCDIS", loads the conditions from "KXWEVX SCSEL" into the
    // shared conditions and prepares the questions from them and the answers record.
    void initialize(const QString& PtId, const QString& EncDt, const QString& EncLoc);

    const TSCConditions& Conditions() const { return FConditions; }

    // Handlers.
    // Focus to the memo when a screen reader runs, else to the first enabled question box.
    void FormShow();
    void btnOKClick();
    void memSvcConnEnter();

    QPlainTextEdit* memSvcConn = nullptr;
    QWidget* pnlVisit = nullptr;
    TfraVisitRelated* fraVisitRelated = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CentreOnMainWindow();

    TEVXData& FAnswers;
    TSCConditions& FConditions;
};

// The run's answers record: every answer -1 at first, never cleared.
TEVXData& EVXData();
// The conditions loaded by the last initialize of the run's dialog.
TSCConditions& VisitSCCond();
// The run's dialog, created on first use (scaled to the program's font) and deleted when the
// application object goes.
TfrmEVX& frmEVX();

enum class TEncounterAnswer { Ok, Cancelled };

// One completion's questions: `form.initialize` once, then, only when a question is asked, the
// dialog modally again and again (boxes as the user left them) until OK or Cancel. Ok also when
// nothing was asked: the encounter is filed with the answers already in the record.
TEncounterAnswer AskVisitRelated(TfrmEVX& form, const QString& PtId, const QString& EncDt,
                                 const QString& EncLoc);
// The same with the run's dialog.
TEncounterAnswer AskVisitRelated(const QString& PtId, const QString& EncDt, const QString& EncLoc);
// The show loop alone, for the conditions `form` holds: Ok without showing when none is asked.
TEncounterAnswer ShowVisitRelated(TfrmEVX& form);
