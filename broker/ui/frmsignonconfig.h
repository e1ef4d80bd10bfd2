#pragma once
// TfrmSignonConfig: "Sign-on Properties", where the user sets the sign-on windows' position
// and size mode and the introductory text's background colour and font (with the platform's
// colour and font dialogs). OK saves through SignonSettings() and applies the result to the open
// sign-on window; "&Defaults" resets everything after a warning.

#include "signonconfiguration.h"

#include <QDialog>

class TSignonWindow;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TfrmSignonConfig : public QDialog {
    Q_OBJECT
public:
    // `signon` is the open sign-on window (not owned), or nullptr.
    explicit TfrmSignonConfig(TSignonWindow* signon, QWidget* parent = nullptr);

    // What OK would save.
    TSignonChoice Choice() const;

    QButtonGroup* rgWindowPosition = nullptr;
    QButtonGroup* rgWindowSize = nullptr;
    QButtonGroup* rgBackColor = nullptr;
    QRadioButton* rbBackCurrent = nullptr;
    QRadioButton* rbBackSelectNew = nullptr;
    QGroupBox* gbxIntroText = nullptr;
    QPushButton* btnChangeFont = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnDefaults = nullptr;

    void ChooseBackColor(int index);
    void ChooseIntroFont();
    void btnOKClick();
    void btnDefaultsClick();

private:
    void updateWidgets();
    void LoadFromSettings();

    TSignonWindow* FSignon;
    int FBackColor = 0;
    TSignonFont FFont;
};

// Opens the dialog modally for `signon`; returns the dialog's result.
int ShowSignonProperties(TSignonWindow* signon);
