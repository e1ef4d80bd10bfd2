#pragma once
// TfrmCosign: the co-signer dialog. It names the person who co-signs a progress note or in whose
// name lab orders are placed. The user types a name, the list follows from "KXWTPP GETCOS", and
// Enter or a click takes a line as the choice; "&OK" checks the choice (CheckCosignOk) and
// accepts, Cancel and Escape reject. The dialog only chooses: what the choice does (the note's
// co-signer, the orders, the note deleted on Cancel) is done by ChooseNoteCosigner and
// ChooseOrderProvider once it has closed, so no server call runs a box over the open dialog.
//
// The run has one dialog, frmCosign(), made on first use and scaled to the program's font. The
// calls given to Prepare outlive the dialog's showing. Server errors of the list's call reach
// the application's error display. User-interface thread only.

#include "cosigner.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TKXListBox;
class TPatientSession;

class TfrmCosign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCosign(QWidget* parent = nullptr);

    // The mode's texts; the preset's lines in the list, the default's name in the edit (the list
    // then follows the edit) and its line selected; no choice taken.
    void Prepare(TCosignMode mode, const TCosignerPreset& preset,
                 TFilingCalls& calls = BrokerFilingCalls());
    TCosignMode Mode() const { return FMode; }
    // The choice "&OK" accepted; empty before.
    QString CosignerId() const { return FAccepted; }

    // Handlers.
    void FormShow();
    void edtCoSignChange();
    // Enter in the edit; true when it was Enter.
    bool edtCoSignKeyPress(int key);
    void edtCoSignKeyUp(int key);
    void lbCoSignClick();
    void butCoSignClick();
    void butXCoSignClick();

    QLabel* pnlTop = nullptr;
    QLineEdit* edtCoSign = nullptr;
    TKXListBox* lbCoSign = nullptr;
    QPushButton* butCoSign = nullptr;
    QPushButton* butXCoSign = nullptr;

    void reject() override { butXCoSignClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The line as the choice: its name in the edit, its identifier chosen, "&OK" enabled.
    void TakeLine(int index);
    void Fill(const QStringList& lines);
    // Room for the name and title columns and ten rows in the list's font.
    void SizeList();

    TCosignMode FMode = TCosignMode::Note;
    TFilingCalls* FCalls = &BrokerFilingCalls();
    QString FChosen;   // taken by Enter or a click
    QString FAccepted; // accepted by "&OK"
    bool FTaking = false;
};

TfrmCosign& frmCosign();

enum class TCosignOutcome { NotNeeded, Chosen, Cancelled };

struct TCosignResult {
    TCosignOutcome Outcome = TCosignOutcome::NotNeeded;
    QString CosignerId; // when chosen
};

// The note's co-signer once the note is created (NoteId set): asks whether its title needs one
// and, when it does, shows the dialog. OK names the user as author and the choice as expected
// co-signer of the note (a refusal is shown and the choice stands); Cancel deletes the note and
// empties NoteId. CosignerId holds the choice, else it is empty.
TCosignResult ChooseNoteCosigner(TPatientSession& session, const QString& noteTitle,
                                 TfrmCosign& form = frmCosign(),
                                 TFilingCalls& calls = BrokerFilingCalls());

// The provider for lab orders when the user may not order alone: shows the dialog; OK sets
// CosignerId and places the request's INR and CBC orders in the provider's name. True when an
// order was placed; false on Cancel (CosignerId empty, no order).
bool ChooseOrderProvider(TPatientSession& session, const TLabOrderRequest& request,
                         TfrmCosign& form = frmCosign(), TFilingCalls& calls = BrokerFilingCalls());
