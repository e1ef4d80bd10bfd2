/*
 * Each event's delivery runs inside DeliverShowingErrors, which returns the receiver's own answer
 * when nothing is thrown, and false once the text of an Exception or a std::exception has been
 * shown.
 */
#include "pellinorapplication.h"

#include "exceptions.h"
#include "messagebox.h"

namespace {

void ShowError(const QString& message) {
    TopMessageBox(message, QApplication::applicationDisplayName(), MsgBox::IconError | MsgBox::Ok);
}

} // namespace

bool DeliverShowingErrors(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const Exception& e) {
        ShowError(e.Message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool TPellinorApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}
