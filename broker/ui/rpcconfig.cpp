/*
 * Lets the user pick a server and hands back its name, port and SSH user. ChooseServer reads the
 * server lines and opens the dialog unless there is exactly one. A change of line goes through
 * cboServerClick, which parses it with ParseServerPair, fills the boxes and asks for the address;
 * an answer that takes time comes later through Finished. Answer then reads the chosen line and
 * the boxes.
 */
#include "rpcconfig.h"

#include "frmaddserver.h"
#include "modalrunner.h"
#include "signonwidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* Field(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Reached by mouse only, so Tab skips the box but its text can still be selected and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}
} // namespace

TrpcConfig::TrpcConfig(const QStringList& pairs, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("rpcConfig"));
    setWindowTitle(QStringLiteral("Connect To"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Lookup = new THostLookup(this);

    cboServer = new QComboBox(this);
    cboServer->setObjectName(QStringLiteral("cboServer"));
    cboServer->setToolTip(QStringLiteral("Choose a Server Name"));
    // Filled before currentIndexChanged is connected, so no lookup starts while the dialog is half
    // built.
    cboServer->addItems(pairs);
    cboServer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pnlAddress = Field(this, "pnlAddress");
    pnlPort = Field(this, "pnlPort");
    pnlSSHUsername = Field(this, "pnlSSHUsername");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Server:"), cboServer);
    form->addRow(QStringLiteral("Address:"), pnlAddress);
    form->addRow(QStringLiteral("Port:"), pnlPort);
    form->addRow(QStringLiteral("SSHUsername:"), pnlSSHUsername);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = AddNamedButton(*buttons, QStringLiteral("&OK"), QDialogButtonBox::AcceptRole, "btnOK");
    btnOK->setDefault(true);
    btnCancel = AddNamedButton(*buttons, QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole,
                               "btnCancel");
    btnHelp =
        AddNamedButton(*buttons, QStringLiteral("&Help"), QDialogButtonBox::HelpRole, "btnHelp");
    btnNew =
        AddNamedButton(*buttons, QStringLiteral("&New"), QDialogButtonBox::ActionRole, "btnNew");
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNew, &QPushButton::clicked, this, &TrpcConfig::btnNewClick);
    connect(cboServer, &QComboBox::currentIndexChanged, this, &TrpcConfig::cboServerClick);
    connect(Lookup, &THostLookup::Finished, this,
            [this](const QString& name, const QString& result) {
                // A late answer for a line no longer selected is not shown.
                if (name == ParseServerPair(cboServer->currentText()).Server)
                    pnlAddress->setText(result);
            });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    cboServer->setFocus();
    cboServer->setCurrentIndex(pairs.isEmpty() ? -1 : 0);
    // Adding lines to an empty combo box already selects the first, so setCurrentIndex(0) changes
    // nothing and sends no signal; the boxes are filled by this direct call.
    cboServerClick();
}

void TrpcConfig::cboServerClick() {
    const TServerEntry e = ParseServerPair(cboServer->currentText());
    pnlPort->setText(e.Port);
    pnlSSHUsername->setText(e.SshUser);
    // The old lookup must end first, or Start would answer "Call in Progress". Abort sends
    // "Abort!" at once, and the text set below replaces it if the name still matches.
    Lookup->Abort();
    pnlAddress->setText(e.Server.isEmpty() && cboServer->currentIndex() < 0
                            ? QString()
                            : ServerAddressText(e.Server, *Lookup));
    updateWidgets();
}

void TrpcConfig::btnNewClick() {
    TfrmAddServer add(this);
    if (RunModal(add) != QDialog::Accepted) return;
    const TServerEntry e = add.Entry();
    cboServer->addItem(AddServerEntry(e.Server, e.Port, e.SshUser));
    // With two lines before, count() is now 3 and index 2, the new line, is selected.
    cboServer->setCurrentIndex(cboServer->count() - 1);
    cboServerClick();
}

void TrpcConfig::updateWidgets() {
    // With an empty list OK stays disabled until btnNewClick has added a line.
    btnOK->setEnabled(cboServer->currentIndex() >= 0);
}

TServerEntry TrpcConfig::Answer() const {
    return {ParseServerPair(cboServer->currentText()).Server, pnlPort->text(),
            pnlSSHUsername->text()};
}

int ChooseServer(QString* server, QString* port, QString* sshUser) {
    const QStringList pairs = ServerPairs();
    TServerEntry answer;
    // An empty list also opens the dialog, where a server can be added.
    if (pairs.size() == 1) {
        answer = ParseServerPair(pairs.first());
    } else {
        TrpcConfig dialog(pairs, QApplication::activeWindow());
        if (RunModal(dialog) != QDialog::Accepted) return 2;
        answer = dialog.Answer();
    }
    *server = answer.Server;
    *port = answer.Port;
    *sshUser = answer.SshUser;
    return 1;
}
