#include "brokerui.h"

#include "exceptions.h"
#include "frmsignon.h"
#include "frmsignonmsg.h"
#include "modalrunner.h"
#include "rpcbroker.h"
#include "seldivform.h"
#include "signondialogroute.h"

#include <QApplication>
#include <QPointer>

namespace {

// The introductory text; a failure leaves it empty (the codes can still be typed).
QString IntroOrEmpty(TRPCBroker& broker) {
    try {
        return IntroText(broker);
    } catch (const Exception&) {
        return {};
    }
}

void BringToFront(QWidget* window) {
    if (!window) return;
    window->raise();
    window->activateWindow();
}

} // namespace

bool TWidgetBrokerUi::BeginBusyCursor() {
    if (QApplication::overrideCursor()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return true;
}

void TWidgetBrokerUi::RestoreDefaultCursor() { QApplication::restoreOverrideCursor(); }

bool TWidgetBrokerUi::RunSignonDialog(TRPCBroker& broker, bool* shown) {
    *shown = false;
    const QPointer<QWidget> previous = QApplication::activeWindow();
    TfrmSignon dialog(broker);
    const TSignonSetup setup = PrepareSignonDialog(broker);
    if (!setup.ShowDialog) return setup.SignedOnAlready;
    dialog.SetSetup(setup);
    dialog.SetIntroText(IntroOrEmpty(broker));
    *shown = true;
    BringToFront(&dialog);
    RunModal(dialog);
    BringToFront(previous);
    return dialog.SignedOn();
}

QString TWidgetBrokerUi::ChooseDivision(const QStringList& lines, int preselected) {
    return RunDivisionDialog(lines, preselected);
}

void TWidgetBrokerUi::ShowSignonMessage(TRPCBroker& broker) {
    const QPointer<QWidget> previous = QApplication::activeWindow();
    TfrmSignonMsg window;
    window.SetIntroText(IntroOrEmpty(broker));
    window.SetConnectionText(SignonConnectionText(broker));
    RunModal(window);
    BringToFront(previous);
}

void InstallWidgetBrokerUi() {
    static TWidgetBrokerUi ui;
    SetBrokerUi(&ui);
}
