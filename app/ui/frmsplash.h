#pragma once
// TfrmSplashPLN: the first window of the program, shown without waiting while start-up runs:
// the logo, "Pellinor Flow Sheet", "version " + the program's file version and the
// accessibility statement. The title takes the focus when shown so a screen reader announces
// it with the version. ShowSplash creates and paints it; CloseSplash releases it and does
// nothing when it is already gone. User-interface thread only.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class TLogoWidget;

class TfrmSplashPLN : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 386;
    static constexpr int ClientHeight = 412;

    explicit TfrmSplashPLN(QWidget* owner = nullptr);

    TLogoWidget* imgLogo = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblAccessibility = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

void ShowSplash(QWidget* owner = nullptr);
void CloseSplash();
// The splash while it is shown, else nullptr.
TfrmSplashPLN* Splash();
