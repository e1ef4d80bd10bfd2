#pragma once
// TSignonWindow: what the two sign-on windows (the sign-on dialog and the "System Use
// Notification" window) share: they stay on top, take their size, position and text look from
// the appearance settings (maximized with a larger text on small or large-font screens),
// remember size and position at closing when told to, and carry the window menu entries
// "&Properties..." and "&About RPCBroker" (a menu button and the window's context menu).

#include <QDialog>

class QAction;
class QTextEdit;
class QToolButton;

class TSignonWindow : public QDialog {
    Q_OBJECT
public:
    explicit TSignonWindow(QWidget* parent = nullptr);

    // The introductory text takes the current colours and font; the window goes where the
    // current settings put it.
    void ApplyToSignonDialog();

    QAction* actProperties = nullptr;
    QAction* actAbout = nullptr;

protected:
    // Called at the end of the subclass's constructor with its text box and designed size:
    // the design becomes the defaults, then the settings are read and applied.
    void ApplyAppearance(QTextEdit& intro, const QSize& designed);
    // A tool button opening the window menu, for the subclass's layout.
    QToolButton* CreateWindowMenuButton();
    void done(int result) override;

private:
    void ShowProperties();

    QTextEdit* FIntro = nullptr;
    QSize FDesigned;
    bool FLarge = false;
};
