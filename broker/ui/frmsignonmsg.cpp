/*
 * Shows a notice, a connection line and an OK button in a window built on TSignonWindow, which
 * supplies the menu button and the appearance. The texts come in through the two setters after
 * construction; OK accepts the dialog.
 */
#include "frmsignonmsg.h"

#include "signonwidgets.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSignonMsg::TfrmSignonMsg(QWidget* parent)
    : TSignonWindow(parent) {
    setObjectName(QStringLiteral("frmSignonMsg"));
    setWindowTitle(QStringLiteral("System Use Notification"));
    mmoMsg = new QTextBrowser(this);
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    // With its own link handling on, the browser would load a clicked address into itself and
    // replace the notice; so the click goes to the desktop's handler instead.
    mmoMsg->setOpenLinks(false);
    connect(mmoMsg, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { QDesktopServices::openUrl(url); });
    lblConnection = new QLabel(this);
    lblConnection->setObjectName(QStringLiteral("lblConnection"));
    lblConnection->setWordWrap(true);
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    auto* menu = CreateWindowMenuButton();
    row->addWidget(menu);
    row->addStretch();
    row->addWidget(BitBtn1);
    row->addStretch();
    // Balances the menu button so that OK stays centred.
    row->addSpacing(menu->sizeHint().width());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmoMsg, 1);
    layout->addWidget(lblConnection);
    layout->addLayout(row);
    BitBtn1->setFocus();
    ApplyAppearance(*mmoMsg, QSize(600, 440));
}

void TfrmSignonMsg::SetIntroText(const QString& text) {
    mmoMsg->setHtml(LinkifiedHtml(text));
}

void TfrmSignonMsg::SetConnectionText(const QString& text) {
    lblConnection->setText(text);
    // An empty text hides the label, so the layout leaves no gap for it.
    lblConnection->setVisible(!text.isEmpty());
}
