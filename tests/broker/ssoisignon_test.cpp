// The single-sign-on steps of the sign-on against a scripted peer: the token's attributes copied
// into the broker, and "ZKS IAM BIND USER" after a dialog sign-on that followed a refused token,
// on test systems only.

#include "brokerfixture.h"
#include "brokerhooks.h"
#include "registry.h"
#include "ssoisettings.h"

namespace {

// Carries a upn and a secid but no logon name, and has a line break inside, so that both the
// missing attribute and the removal of breaks can be checked.
const QString kToken = QStringLiteral(
    "<saml:Assertion>\r\n<saml:Attribute Name=\"upn\"><saml:AttributeValue>anna@halden.test"
    "</saml:AttributeValue></saml:Attribute><saml:Attribute "
    "Name=\"urn:qz:vrm:iam:secid\"><saml:AttributeValue>1010001</saml:AttributeValue>"
    "</saml:Attribute></saml:Assertion>");

// A token the server refuses, then a dialog that signs on.
class TBindingUi : public TBrokerUi {
public:
    QString Token = kToken;
    QString RequestSignOnToken(TRPCBroker&) override { return Token; }
    // Reports a dialog that was shown and succeeded, without sending any codes to the peer.
    bool RunSignonDialog(TRPCBroker&, bool* shown) override {
        *shown = true;
        return true;
    }
};

class SSOiSignonTest : public BrokerTest {
protected:
    // Prepares the way to a bind: no codes, a token that the server answers with user number "0",
    // and the credential that the bind request has to carry.
    SSOiSignonTest() {
        SetBrokerUi(&FUi);
        FBroker.AccessVerifyCodes.clear();
        FPeer.On(
            QStringLiteral("ZKS ESSO VALIDATE"),
            TPeerReply::Lines({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::IamClient,
                           SSOiSetting::BindCredential, QStringLiteral("CRED-1"));
    }
    ~SSOiSignonTest() override {
        SetBrokerUi(nullptr);
        // The registry value is not part of the fixture object and would otherwise remain for
        // later tests.
        DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::IamClient,
                            SSOiSetting::BindCredential);
    }
    TBindingUi FUi;
};

TEST_F(SSOiSignonTest, TokenAndAttributesReachTheBroker) {
    FBroker.SetConnected(true);
    EXPECT_EQ(FBroker.SSOiADUPN, QStringLiteral("anna@halden.test"));
    EXPECT_EQ(FBroker.SSOiSECID, QStringLiteral("1010001"));
    EXPECT_EQ(FBroker.SSOiLogonName, QString());
    // The token went without its line breaks, and the broker does not keep it.
    const auto validate = FPeer.RequestsNamed(QStringLiteral("ZKS ESSO VALIDATE"));
    ASSERT_EQ(validate.size(), 1u);
    QString sent;
    // Joins the pieces in the order sent, since the token travels as subscript and value pairs.
    for (const auto& [subscript, piece] : validate[0].Request.Params.at(0).Pairs)
        sent += piece;
    // Works on a copy, because remove changes the string in place and kToken is constant.
    EXPECT_EQ(sent, QString(kToken).remove(QStringLiteral("\r\n")));
    EXPECT_EQ(FBroker.SSOiToken, QString());
}

TEST_F(SSOiSignonTest, DialogSignOnAfterARefusedTokenBindsOnTestSystemsOnly) {
    struct TCase {
        const char* Name;
        bool Production;
        QString Upn;
        int Binds;
    };
    // On a test system the bind is sent with or without a upn; on a production system it is not
    // sent at all.
    for (const TCase& c :
         {TCase{"test system", false, QStringLiteral("anna@halden.test"), 1},
          TCase{"no upn", false, QString(), 1}, TCase{"production", true, QString(), 0}}) {
        // Renaming the attribute removes the marker that the upn is found by, while the secid
        // stays readable.
        FUi.Token = c.Upn.isEmpty() ? QString(kToken).replace(QStringLiteral("\"upn\""),
                                                              QStringLiteral("\"nope\""))
                                    : kToken;
        // The sixth line is "0", so the user is not signed on already and the token and dialog
        // steps are reached. The eighth line tells production from test.
        const QStringList setup = {
            QStringLiteral("S"), QStringLiteral("V"),
            QStringLiteral("U"), QString(),
            QString(),           QStringLiteral("0"),
            QStringLiteral("D"), c.Production ? QStringLiteral("1") : QStringLiteral("0")};
        FPeer.On(QStringLiteral("ZKS SIGNON SETUP"), TPeerReply::Lines(setup));
        const int before = FPeer.CountOf(QStringLiteral("ZKS IAM BIND USER"));
        // A fresh broker for each case, so no token attributes carry over from the case before.
        TRPCBroker b;
        b.SetServer(QStringLiteral("127.0.0.1"));
        b.SetListenerPort(FPeer.Port());
        b.SetConnected(true);
        ASSERT_TRUE(b.Connected()) << c.Name;
        EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS IAM BIND USER")) - before, c.Binds) << c.Name;
        if (c.Binds == 0) continue;
        const TPeerRequest bind = FPeer.RequestsNamed(QStringLiteral("ZKS IAM BIND USER")).back();
        EXPECT_EQ(bind.Literal(0), QStringLiteral("1010001")) << c.Name;
        EXPECT_EQ(bind.Literal(1), QStringLiteral("CRED-1")) << c.Name;
        // A missing upn is left out rather than sent empty: two parameters instead of three.
        EXPECT_EQ(bind.Request.Params.size(), c.Upn.isEmpty() ? 2u : 3u) << c.Name;
        if (!c.Upn.isEmpty()) {
            EXPECT_EQ(bind.Literal(2), c.Upn) << c.Name;
        }
    }
}

} // namespace
