/*
 * Shows the division lines in a modal list and returns the text of the one chosen.
 * RunDivisionDialog builds the form and runs it through RunModal; OK and a double click both end
 * in btnOKClick, which stores the line and accepts. Without a selection it warns and leaves the
 * dialog open.
 */
#include "seldivform.h"

#include "messagebox.h"
#include "modalrunner.h"
#include "signonwidgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Select Division");
}

TSelDivForm::TSelDivForm(const QStringList& lines, int preselected, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SelDivForm"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    DivListBox = new QListWidget(this);
    DivListBox->setObjectName(QStringLiteral("DivListBox"));
    DivListBox->addItems(lines);
    if (preselected >= 0 && preselected < lines.size())
        DivListBox->setCurrentRow(preselected);
    else
        DivListBox->setCurrentRow(-1);
    connect(DivListBox, &QListWidget::itemDoubleClicked, this, &TSelDivForm::btnOKClick);
    auto* label = new QLabel(QStringLiteral("&Divisions:"), this);
    label->setBuddy(DivListBox);

    auto* buttons = new QDialogButtonBox(this);
    const TOkCancelHelp standard = AddOkCancelHelp(*buttons);
    btnOK = standard.OK;
    btnCancel = standard.Cancel;
    btnHelp = standard.Help;
    connect(btnOK, &QPushButton::clicked, this, &TSelDivForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TSelDivForm::btnHelpClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(DivListBox);
    layout->addWidget(buttons);
    DivListBox->setFocus();
    resize(360, 280);
}

void TSelDivForm::btnOKClick() {
    const QListWidgetItem* item = DivListBox->currentItem();
    // Both tests are needed: a list can have a current row that is not selected, for instance when
    // it takes the focus with no row chosen.
    if (!item || !item->isSelected()) {
        TopMessageBox(QStringLiteral("A Division was not selected!"), kCaption,
                      MsgBox::IconWarning | MsgBox::Ok);
        return;
    }
    // Set only on this path, so Chosen() stays empty after Cancel.
    FChosen = item->text();
    accept();
}

void TSelDivForm::btnHelpClick() {
    TopMessageBox(
        QStringLiteral(
            "Select a division from the list and click OK.  A division must be selected in order "
            "to continue with your signon.  To abort process click on Cancel but signon will NOT "
            "be completed."),
        kCaption, MsgBox::IconInformation | MsgBox::Ok);
}

QString RunDivisionDialog(const QStringList& lines, int preselected) {
    TSelDivForm dialog(lines, preselected, QApplication::activeWindow());
    return RunModal(dialog) == QDialog::Accepted ? dialog.Chosen() : QString();
}
