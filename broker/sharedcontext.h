#pragma once
// The broker's side of the shared clinical context: reading the login token a signed-on
// application left in the context, and publishing this broker's user after a sign-on of its
// own, so that other applications on the workstation can follow without codes.
//
// The login token, the user's logon identifier and the vault passcode are process-wide: one
// per program, whatever broker read or fetched them. Used on the broker's thread.

#include <QString>

class TContextItemCollection;
class TContextor;
class TRPCBroker;

namespace CcowItem {
inline const QString LogonToken = QStringLiteral("user.id.logon.haldentoken");
inline const QString LogonId = QStringLiteral("user.id.logon.haldenlogon");
inline const QString LogonName = QStringLiteral("user.id.logon.haldenname");
inline const QString Vpid = QStringLiteral("user.id.logon.vpid");
inline const QString UserName = QStringLiteral("user.co.name");
} // namespace CcowItem

// The application label the broker joins the context with to publish its user.
inline const QString BrokerLoginModuleLabel = QStringLiteral("BrokerLoginModule#");

// The process-wide values.
QString ContextLoginToken();
void SetContextLoginToken(const QString& token);
// Cleared when the dialog sign-on starts.
void ClearContextLoginToken();
QString ContextLogonId();
QString VaultPasscode(); // the two lines of the vault answer, joined

// The login token of the current context (empty when it holds none); fills the broker's CCOW
// name properties and, for the items present, their values.
QString GetCCOWtoken(TRPCBroker& broker, TContextor& contextor);
// True when the broker's contextor shows no signed-on user (the logon item absent or empty);
// false without a contextor.
bool IsUserCleared(TRPCBroker& broker);
// Whether a pending context change would change the user this broker signed on with; only
// once the user came from or went to the context. An item absent from the pending context
// reads as empty.
bool IsUserContextPending(TRPCBroker& broker, const TContextItemCollection& pending);
bool WasUserDefined(const TRPCBroker& broker);
// "ZKS GET CCOW TOKEN" and "ZKS CCOW VAULT PARAM": the token, keeping the logon identifier
// and the passcode process-wide; empty on any failure.
QString FetchCCOWToken(TRPCBroker& broker);
// One context change carrying the user's five items, committed.
void PublishUserContext(const QString& userName, const QString& token, TContextor& contextor,
                        const QString& vpid, const QString& logonId);

// After a sign-on of the broker's own (connect): with a contextor and no login token in the
// process yet, a fresh token is fetched and the user published through a new control of the
// contextor's manager. A failure shows "Problem with Contextor.Run"; the connect goes on.
void PublishSignedOnUser(TRPCBroker& broker);
// At sign-on, with StratumLogIn and a contextor: a login token in the context becomes the
// login handle. True when it did. A context that cannot be read gives no token.
bool UseContextAtSignOn(TRPCBroker& broker);
