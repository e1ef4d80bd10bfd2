#include "brokerui.h"

#include "exceptions.h"
#include "frmserverwait.h"
#include "frmsignon.h"
#include "frmsignonmsg.h"
#include "frmssoi.h"
#include "modalrunner.h"
#include "rpcbroker.h"
#include "seldivform.h"
#include "signondialogroute.h"
#include "sshdialogs.h"

#include <QApplication>
#include <QEventLoop>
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

void TWidgetBrokerUi::RestoreDefaultCursor() {
    QApplication::restoreOverrideCursor();
}

bool TWidgetBrokerUi::RunSignonDialog(TRPCBroker& broker, bool* shown) {
    *shown = false;
    const QPointer<QWidget> previous = QApplication::activeWindow();
    const TSignonSetup setup = PrepareSignonDialog(broker);
    // Built only when it is shown: a workstation signed on already waits for no widgets.
    if (!setup.ShowDialog) return setup.SignedOnAlready;
    TfrmSignon dialog(broker);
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

QString TWidgetBrokerUi::AskSSHUsername() {
    return RunSSHUsernameDialog();
}

QString TWidgetBrokerUi::AskPlinkPassword() {
    return RunPlinkPasswordDialog();
}

QString TWidgetBrokerUi::RequestSignOnToken(TRPCBroker&) {
    if (!TQJNSSOiFrm::TokenServiceReachable()) return {};
    TQJNSSOiFrm window;
    return window.GetMyToken();
}

bool TWidgetBrokerUi::CallWaiting(std::chrono::milliseconds elapsed) {
    // While the program ends there is nothing left to paint or to show a box over.
    if (QCoreApplication::closingDown()) return false;
    if (!FWaitBox && elapsed < WaitBoxDelay) {
        // The windows repaint; input waits for the call to end, so none starts another.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return false;
    }
    if (!FWaitBox) ShowWaitBox();
    FWaitBox->SetElapsed(elapsed);
    // The box is application-modal: input reaches it and no other window.
    QCoreApplication::processEvents();
    return FWaitBox && FWaitBox->Cancelled();
}

void TWidgetBrokerUi::ShowWaitBox() {
    FWaitBox = new TfrmServerWait(QApplication::activeWindow());
    // While the box is up the arrow stands in for the call's hourglass: here the user can act.
    FArrowCursor = QApplication::overrideCursor() != nullptr;
    if (FArrowCursor) QApplication::changeOverrideCursor(Qt::ArrowCursor);
    FWaitBox->show();
    BringToFront(FWaitBox);
}

TfrmServerWait* TWidgetBrokerUi::WaitBox() const {
    return FWaitBox.data();
}

void TWidgetBrokerUi::CallWaitEnded() {
    if (FArrowCursor && QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    FArrowCursor = false;
    delete FWaitBox.data();
}

void InstallWidgetBrokerUi() {
    static TWidgetBrokerUi ui;
    SetBrokerUi(&ui);
}
