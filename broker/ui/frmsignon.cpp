/*
 * Runs the sign-on dialog: the codes go to the server, and its answer decides whether the dialog
 * ends or asks again. The caller builds the window, fills it with SetSetup and SetIntroText, runs
 * it modally and then reads SignedOn. OK and Cancel both end it through Finish, which fixes the
 * result, clears the codes and closes the window. On failure the reason is left in the broker's
 * LogIn.ErrorText.
 */
#include "frmsignon.h"

#include "exceptions.h"
#include "frmerrmsg.h"
#include "messagebox.h"
#include "rpcbroker.h"
#include "signonwidgets.h"
#include "vcedit.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Halden Sign-on");

// "Server: name" in the status line: a caption and a value label.
QLabel* AddStatusField(QHBoxLayout& row, QWidget* parent, const QString& caption,
                       const char* name) {
    // Only the value label is returned, since SetSetup fills it in later; the caption does not
    // change.
    auto* title = new QLabel(caption, parent);
    auto* value = new QLabel(parent);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row.addWidget(title);
    row.addWidget(value);
    row.addSpacing(12);
    return value;
}

} // namespace

TfrmSignon::TfrmSignon(TRPCBroker& broker, QWidget* parent)
    : TSignonWindow(parent)
    , FBroker(broker) {
    setObjectName(QStringLiteral("frmSignon"));
    setWindowTitle(kCaption);

    introText = new QTextBrowser(this);
    introText->setObjectName(QStringLiteral("introText"));
    // With its own link handling off, the browser keeps showing the introductory text when a link
    // is clicked; the handler below passes the address to the desktop instead.
    introText->setOpenLinks(false);
    // Keeps the text out of the Tab order, which runs through the entry fields and buttons.
    introText->setFocusPolicy(Qt::ClickFocus);
    connect(introText, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { QDesktopServices::openUrl(url); });

    accessCode = new QLineEdit(this);
    accessCode->setObjectName(QStringLiteral("accessCode"));
    verifyCode = new QLineEdit(this);
    verifyCode->setObjectName(QStringLiteral("verifyCode"));
    ConfigureCodeEdit(*accessCode);
    ConfigureCodeEdit(*verifyCode);
    cbxChangeVerifyCode = new QCheckBox(QStringLiteral("Change Verify Code"), this);
    cbxChangeVerifyCode->setObjectName(QStringLiteral("cbxChangeVerifyCode"));

    auto* codes = new QFormLayout;
    auto* accessLabel = new QLabel(QStringLiteral("&Access Code:"), this);
    accessLabel->setBuddy(accessCode);
    auto* verifyLabel = new QLabel(QStringLiteral("&Verify Code:"), this);
    verifyLabel->setBuddy(verifyCode);
    codes->addRow(accessLabel, accessCode);
    codes->addRow(verifyLabel, verifyCode);
    codes->addRow(QString(), cbxChangeVerifyCode);

    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmSignon::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSignon::btnCancelClick);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    buttons->addWidget(CreateWindowMenuButton(), 0, Qt::AlignRight);

    auto* entry = new QHBoxLayout;
    entry->addLayout(codes, 1);
    entry->addSpacing(12);
    entry->addLayout(buttons);

    auto* status = new QFrame(this);
    status->setFrameShape(QFrame::StyledPanel);
    status->setFrameShadow(QFrame::Sunken);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(6, 2, 6, 2);
    lblServer = AddStatusField(*statusRow, status, QStringLiteral("Server:"), "lblServer");
    lblVolume = AddStatusField(*statusRow, status, QStringLiteral("Volume:"), "lblVolume");
    lblUCI = AddStatusField(*statusRow, status, QStringLiteral("UCI:"), "lblUCI");
    lblPort = AddStatusField(*statusRow, status, QStringLiteral("Port:"), "lblPort");
    statusRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introText, 1);
    layout->addLayout(entry);
    layout->addWidget(status);

    setTabOrder(accessCode, verifyCode);
    setTabOrder(verifyCode, cbxChangeVerifyCode);
    setTabOrder(cbxChangeVerifyCode, btnOk);
    setTabOrder(btnOk, btnCancel);
    accessCode->setFocus();

    ApplyAppearance(*introText, QSize(600, 440));
    updateWidgets();
}

