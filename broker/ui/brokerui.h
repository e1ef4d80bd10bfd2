#pragma once
// TWidgetBrokerUi: the windowed program's side of the broker's sign-on: the busy cursor, the
// "Halden Sign-on" dialog, the division choice and the "System Use Notification" window, all
// modal through RunModal. The single-sign-on token is not asked here (the headless answer,
// none, stands).
//
// Install once a QApplication exists; user-interface thread only.

#include "brokerhooks.h"

class TWidgetBrokerUi : public TBrokerUi {
public:
    bool BeginBusyCursor() override;
    void RestoreDefaultCursor() override;
    // Prepares the dialog on the server; when the server has the user signed on already, no
    // dialog is shown (`shown` false) and the answer is true.
    bool RunSignonDialog(TRPCBroker& broker, bool* shown) override;
    QString ChooseDivision(const QStringList& lines, int preselected) override;
    void ShowSignonMessage(TRPCBroker& broker) override;
};

// Installs one process-wide TWidgetBrokerUi.
void InstallWidgetBrokerUi();
