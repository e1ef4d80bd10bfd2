#pragma once
// TWidgetBrokerUi: the windowed program's side of the broker: the busy cursor, the "Halden
// Sign-on" dialog, the division choice, the "System Use Notification" window and the SSH
// tunnel's user name and password, all modal through RunModal, the single-sign-on token
// (TQJNSSOiFrm) and the wait for the server.
//
// Waiting: the windows go on painting while a call waits (input waits for the call to end);
// after WaitBoxDelay the application-modal TfrmServerWait shows the seconds waited, takes the
// input in place of every other window, and its Cancel ends the call as a time-out.
//
// Install once a QApplication exists; user-interface thread only.

#include "brokerhooks.h"

#include <QPointer>

class TfrmServerWait;

class TWidgetBrokerUi : public TBrokerUi {
public:
    static constexpr std::chrono::milliseconds WaitBoxDelay{2000};
    static constexpr std::chrono::milliseconds WaitSliceLength{50};

    bool BeginBusyCursor() override;
    void RestoreDefaultCursor() override;
    // Prepares the dialog on the server; when the server has the user signed on already, no
    // dialog is shown (`shown` false) and the answer is true.
    bool RunSignonDialog(TRPCBroker& broker, bool* shown) override;
    QString ChooseDivision(const QStringList& lines, int preselected) override;
    void ShowSignonMessage(TRPCBroker& broker) override;
    QString AskSSHUsername() override;
    QString AskPlinkPassword() override;
    QString RequestSignOnToken(TRPCBroker& broker) override;

    std::chrono::milliseconds WaitSlice() override { return WaitSliceLength; }
    bool CallWaiting(std::chrono::milliseconds elapsed) override;
    void CallWaitEnded() override;
    // The waiting box while it is shown, else nullptr.
    TfrmServerWait* WaitBox() const;

private:
    void ShowWaitBox();

    QPointer<TfrmServerWait> FWaitBox;
    bool FArrowCursor = false;
};

// Installs one process-wide TWidgetBrokerUi.
void InstallWidgetBrokerUi();
