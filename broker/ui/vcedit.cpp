/*
 * Both entry points run the same modal dialog, and a broker error it kept is handled only after it
 * has closed.
 */
#include "vcedit.h"

#include "frmvcedit.h"
#include "modalrunner.h"
#include "rpcbroker.h"

#include <QApplication>

bool TVCEdit::ChangeVC() {
    return Run(QString());
}

bool TVCEdit::ChangeVCKnowOldVC(const QString& oldVerifyCode) {
    return Run(oldVerifyCode.size() >= 8 ? oldVerifyCode : QString());
}

bool TVCEdit::Run(const QString& oldCode) {
    TfrmVCEdit dialog(RPCBroker, oldCode, QApplication::activeWindow());
    RunModal(dialog);
    if (const auto& error = dialog.Failure()) {
        RPCBroker.RPCBError = error->Message();
        // A handler takes precedence over semRaise: when one is set, nothing is thrown here and
        // the caller gets false.
        if (RPCBroker.OnRPCBFailure)
            RPCBroker.OnRPCBFailure(RPCBroker);
        else if (RPCBroker.ShowErrorMsgs == TShowErrorMsgs::semRaise)
            throw *error;
        return false;
    }
    return dialog.Changed();
}
