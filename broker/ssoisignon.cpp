#include "ssoisignon.h"

#include "brokerhooks.h"
#include "exceptions.h"
#include "rpcbroker.h"
#include "ssoisettings.h"
#include "ssoitoken.h"

QString TakeSignOnToken(TRPCBroker& b) {
    const TQJNSSOiToken token([&b] { return BrokerUi().RequestSignOnToken(b); });
    b.SSOiToken = token.SSOiToken;
    b.SSOiADUPN = token.SSOiADUPN;
    b.SSOiLogonName = token.SSOiLogonName;
    b.SSOiSECID = token.SSOiSECID;
    return token.SSOiToken;
}

void BindIAMUser(TRPCBroker& b) {
    // A call clears the sign-on's error text, which must still say why the sign-on failed.
    const QString errorText = b.LogIn.ErrorText;
    try {
        b.RemoteProcedure = QStringLiteral("ZKS IAM BIND USER");
        b.Param[0].PType = TParamType::literal;
        b.Param[0].Value = b.SSOiSECID;
        // Read just before the call: the credential stays in the settings, not in the broker.
        b.Param[1].PType = TParamType::literal;
        b.Param[1].Value = SSOiSettingValue(SSOiSetting::BindCredential);
        if (!b.SSOiADUPN.isEmpty()) {
            b.Param[2].PType = TParamType::literal;
            b.Param[2].Value = b.SSOiADUPN;
        }
        b.Call();
    } catch (const Exception&) {
        // The sign-on stands; the identity is offered again at the next token sign-on.
    }
    b.LogIn.ErrorText = errorText;
}
