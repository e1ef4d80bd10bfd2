/*
 * Asks one question in a modal window and reduces the dialog's result to a bool; the buttons'
 * roles, through the box's accepted and rejected signals, decide which result it is.
 */
#include "frmsignondialog.h"

#include "modalrunner.h"
#include "signonwidgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSignonDialog::TfrmSignonDialog(const QString& question, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmSignonDialog"));
    setWindowTitle(QStringLiteral("Configuration Selection Question"));
    lblQuestion = new QLabel(question, this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = AddNamedButton(*buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "btnOK");
    btnOK->setDefault(true);
    btnNo = AddNamedButton(*buttons, QStringLiteral("NO"), QDialogButtonBox::RejectRole, "btnNo");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(buttons);
    setMinimumWidth(340);
}

// Escape also ends in reject() and so counts as NO; the properties dialog then goes on to its
// colour or font dialog rather than taking the standard value.
bool AskConfigurationQuestion(const QString& question, QWidget* parent) {
    TfrmSignonDialog dialog(question, parent);
    return RunModal(dialog) == QDialog::Accepted;
}
