#pragma once
// What the broker needs from the desktop without depending on widgets: the busy cursor, the
// interactive sign-on steps (messages go through TopMessageBox) and a say in waiting for the
// server. The application installs a widget-based implementation at start; without one the
// broker runs headless (no cursor and no dialog, so a sign-on that needs one is not completed;
// a wait for the server is one plain wait).
//
// Used on the broker's thread only.

#include <QString>
#include <QStringList>
#include <chrono>

class TRPCBroker;

class TBrokerUi {
public:
    virtual ~TBrokerUi() = default;

    // Shows the hourglass when the cursor is the default one; returns whether it did, so the
    // caller restores the default at the end.
    virtual bool BeginBusyCursor() { return false; }
    virtual void RestoreDefaultCursor() {}

    // The interactive sign-on: runs the dialog and reports whether the user signed on.
    // `shown` is false when no dialog was shown: none could be offered (false), or the server
    // had the workstation's user signed on already (true).
    virtual bool RunSignonDialog(TRPCBroker& broker, bool* shown) {
        (void)broker;
        *shown = false;
        return false;
    }

    // Lets the user choose among "(station) name" lines; returns the chosen line or empty text.
    // `preselected` is the index of the user's default, -1 for none. Without a dialog the
    // default division is taken, or the only one.
    virtual QString ChooseDivision(const QStringList& lines, int preselected) {
        if (preselected >= 0 && preselected < lines.size()) return lines[preselected];
        return lines.size() == 1 ? lines.first() : QString();
    }

    // A single-sign-on token from the workstation's identity service; empty when none.
    virtual QString RequestSignOnToken(TRPCBroker& broker) {
        (void)broker;
        return {};
    }

    // The SSH tunnel's user name and plink's password, when the command line gave none; empty
    // text is used as it is.
    virtual QString AskSSHUsername() { return {}; }
    virtual QString AskPlinkPassword() { return {}; }

    // The "System Use Notification" window of the token route.
    virtual void ShowSignonMessage(TRPCBroker& broker) { (void)broker; }

    // Waiting for the server. While an exchange waits for the server, the broker waits in slices
    // of WaitSlice() (zero, the headless default: in one piece, nothing is told) and after each
    // slice that brought nothing calls CallWaiting with the time since the exchange started.
    // Returning true cancels the exchange: it ends as a time-out (10060, the late answer drained
    // before the next call). CallWaitEnded follows once the exchange is over, however it ended,
    // when CallWaiting was called. The broker is busy meanwhile: nothing run from CallWaiting
    // may call it (TRPCBroker::CallInProgress() tells).
    virtual std::chrono::milliseconds WaitSlice() { return std::chrono::milliseconds::zero(); }
    virtual bool CallWaiting(std::chrono::milliseconds elapsed) {
        (void)elapsed;
        return false;
    }
    virtual void CallWaitEnded() {}
};

// The installed implementation (a headless one until the application installs its own).
TBrokerUi& BrokerUi();
// Installs `ui` (not owned; nullptr restores the headless default).
void SetBrokerUi(TBrokerUi* ui);

// Shows the hourglass for its lifetime when the cursor was the default.
class TBusyCursor {
public:
    explicit TBusyCursor(bool wanted = true)
        : FShown(wanted && BrokerUi().BeginBusyCursor()) {}
    ~TBusyCursor() {
        if (FShown) BrokerUi().RestoreDefaultCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool FShown;
};
