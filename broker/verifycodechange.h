#pragma once
// The rules of the verify-code change dialog: same code, mismatched confirmations (counted;
// the fourth in a row clears the new code too), the server's "ZKS CVC" with the three codes
// scrambled, and the help text from "ZKS AV HELP" (fetched once). The dialog applies each step:
// the message to show, which boxes to empty and where the focus goes.
//
// Codes are only held for the call. Broker errors propagate. User-interface thread only.

#include <QString>

class TRPCBroker;

enum class TVCField { Old, New, Confirm };

struct TVCStep {
    bool Changed = false; // the server changed the code: the dialog closes with success
    QString Message;      // the box to show
    bool Plain = false;   // a plain message rather than a warning
    bool ClearNew = false;
    bool ClearConfirm = false;
    TVCField Focus = TVCField::New;
};

class TVerifyCodeChange {
public:
    explicit TVerifyCodeChange(TRPCBroker& broker)
        : FBroker(broker) {}

    // OK with the three texts as typed (they are upper-cased here).
    TVCStep Submit(const QString& oldCode, const QString& newCode, const QString& confirmation);
    // Leaving the new-code box after changing it starts the mismatch count again.
    void NewCodeLeftChanged() { FMismatches = 0; }
    int Mismatches() const { return FMismatches; }

    // The help text; the server's rules are fetched on first use.
    QString HelpText(bool oldCodeKnown);

    // "Your VERIFY code was not changed." CR text CR.
    static QString NotChanged(const QString& specific);
    static QString CancelledText() {
        return NotChanged(QStringLiteral("You chose to cancel the change."));
    }

private:
    TRPCBroker& FBroker;
    int FMismatches = 0;
    bool FHelpLoaded = false;
    QString FHelpRules;
};
