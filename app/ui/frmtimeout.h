#pragma once
// TfrmTimeout, "PLR Timeout": the warning before the program closes for inactivity. It brings
// the program to the front, beeps and counts down from 20, showing 20 for the first five
// seconds (a second beep), then one less each second; at 0 it closes. "Don't Close PLR" (also
// Escape) closes it with Continued() true. The count-down rules are TTimeoutCountdown's.
// User-interface thread only.

#include "timeoutrules.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

class TfrmTimeout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTimeout(QWidget* parent = nullptr);

    bool Continued() const { return FContinue; }
    int Count() const { return FCountdown.Count(); }

    QLabel* lblCount = nullptr;
    QLabel* lblHeading = nullptr;
    QLabel* lblText = nullptr;
    QPushButton* btnContinue = nullptr;
    // Exposed so tests can read its interval and step it.
    QTimer timCountDown;

    void timCountDownTimer();
    void btnContinueClick();

    // Any way of dismissing the dialog (Escape included) means the user is there.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateWidgets();

    TTimeoutCountdown FCountdown;
    bool FContinue = false;
};
