/*
 * Builds the form for one new server entry and hands back what was typed. The constructor lays out
 * three edits above OK and Cancel, which end the dialog as accepted or rejected; the caller can
 * then read Entry.
 */
#include "frmaddserver.h"

#include "signonwidgets.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddServer::TfrmAddServer(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddServer"));
    setWindowTitle(QStringLiteral("Add Server"));
    edtAddress = new QLineEdit(this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setToolTip(
        QStringLiteral("Enter Server Address, either as Server Name or IP Address"));
    edtPortNumber = new QLineEdit(this);
    edtPortNumber->setObjectName(QStringLiteral("edtPortNumber"));
    edtPortNumber->setToolTip(QStringLiteral("Enter the Port Number to use for this server"));
    edtSSHusername = new QLineEdit(this);
    edtSSHusername->setObjectName(QStringLiteral("edtSSHusername"));
    auto* ssh = new QHBoxLayout;
    ssh->addWidget(edtSSHusername, 1);
    ssh->addWidget(new QLabel(QStringLiteral("(xxxhalden)"), this));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Address:"), edtAddress);
    form->addRow(QStringLiteral("&Port Number:"), edtPortNumber);
    form->addRow(QStringLiteral("&SSH Username:"), ssh);
    // This row's field is a layout, not a widget, so the form cannot tie its label to an edit by
    // itself. Without the buddy, Alt+S would not reach the user name.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(ssh)))
        label->setBuddy(edtSSHusername);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = AddNamedButton(*buttons, QStringLiteral("&OK"), QDialogButtonBox::AcceptRole, "btnOK");
    btnOK->setDefault(true);
    btnCancel = AddNamedButton(*buttons, QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole,
                               "btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

// The texts are read from the edits as they stand, untrimmed, so the dialog must still exist.
// Cancel does not empty them: the caller has to look at the dialog's result before using the
// entry.
TServerEntry TfrmAddServer::Entry() const {
    return {edtAddress->text(), edtPortNumber->text(), edtSSHusername->text()};
}
