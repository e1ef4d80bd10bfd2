#pragma once
// TfrmSignon: the "Halden Sign-on" dialog. It shows the server's introductory text and the
// connection (server, volume, UCI, port), takes the access and verify codes and signs on with
// them; an expired verify code leads to the change dialog. The broker is not owned; the dialog
// holds the codes only in its boxes and empties them after use.
//
// SignedOn() tells the outcome after the dialog has closed; Cancel records "User Cancelled Login
// Process" in the broker's LogIn.ErrorText. Any exception while signing on acts as Cancel.

#include "signondialogroute.h"
#include "signonwindow.h"

class TRPCBroker;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

class TfrmSignon : public TSignonWindow {
    Q_OBJECT
public:
    TfrmSignon(TRPCBroker& broker, QWidget* parent = nullptr);

    void SetSetup(const TSignonSetup& setup);
    void SetIntroText(const QString& text);
    bool SignedOn() const { return FSignedOn; }

    QTextBrowser* introText = nullptr;
    QLineEdit* accessCode = nullptr;
    QLineEdit* verifyCode = nullptr;
    QCheckBox* cbxChangeVerifyCode = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblServer = nullptr;
    QLabel* lblVolume = nullptr;
    QLabel* lblUCI = nullptr;
    QLabel* lblPort = nullptr;

    void btnOkClick();
    void btnCancelClick();
    void reject() override;

private:
    void updateWidgets();
    void Finish(bool signedOn);

    TRPCBroker& FBroker;
    bool FSignedOn = false;
    bool FFinished = false;
};
