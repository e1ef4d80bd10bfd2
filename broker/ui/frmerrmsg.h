#pragma once
// TfrmErrMsg: the broker's message window, "Error Encountered" with a read-only text and OK,
// staying on top. The sign-on windows use it for "About RPCBroker". RPCBShowException is the
// error display of the sign-on dialog.

#include <QDialog>

class Exception;
class QPlainTextEdit;
class QPushButton;

class TfrmErrMsg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErrMsg(QWidget* parent = nullptr);
    void SetText(const QString& text);

    QPlainTextEdit* memMessage = nullptr;
    QPushButton* btnOK = nullptr;
};

// "About RPCBroker": the broker's version.
void ShowAboutRPCBroker(QWidget* parent);
// An error box with the exception's message.
void RPCBShowException(const Exception& e);
