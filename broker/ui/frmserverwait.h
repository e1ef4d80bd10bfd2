#pragma once
// TfrmServerWait: "Waiting for the server…" with the seconds waited so far and a Cancel, shown
// while a call waits longer than a moment. The broker's wait drives it (TWidgetBrokerUi): it is
// shown application-modal without a loop of its own, so input reaches the box and no other
// window while the broker goes on waiting. Cancel, Escape and the close button only mark it
// cancelled; the broker then ends the call and closes the box.

#include <QDialog>
#include <chrono>

class QLabel;
class QPushButton;

class TfrmServerWait : public QDialog {
    Q_OBJECT
public:
    inline static const QString Caption = QStringLiteral("Halden Server");

    explicit TfrmServerWait(QWidget* parent = nullptr);

    // Shows the whole seconds of `elapsed`.
    void SetElapsed(std::chrono::milliseconds elapsed);
    bool Cancelled() const { return FCancelled; }

    QLabel* lblWaiting = nullptr;
    QLabel* lblElapsed = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void reject() override;

private:
    void updateWidgets();

    bool FCancelled = false;
};
