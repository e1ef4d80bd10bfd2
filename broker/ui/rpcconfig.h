#pragma once
// TrpcConfig: "Connect To", the choice among two or more servers. Choosing a line shows its
// port and SSH user and looks its address up in the background; "&New" adds a current-user
// entry through "Add Server". ChooseServer is the whole server choice: no dialog when the
// merged list has a single entry (or the default one was just written).

#include "hostlookup.h"
#include "serverlist.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

class TrpcConfig : public QDialog {
    Q_OBJECT
public:
    TrpcConfig(const QStringList& pairs, QWidget* parent = nullptr);

    // The answer after OK: the selected line's server, the port and SSH user shown.
    TServerEntry Answer() const;

    QComboBox* cboServer = nullptr;
    QLineEdit* pnlAddress = nullptr;
    QLineEdit* pnlPort = nullptr;
    QLineEdit* pnlSSHUsername = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnNew = nullptr;
    THostLookup* Lookup = nullptr;

    void cboServerClick();
    void btnNewClick();

private:
    void updateWidgets();
};

// 1 with the chosen server, port and SSH user; 2 when cancelled (the out values untouched).
int ChooseServer(QString* server, QString* port, QString* sshUser);
