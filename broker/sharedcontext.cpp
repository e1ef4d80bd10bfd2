/*
 * Moves a signed-on user between a broker and the shared context, in both directions. Inwards,
 * UseContextAtSignOn reads the context's token through GetCCOWtoken and turns it into a login
 * handle. Outwards, PublishSignedOnUser fetches a token from the server, joins the context and
 * commits the user's items. Both leave the token in the process-wide values and the user's
 * identity in the broker's CCOW properties, against which IsUserContextPending later measures a
 * proposed change.
 */
#include "sharedcontext.h"

#include "contextor.h"
#include "messagebox.h"
#include "rpcbroker.h"

namespace {

struct TProcessContext {
    QString LoginToken;
    QString LogonId;
    QString VaultLine1, VaultLine2;
};

TProcessContext& Process() {
    static TProcessContext values;
    return values;
}

// Lines count from 1; a line beyond the end reads as empty, so a short answer needs no check by
// the caller.
QString Line(const QStringList& lines, int n) {
    return n >= 1 && n <= lines.size() ? lines[n - 1] : QString();
}

QStringList RunBare(TRPCBroker& b, const QString& procedure) {
    b.RemoteProcedure = procedure;
    b.Call();
    return b.Results.toStringList();
}

// An absent item and an empty one look the same to the caller.
QString ValueOf(const TContextItemCollection& items, const QString& name) {
    const TContextItem* item = items.Present(name);
    return item ? item->Value : QString();
}

} // namespace

QString ContextLoginToken() {
    return Process().LoginToken;
}

void SetContextLoginToken(const QString& token) {
    Process().LoginToken = token;
}

void ClearContextLoginToken() {
    Process().LoginToken.clear();
}

QString ContextLogonId() {
    return Process().LogonId;
}

QString VaultPasscode() {
    return Process().VaultLine1 + Process().VaultLine2;
}

QString GetCCOWtoken(TRPCBroker& b, TContextor& contextor) {
    const TContextItemCollection context = contextor.GetCurrentContext();
    const QString token = ValueOf(context, CcowItem::LogonToken);
    if (!token.isEmpty()) b.MarkUserDefined();
    b.CCOWLogonIDName = CcowItem::LogonId;
    b.CCOWLogonName = CcowItem::LogonName;
    b.CCOWLogonVpid = CcowItem::Vpid;
    // Only an item that is present overwrites the broker's value; an absent one leaves the earlier
    // value in place.
    if (const TContextItem* item = context.Present(CcowItem::LogonId))
        b.CCOWLogonIDValue = item->Value;
    if (const TContextItem* item = context.Present(CcowItem::LogonName))
        b.CCOWLogonNameValue = item->Value;
    if (const TContextItem* item = context.Present(CcowItem::Vpid))
        b.CCOWLogonVpidValue = item->Value;
    return token;
}

bool IsUserCleared(TRPCBroker& b) {
    if (!b.Contextor) return false;
    if (ValueOf(b.Contextor->GetCurrentContext(), CcowItem::LogonId).isEmpty()) return true;
    b.MarkUserDefined();
    return false;
}

bool IsUserContextPending(TRPCBroker& b, const TContextItemCollection& pending) {
    if (!b.WasUserDefined()) return false;
    // One differing item is enough. A pending context without the logon item counts as a change
    // when the broker holds a value for it.
    return ValueOf(pending, CcowItem::LogonId) != b.CCOWLogonIDValue ||
           ValueOf(pending, CcowItem::LogonName) != b.CCOWLogonNameValue ||
           ValueOf(pending, CcowItem::Vpid) != b.CCOWLogonVpidValue ||
           ValueOf(pending, CcowItem::UserName) != b.User.Name;
}

bool WasUserDefined(const TRPCBroker& b) {
    return b.WasUserDefined();
}

QString FetchCCOWToken(TRPCBroker& b) {
    try {
        const QStringList token = RunBare(b, QStringLiteral("ZKS GET CCOW TOKEN"));
        const QStringList vault = RunBare(b, QStringLiteral("ZKS CCOW VAULT PARAM"));
        // Stored only after both calls have returned, so a failure in either leaves the earlier
        // identifier and passcode untouched.
        TProcessContext& p = Process();
        p.LogonId = Line(token, 2);
        p.VaultLine1 = Line(vault, 1);
        p.VaultLine2 = Line(vault, 2);
        return Line(token, 1);
    } catch (const Exception&) {
        return {};
    }
}

void PublishUserContext(const QString& userName, const QString& token, TContextor& contextor,
                        const QString& vpid, const QString& logonId) {
    contextor.StartContextChange();
    TContextItemCollection items;
    items.Add(CcowItem::LogonId, logonId);
    items.Add(CcowItem::LogonToken, token);
    items.Add(CcowItem::LogonName, userName);
    items.Add(CcowItem::Vpid, vpid);
    items.Add(CcowItem::UserName, userName);
    contextor.EndContextChange(true, items);
}

void PublishSignedOnUser(TRPCBroker& b) {
    // A token already in the process means the user came from the context or was published before,
    // so nothing is fetched again.
    if (!b.Contextor || !ContextLoginToken().isEmpty()) return;
    const QString token = FetchCCOWToken(b);
    if (token.isEmpty()) return;
    SetContextLoginToken(token);
    try {
        const std::unique_ptr<TContextor> control = b.Contextor->CreateControl();
        // The passcode here and the logon identifier below are what FetchCCOWToken has just
        // stored, so the fetch must come first.
        control->Run(BrokerLoginModuleLabel, VaultPasscode(), QStringLiteral("*"), true);
        PublishUserContext(b.User.Name, token, *control, b.User.Vpid, ContextLogonId());
        // Mirrors what was published, so that IsUserContextPending does not take this same user
        // for a change.
        b.CCOWLogonIDName = CcowItem::LogonId;
        b.CCOWLogonIDValue = ContextLogonId();
        b.CCOWLogonName = CcowItem::LogonName;
        b.CCOWLogonNameValue = b.User.Name;
        b.CCOWLogonVpid = CcowItem::Vpid;
        b.CCOWLogonVpidValue = b.User.Vpid;
        if (!b.User.Name.isEmpty()) b.MarkUserDefined();
    } catch (const std::exception&) {
        TopMessageBox(QStringLiteral("Problem with Contextor.Run"), QStringLiteral("Error"),
                      MsgBox::IconError | MsgBox::Ok);
    }
}

bool UseContextAtSignOn(TRPCBroker& b) {
    if (!b.StratumLogIn || !b.Contextor) return false;
    QString token;
    try {
        token = GetCCOWtoken(b, *b.Contextor);
    } catch (const Exception&) {
        // The manager is gone or refuses: the sign-on goes on as without a context.
    }
    // Stored even when empty: that drops a token left by an earlier sign-on and lets
    // PublishSignedOnUser fetch a new one.
    SetContextLoginToken(token);
    if (token.isEmpty()) return false;
    b.LogIn.LogInHandle = token;
    b.LogIn.Mode = TLoginMode::lmAppHandle;
    // Clearing this makes RunSignOn validate the handle at once instead of going to the token or
    // the dialog.
    b.StratumLogIn = false;
    return true;
}
