/*
 * Lets the user pick a cosigner for a note or a provider for lab orders, through one shared dialog
 * with two modes. Prepare sets the mode, texts and starting list and has to run before each
 * showing. Typing then refills the list through the filing calls, taking a line copies its name
 * and id, and OK has the choice checked before the dialog closes. The two functions at the end run
 * the dialog and act on its result: one assigns the note's cosigner or deletes the cancelled note,
 * the other places the orders.
 */
#include "frmcosign.h"

#include "formscaling.h"
#include "kxlistbox.h"
#include "messagebox.h"
#include "modalrunner.h"
#include "patientsession.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int ListRows = 10;
// Name and title columns: the name column holds the longest names the server keeps.
constexpr int NameColumn = 32;
// 32 for the name and 24 for the title make 56 characters; SizeList turns this into pixels.
constexpr int ListChars = NameColumn + 24;

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Holds the one form. Returning the pointer by reference lets frmCosign fill it and
// DeleteSharedForm empty it.
std::unique_ptr<TfrmCosign>& SharedForm() {
    static std::unique_ptr<TfrmCosign> form;
    return form;
}

// Run by Qt while the application object is shutting down: a widget left to the static's own
// destructor would outlive the application.
void DeleteSharedForm() {
    SharedForm().reset();
}

} // namespace

TfrmCosign::TfrmCosign(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmCosign"));
    setWindowTitle(CosignText::DesignCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    pnlTop = new QLabel(CosignText::DesignTop, this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    QFont bold = pnlTop->font();
    bold.setBold(true);
    pnlTop->setFont(bold);
    pnlTop->setAlignment(Qt::AlignCenter);
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlTop->setMargin(6);

    edtCoSign = new QLineEdit(this);
    edtCoSign->setObjectName(QStringLiteral("edtCoSign"));
    edtCoSign->installEventFilter(this);
    // Only what the user types moves the list; a name the dialog writes is already in it.
    connect(edtCoSign, &QLineEdit::textEdited, this, &TfrmCosign::edtCoSignChange);

    lbCoSign = new TKXListBox(this);
    lbCoSign->setObjectName(QStringLiteral("lbCoSign"));
    // The list shows pieces 2 and 3 of a line; the id is read from the line separately when one is
    // taken.
    lbCoSign->SetPieces(QStringLiteral("2,3"));
    lbCoSign->SetTabPositions(QString::number(NameColumn));
    lbCoSign->installEventFilter(this);
    lbCoSign->OnChange = [this](TKXListBox*) { lbCoSignClick(); };
    // A click on the line already selected takes it too.
    connect(lbCoSign, &QAbstractItemView::clicked, this, [this] { lbCoSignClick(); });
    SizeList();

    butCoSign = new QPushButton(CosignText::Ok, this);
    butCoSign->setObjectName(QStringLiteral("butCoSign"));
    butCoSign->setDefault(true);
    connect(butCoSign, &QPushButton::clicked, this, &TfrmCosign::butCoSignClick);
    butXCoSign = new QPushButton(CosignText::DesignCancel, this);
    butXCoSign->setObjectName(QStringLiteral("butXCoSign"));
    // Without this, Cancel would become the default button on getting the focus, and Enter would
    // press it.
    butXCoSign->setAutoDefault(false);
    connect(butXCoSign, &QPushButton::clicked, this, &TfrmCosign::butXCoSignClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(butCoSign);
    buttons->addWidget(butXCoSign);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(edtCoSign);
    layout->addWidget(lbCoSign, 1);
    layout->addLayout(buttons);
    setTabOrder(edtCoSign, lbCoSign);
    setTabOrder(lbCoSign, butCoSign);
    setTabOrder(butCoSign, butXCoSign);
}

// Clears the choice of the previous run, since the form is reused. Only the address of `calls` is
// kept, so the object must last as long as the dialog is open. The lines go in before the default
// is selected, and writing the default name does not start a lookup, because setText sends no
// textEdited.
void TfrmCosign::Prepare(TCosignMode mode, const TCosignerPreset& preset, TFilingCalls& calls) {
    FMode = mode;
    FCalls = &calls;
    FChosen.clear();
    FAccepted.clear();
    const CosignText::TModeTexts& texts = CosignText::ForMode(mode);
    setWindowTitle(texts.Caption);
    pnlTop->setText(texts.Top);
    butXCoSign->setText(texts.Cancel);
    Fill(preset.Lines);
    edtCoSign->setText(preset.DefaultName);
    if (!preset.DefaultId.isEmpty()) lbCoSign->SelectByID(preset.DefaultId);
}

// Width for 56 average characters plus the frame on both sides, height for ten rows. It is a
// minimum, so the list can still grow with the dialog.
void TfrmCosign::SizeList() {
    const int avg = TKXColumns::AverageCharWidth(lbCoSign->fontMetrics());
    lbCoSign->setMinimumSize(ListChars * avg + 2 * lbCoSign->frameWidth(),
                             lbCoSign->HeightForRows(ListRows));
}

void TfrmCosign::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The children have the new font by now.
    if (event->type() == QEvent::FontChange) SizeList();
}

void TfrmCosign::Fill(const QStringList& lines) {
    lbCoSign->Clear();
    lbCoSign->Items().AddStrings(lines);
}

void TfrmCosign::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// OK starts disabled at every showing, even with a default name in the field: a line has to be
// taken first.
void TfrmCosign::FormShow() {
    edtCoSign->setFocus(Qt::OtherFocusReason);
    edtCoSign->selectAll(); // typing replaces the default's name
    butCoSign->setEnabled(false);
}

// Replaces the whole list with the matches for the typed text. FCalls is set by Prepare, so the
// dialog must not be used before it.
void TfrmCosign::edtCoSignChange() {
    Fill(LoadCosigners(CosignerStartText(edtCoSign->text()), *FCalls));
}

// Enter works in two steps: with OK disabled it takes the first line, which enables OK, and the
// next Enter confirms. The key is consumed even when the list is empty, so it does not reach the
// default button.
bool TfrmCosign::edtCoSignKeyPress(int key) {
    if (!IsEnter(key)) return false;
    if (butCoSign->isEnabled())
        butCoSignClick();
    else if (lbCoSign->Count() > 0)
        TakeLine(0);
    return true;
}

// Releasing a key other than Enter means the name may no longer be that of the line taken, so OK
// is off until a line is taken again. Enter is left out because its press has just enabled OK.
void TfrmCosign::edtCoSignKeyUp(int key) {
    if (!IsEnter(key)) butCoSign->setEnabled(false);
}

void TfrmCosign::lbCoSignClick() {
    if (lbCoSign->ItemIndex() >= 0) TakeLine(lbCoSign->ItemIndex());
}

// Needs a valid index. FTaking stops the selection change made here from coming back through
// OnChange and lbCoSignClick. Setting the name sends no textEdited, so the list is not refilled
// while its line is in use.
void TfrmCosign::TakeLine(int index) {
    if (FTaking) return;
    FTaking = true;
    const QString line = lbCoSign->Items().Get(index);
    edtCoSign->setText(CosignerLineName(line));
    FChosen = CosignerLineId(line);
    if (lbCoSign->ItemIndex() != index) lbCoSign->SetItemIndex(index);
    butCoSign->setEnabled(true);
    FTaking = false;
}

// A refused choice shows its warning and leaves the dialog open. The id is stored just before
// closing, so it is the one the check returned, not necessarily the one clicked.
void TfrmCosign::butCoSignClick() {
    const TCosignOkCheck check =
        CheckCosignOk(FMode, FChosen, edtCoSign->text(), lbCoSign->ItemID());
    if (!check.Accepted()) {
        TopMessageBox(check.WarningText, check.WarningCaption, MsgBox::IconWarning | MsgBox::Ok);
        return;
    }
    FAccepted = check.CosignerId;
    done(QDialog::Accepted);
}

void TfrmCosign::butXCoSignClick() {
    FAccepted.clear();
    done(QDialog::Rejected);
}

// In the name field the result of edtCoSignKeyPress decides whether a press is consumed, while
// releases are passed on. On the list nothing is consumed here.
bool TfrmCosign::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edtCoSign) {
        if (press) return edtCoSignKeyPress(key);
        edtCoSignKeyUp(key);
        return false;
    }
    // Enter or Space on the list takes the selected line; Enter then goes on to "&OK".
    if (watched == lbCoSign && press && (IsEnter(key) || key == Qt::Key_Space)) lbCoSignClick();
    return QDialog::eventFilter(watched, event);
}

