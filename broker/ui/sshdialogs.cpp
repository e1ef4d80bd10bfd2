/*
 * Asks for the SSH user name or the Plink password in a small dialog with one edit box and OK.
 * Each constructor makes its labels and edit box and leaves the arrangement to LayOut. The two Run
 * functions show the dialog through RunModal and return the text typed.
 */
#include "sshdialogs.h"

#include "modalrunner.h"
#include "signonwidgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two lines of text over the edit box, and OK.
QPushButton* LayOut(QDialog& dialog, QLabel* first, QLabel* second, QLineEdit* edit) {
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    first->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok =
        AddNamedButton(*buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "btnOK");
    // Enter in the edit box presses the default button.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    // Giving the dialog as parent installs the layout on it, so LayOut is called once per dialog,
    // after its labels and edit box exist.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setFocus();
    return ok;
}

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

TSSHUsername::TSSHUsername(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SSHUsername"));
    setWindowTitle(QStringLiteral("Enter SSH username"));
    Label1 =
        NamedLabel(QStringLiteral("Enter the username for the SSH connection:"), "Label1", this);
    Label2 = NamedLabel(QStringLiteral("Or Enter it on the  command line as  SSHUser=username"),
                        "Label2", this);
    edtUsername = NamedEdit("edtUsername", this);
    btnOK = LayOut(*this, Label1, Label2, edtUsername);
}

TfPlinkPassword::TfPlinkPassword(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("fPlinkPassword"));
    setWindowTitle(QStringLiteral("Enter Plink Password"));
    Label1 = NamedLabel(QStringLiteral("Enter your Plink Password - or enter it on the "), "Label1",
                        this);
    Label2 = NamedLabel(QStringLiteral("Command Line as  SSHpw=password"), "Label2", this);
    edtPassword = NamedEdit("edtPassword", this);
    // ConfigureCodeEdit is not used here, since its validator would turn the password into upper
    // case.
    ConfigureStarEcho(*edtPassword);
    edtPassword->setContextMenuPolicy(Qt::NoContextMenu);
    btnOK = LayOut(*this, Label1, Label2, edtPassword);
}

QString RunSSHUsernameDialog() {
    TSSHUsername dialog(QApplication::activeWindow());
    // The result is not looked at: the caller gets what the box holds however the dialog was
    // closed, and empty text when nothing was typed.
    RunModal(dialog);
    return dialog.edtUsername->text();
}

QString RunPlinkPasswordDialog() {
    TfPlinkPassword dialog(QApplication::activeWindow());
    RunModal(dialog);
    const QString password = dialog.edtPassword->text();
    // The text is taken out first; clearing then empties the box before the dialog goes.
    dialog.edtPassword->clear();
    return password;
}
