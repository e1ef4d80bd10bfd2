#pragma once
// TfrmAddServer: "Add Server" asks for an address, a port and an SSH user name. Nothing is
// checked: a port that is not a number is stored as typed.

#include "serverlist.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmAddServer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddServer(QWidget* parent = nullptr);

    TServerEntry Entry() const;

    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtPortNumber = nullptr;
    QLineEdit* edtSSHusername = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
