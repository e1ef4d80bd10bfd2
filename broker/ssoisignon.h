#pragma once
// The single-sign-on steps of the sign-on: asking the installed TBrokerUi for a token and
// copying it and its attributes into the broker, and "ZKS IAM BIND USER", which links a dialog
// sign-on to the identity the token named, for next time.

#include <QString>

class TRPCBroker;

// The token (empty when none); SSOiToken, SSOiADUPN, SSOiLogonName and SSOiSECID receive it and
// its attributes.
QString TakeSignOnToken(TRPCBroker& broker);
// "ZKS IAM BIND USER" with SSOiSECID, the client credential setting and SSOiADUPN when not
// empty; every failure is ignored.
void BindIAMUser(TRPCBroker& broker);