// Created at the first call and reused afterwards, so the font scaling and the clean-up routine
// are applied once for the form.
TfrmCosign& frmCosign() {
    auto& form = SharedForm();
    if (!form) {
        form = std::make_unique<TfrmCosign>();
        ScaleFormToFont(*form);
        qAddPostRoutine(DeleteSharedForm);
    }
    return *form;
}

// When no cosigner is needed, the dialog is not shown and the session stays as it was.
TCosignResult ChooseNoteCosigner(TPatientSession& session, const QString& noteTitle,
                                 TfrmCosign& form, TFilingCalls& calls) {
    const TCosignCheck check = CheckCosigner(session, TCosignMode::Note, noteTitle, calls);
    if (!check.Needed) return {};
    form.Prepare(TCosignMode::Note, check.Preset, calls);
    // The note exists before its cosigner is chosen, so cancelling has to delete it as well as
    // report the outcome.
    if (RunModal(form) != QDialog::Accepted) {
        DeleteCancelledNote(session, calls);
        return {TCosignOutcome::Cancelled, QString()};
    }
    session.CosignerId = form.CosignerId();
    AssignNoteCosigner(session.NoteId, session.UserId, session.CosignerId, calls);
    return {TCosignOutcome::Chosen, session.CosignerId};
}

// Unlike the note, cancelling leaves nothing to undo: the orders are placed after the choice.
// False therefore covers a cancelled dialog, and otherwise the result is that of PlaceLabOrders.
bool ChooseOrderProvider(TPatientSession& session, const TLabOrderRequest& request,
                         TfrmCosign& form, TFilingCalls& calls) {
    form.Prepare(TCosignMode::OrderProvider,
                 StartCosignerChoice(session, TCosignMode::OrderProvider, calls), calls);
    if (RunModal(form) != QDialog::Accepted) return false;
    session.CosignerId = form.CosignerId();
    return PlaceLabOrders(request, session.CosignerId, calls);
}
