/*
 * Collects the old code, the new one and its confirmation and leaves the judgement of them to
 * FRules; the form carries out the answer. Submit's step says which message to show, which boxes
 * to empty and where the focus goes, until a step reports the change, the user cancels or an error
 * occurs. Those endings go through Close, which records the outcome and empties the boxes; on an
 * error FFailure is set first.
 */
#include "frmvcedit.h"

#include "messagebox.h"
#include "signonwidgets.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Change Halden Verify Code");

QLineEdit* CodeBox(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    ConfigureCodeEdit(*edit);
    return edit;
}
} // namespace

TfrmVCEdit::TfrmVCEdit(TRPCBroker& broker, const QString& oldCode, QWidget* parent)
    : QDialog(parent)
    , FRules(broker)
    , FOldKnown(!oldCode.isEmpty()) {
    setObjectName(QStringLiteral("frmVCEdit"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    edtOldVC = CodeBox(this, "edtOldVC");
    edtNewVC = CodeBox(this, "edtNewVC");
    edtConfirmVC = CodeBox(this, "edtConfirmVC");
    // A known old code is filled in but cannot be edited, and the focus starts in the new code's
    // box; otherwise the user has to type it.
    if (FOldKnown) {
        edtOldVC->setText(oldCode);
        edtOldVC->setEnabled(false);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Old Verify Code:"), edtOldVC);
    form->addRow(QStringLiteral("&New Verify Code:"), edtNewVC);
    form->addRow(QStringLiteral("Con&firm New Verify Code:"), edtConfirmVC);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = AddNamedButton(*buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "btnOK");
    btnCancel = AddNamedButton(*buttons, QStringLiteral("Cancel"), QDialogButtonBox::RejectRole,
                               "btnCancel");
    btnHelp =
        AddNamedButton(*buttons, QStringLiteral("&Help"), QDialogButtonBox::HelpRole, "btnHelp");
    // Enter presses OK only while it is the default button.
    for (QPushButton* b : {btnOK, btnCancel, btnHelp})
        b->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmVCEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmVCEdit::btnCancelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmVCEdit::btnHelpClick);

    for (QLineEdit* e : {edtOldVC, edtNewVC, edtConfirmVC})
        connect(e, &QLineEdit::textChanged, this, &TfrmVCEdit::updateWidgets);
    // textEdited reports the user's typing, not text set by the program, so FNewEdited means there
    // is typing that FRules has not been told of.
    connect(edtNewVC, &QLineEdit::textEdited, this, [this] { FNewEdited = true; });
    edtNewVC->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setTabOrder(edtOldVC, edtNewVC);
    setTabOrder(edtNewVC, edtConfirmVC);
    (FOldKnown ? edtNewVC : edtOldVC)->setFocus();
    updateWidgets();
}

bool TfrmVCEdit::eventFilter(QObject* watched, QEvent* event) {
    // Another window taking the focus (a message box) is not leaving the box.
    if (watched == edtNewVC && event->type() == QEvent::FocusOut && FNewEdited &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Cleared before the call, so typing once and then leaving the box twice tells FRules
        // once.
        FNewEdited = false;
        FRules.NewCodeLeftChanged();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVCEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The button box makes its OK the default when shown; the rule here decides.
    updateWidgets();
}

void TfrmVCEdit::updateWidgets() {
    const bool all = !edtOldVC->text().isEmpty() && !edtNewVC->text().isEmpty() &&
                     !edtConfirmVC->text().isEmpty();
    // OK stays enabled while a box is empty and can still be clicked, so Submit may be given empty
    // text.
    btnOK->setDefault(all);
}

void TfrmVCEdit::btnOKClick() {
    TVCStep step;
    try {
        step = FRules.Submit(edtOldVC->text(), edtNewVC->text(), edtConfirmVC->text());
    } catch (const EBrokerError& e) {
        FFailure = e;
        Close(false);
        return;
    } catch (const Exception& e) {
        // Other exceptions are wrapped, keeping just the message, so that the failure is an
        // EBrokerError in both cases.
        FFailure = EBrokerError(e.Message(), QString(), 0, QString());
        Close(false);
        return;
    }
    TopMessageBox(step.Message, kCaption,
                  step.Plain ? MsgBox::IconNone | MsgBox::Ok : MsgBox::IconWarning | MsgBox::Ok);
    if (step.Changed) {
        Close(true);
        return;
    }
    if (step.ClearNew) ClearCodeEdit(*edtNewVC);
    if (step.ClearConfirm) ClearCodeEdit(*edtConfirmVC);
    // After a refused attempt the box counts as unedited, so leaving it without typing does not
    // call the rules.
    FNewEdited = false;
    (step.Focus == TVCField::Confirm ? edtConfirmVC : edtNewVC)->setFocus();
}

void TfrmVCEdit::btnCancelClick() {
    TopMessageBox(TVerifyCodeChange::CancelledText(), kCaption, MsgBox::IconWarning | MsgBox::Ok);
    Close(false);
}

void TfrmVCEdit::btnHelpClick() {
    try {
        TopMessageBox(FRules.HelpText(FOldKnown), kCaption, MsgBox::IconInformation | MsgBox::Ok);
    } catch (const EBrokerError& e) {
        // A broker error while fetching the help text closes the dialog just as a failed Submit
        // does.
        FFailure = e;
        Close(false);
    }
}

void TfrmVCEdit::reject() {
    // Escape and the window's close button arrive here and get the same message as Cancel; after
    // Close the guard keeps it from showing again.
    if (!FClosed) btnCancelClick();
}

void TfrmVCEdit::Close(bool changed) {
    // The outcome has to be stored before done(): its signals are emitted from inside that call,
    // and their receivers may read it.
    FChanged = changed;
    FClosed = true;
    for (QLineEdit* e : {edtOldVC, edtNewVC, edtConfirmVC})
        ClearCodeEdit(*e);
    done(changed ? Accepted : Rejected);
}
