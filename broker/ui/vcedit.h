#pragma once
// TVCEdit: changes the signed-on user's verify code through the "Change Halden Verify Code"
// dialog. Both calls return true only when the server changed the code. A broker error inside
// is recorded in the broker's RPCBError and handed to OnRPCBFailure, raised (semRaise) or
// swallowed (semQuiet). The broker is not owned.

class TRPCBroker;
class QString;

class TVCEdit {
public:
    explicit TVCEdit(TRPCBroker& broker)
        : RPCBroker(broker) {}

    // The old code is asked for too.
    bool ChangeVC();
    // The old code is filled in and locked when it has at least 8 characters.
    bool ChangeVCKnowOldVC(const QString& oldVerifyCode);

    TRPCBroker& RPCBroker;

private:
    bool Run(const QString& oldCode);
};
