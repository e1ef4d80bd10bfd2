#pragma once
// The SSH tunnel's two questions, asked when the command line leaves them open: TSSHUsername,
// "Enter SSH username", and TfPlinkPassword, "Enter Plink Password" (echoed as "*"). "OK" closes
// either; the edit box's text is the answer, empty text included.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TSSHUsername : public QDialog {
    Q_OBJECT
public:
    explicit TSSHUsername(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtUsername = nullptr;
    QPushButton* btnOK = nullptr;
};

class TfPlinkPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfPlinkPassword(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnOK = nullptr;
};

// Each shown modally; the edit box's text.
QString RunSSHUsernameDialog();
QString RunPlinkPasswordDialog();
