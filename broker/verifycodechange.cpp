/*
 * Checks the three typed codes locally before the server sees them and turns each outcome into a
 * step for the dialog to apply. The mismatch count and the help text live on between calls. Both
 * server calls use the one shared broker, so its Results are read straight after each Call().
 */
#include "verifycodechange.h"

#include "rpcbroker.h"
#include "scrambler.h"

namespace {
constexpr int kMismatchesBeforeClearing = 3;
}

QString TVerifyCodeChange::NotChanged(const QString& specific) {
    return QStringLiteral("Your VERIFY code was not changed.") + u'\r' + specific + u'\r';
}

TVCStep TVerifyCodeChange::Submit(const QString& oldCode, const QString& newCode,
                                  const QString& confirmation) {
    const QString oldU = oldCode.toUpper(), newU = newCode.toUpper(),
                  confirmU = confirmation.toUpper();
    TVCStep step;
    // Tested first, so an unchanged code does not count as a mismatch; two empty boxes also end
    // here.
    if (oldU == newU) {
        step.Message = NotChanged(QStringLiteral("The new code is the same as the current one."));
        step.ClearNew = step.ClearConfirm = true;
        return step;
    }
    if (newU != confirmU) {
        // Mismatches 1 to 3 empty only the confirmation; from the 4th on both boxes are emptied,
        // until NewCodeLeftChanged() resets the count.
        if (++FMismatches <= kMismatchesBeforeClearing) {
            step.Message =
                NotChanged(QStringLiteral("The confirmation code does not match.  Try again."));
            step.ClearConfirm = true;
            step.Focus = TVCField::Confirm;
        } else {
            step.Message = NotChanged(QStringLiteral("The confirmation code does not match."));
            step.ClearNew = step.ClearConfirm = true;
        }
        return step;
    }
    FBroker.RemoteProcedure = QStringLiteral("ZKS CVC");
    FBroker.Param[0].PType = TParamType::literal;
    FBroker.Param[0].Value =
        ScrambleText(oldU) + u'^' + ScrambleText(newU) + u'^' + ScrambleText(confirmU);
    FBroker.Call();
    const TResultLines& a = FBroker.Results;
    if (!a.isEmpty() && a[0] == u"0") {
        FBroker.User.VerifyCodeChngd = true;
        step.Changed = true;
        step.Plain = true;
        step.Message = QStringLiteral("Your VERIFY CODE has been changed");
        return step;
    }
    // The second result line is the server's reason; without one the reason stays blank.
    step.Message = NotChanged(a.size() > 1 ? a[1] : QString());
    step.ClearNew = step.ClearConfirm = true;
    return step;
}

QString TVerifyCodeChange::HelpText(bool oldCodeKnown) {
    if (!FHelpLoaded) {
        FBroker.RemoteProcedure = QStringLiteral("ZKS AV HELP");
        FBroker.Call();
        FHelpRules = FBroker.Results.value(0);
        // Set only after the call returned, so a broker error leaves the fetch to be tried again
        // next time.
        FHelpLoaded = true;
    }
    QString text = QStringLiteral("Enter a new verify code and then confirm it.") +
                   QStringLiteral("\r\r") + FHelpRules;
    if (!oldCodeKnown)
        text =
            QStringLiteral("Enter your current verify code first.") + QStringLiteral("\r\n") + text;
    return text;
}