// Only fills the status line; ShowDialog is not looked at, so the caller must have decided on it
// before.
void TfrmSignon::SetSetup(const TSignonSetup& setup) {
    lblServer->setText(setup.Server);
    lblVolume->setText(setup.Volume);
    lblUCI->setText(setup.Uci);
    lblPort->setText(setup.Port);
}

void TfrmSignon::SetIntroText(const QString& text) {
    introText->setHtml(LinkifiedHtml(text));
}

// Cancel is not switched off with the rest; after the end, a click on it returns at once from
// btnCancelClick.
void TfrmSignon::updateWidgets() {
    const bool open = !FFinished;
    accessCode->setEnabled(open);
    verifyCode->setEnabled(open);
    btnOk->setEnabled(open);
}

// FFinished is set before done, so a later Cancel or close cannot replace the result or the error
// text. The codes are cleared on success and on failure alike.
void TfrmSignon::Finish(bool signedOn) {
    FSignedOn = signedOn;
    FFinished = true;
    ClearCodeEdit(*accessCode);
    ClearCodeEdit(*verifyCode);
    updateWidgets();
    done(signedOn ? Accepted : Rejected);
}

void TfrmSignon::btnOkClick() {
    QString access = accessCode->text(), verify = verifyCode->text();
    // May rewrite both strings, so the fields are set again to show what is actually submitted.
    SplitCombinedCodes(&access, &verify);
    accessCode->setText(access);
    verifyCode->setText(verify);
    try {
        const TSignonAnswer answer = SubmitCodes(FBroker, access, verify);
        switch (answer.Outcome) {
        case TSignonOutcome::Refused:
            // A refusal ends the dialog, unlike Invalid below, which allows another try.
            FBroker.LogIn.ErrorText = answer.Message;
            TopMessageBox(answer.Message, kCaption, MsgBox::IconError | MsgBox::Ok);
            Finish(false);
            break;
        // Here the sign-on counts only when the verify code was changed. Otherwise the dialog ends
        // as not signed on, with the expired-code text still in ErrorText. The code just typed is
        // passed on as the old one. The braces limit the local objects to this case, since later
        // labels may not jump over their construction.
        case TSignonOutcome::MustChangeVerify: {
            FBroker.LogIn.ErrorText = QStringLiteral("Expired Verify Code");
            TopMessageBox(QStringLiteral("You must change your VERIFY CODE at this time."),
                          kCaption, MsgBox::IconWarning | MsgBox::Ok);
            TVCEdit change(FBroker);
            const bool changed = change.ChangeVCKnowOldVC(verify);
            if (changed) FBroker.LogIn.ErrorText.clear();
            Finish(changed);
            break;
        }
        case TSignonOutcome::SignedOn:
            // An Exception from the optional change is only shown. Without the inner try it would
            // reach the outer handler, which cancels, and a valid sign-on would be lost.
            if (cbxChangeVerifyCode->isChecked()) {
                // The sign-on stands whatever happens here.
                try {
                    TVCEdit change(FBroker);
                    change.ChangeVC();
                } catch (const Exception& e) {
                    RPCBShowException(e);
                }
            }
            Finish(true);
            break;
        // No Finish here: the dialog stays open with its fields cleared and the focus back on the
        // access code.
        case TSignonOutcome::Invalid:
            ClearCodeEdit(*accessCode);
            ClearCodeEdit(*verifyCode);
            TopMessageBox(answer.Message, kCaption, MsgBox::IconError | MsgBox::Ok);
            accessCode->setFocus();
            break;
        }
    } catch (const Exception& e) {
        // The message is shown first; btnCancelClick then ends the dialog as not signed on and
        // puts the cancel text in ErrorText.
        RPCBShowException(e);
        btnCancelClick();
    }
    access.fill(u' ');
    verify.fill(u' ');
}

void TfrmSignon::btnCancelClick() {
    // The first ending stands: a Cancel after a successful sign-on must not turn it into a
    // failure.
    if (FFinished) return;
    FBroker.LogIn.ErrorText = QStringLiteral("User Cancelled Login Process");
    Finish(false);
}

// Before the end, closing goes through btnCancelClick so that ErrorText is set and the codes are
// cleared; the base class alone would do neither of these through Finish.
void TfrmSignon::reject() {
    // Escape and the close box are Cancel.
    if (!FFinished)
        btnCancelClick();
    else
        TSignonWindow::reject();
}
