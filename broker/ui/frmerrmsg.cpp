/*
 * Shows broker messages in two ways: a dialog with a scrollable text, and a plain message box for
 * exceptions. ShowAboutRPCBroker reuses the dialog under another title.
 */
#include "frmerrmsg.h"

#include "exceptions.h"
#include "messagebox.h"
#include "modalrunner.h"
#include "rpcbroker.h"
#include "signonwidgets.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmErrMsg::TfrmErrMsg(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmErrMsg"));
    setWindowTitle(QStringLiteral("Error Encountered"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    // The user can still select and copy the text.
    memMessage->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = AddNamedButton(*buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "btnOK");
    btnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memMessage);
    layout->addWidget(buttons);
    resize(380, 160);
}

// Set as plain text, so angle brackets in a message appear as they are instead of being read as
// markup.
void TfrmErrMsg::SetText(const QString& text) {
    memMessage->setPlainText(text);
}

void ShowAboutRPCBroker(QWidget* parent) {
    TfrmErrMsg box(parent);
    // Replaces the title the constructor set, which would announce an error.
    box.setWindowTitle(QStringLiteral("About RPCBroker"));
    box.SetText(QStringLiteral("RPCBroker Version is ") + TRPCBroker::BrokerVersion);
    RunModal(box);
}

void RPCBShowException(const Exception& e) {
    TopMessageBox(e.Message(), QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
}
