#pragma once
// TfrmSignonMsg: "System Use Notification", shown after a single-sign-on token signed the user
// on: the server's introductory text and the connection line. It shares the sign-on dialog's
// appearance, window menu and size memory.

#include "signonwindow.h"

class QLabel;
class QPushButton;
class QTextBrowser;

class TfrmSignonMsg : public TSignonWindow {
    Q_OBJECT
public:
    explicit TfrmSignonMsg(QWidget* parent = nullptr);

    void SetIntroText(const QString& text);
    void SetConnectionText(const QString& text);

    QTextBrowser* mmoMsg = nullptr;
    QLabel* lblConnection = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
