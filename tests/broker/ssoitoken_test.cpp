// The single-sign-on token as the broker reads it: the three-step attribute rule with its
// markers, line breaks removed, the token service's address and the token request.

#include "registry.h"
#include "ssoisettings.h"
#include "ssoitoken.h"

#include <gtest/gtest.h>

namespace {

QString Attr(const char* name, const char* value) {
    return QStringLiteral("<saml:Attribute Name=\"%1\"><saml:AttributeValue>%2"
                          "</saml:AttributeValue></saml:Attribute>")
        .arg(QString::fromLatin1(name), QString::fromLatin1(value));
}

const QString kUpn = Attr("upn", "anna@halden.test");
const QString kSubject = Attr("urn:oasis:names:tc:xspa:1.0:subject:subject-id", "PRAXIS.ANNA");
const QString kSecid = Attr("urn:qz:vrm:iam:secid", "1010001");

struct TCase {
    const char* Name;
    QString Token;
    const char* Upn;
    const char* Logon;
    const char* Secid;
};

class SSOiTokenCases : public ::testing::TestWithParam<TCase> {};

TEST_P(SSOiTokenCases, AttributesFollowTheMarkers) {
    const TCase& c = GetParam();
    const TQJNSSOiToken token([&] { return c.Token; });
    EXPECT_FALSE(token.SSOiToken.contains(u'\r') || token.SSOiToken.contains(u'\n'));
    EXPECT_EQ(token.SSOiADUPN, QString::fromLatin1(c.Upn));
    EXPECT_EQ(token.SSOiLogonName, QString::fromLatin1(c.Logon));
    EXPECT_EQ(token.SSOiSECID, QString::fromLatin1(c.Secid));
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, SSOiTokenCases,
    ::testing::Values(
        TCase{"AllThree", u"<a>" + kUpn + kSubject + kSecid + u"</a>", "anna@halden.test",
              "PRAXIS.ANNA", "1010001"},
        // Line breaks anywhere, also inside a value, are gone before the values are read.
        TCase{"LineBreaks",
              QString(kUpn).replace(QStringLiteral("anna@"), QStringLiteral("an\r\nna@")) +
                  u"\r\n" + kSubject + u"\n" +
                  QString(kSecid).replace(QStringLiteral("1010"), QStringLiteral("10\r10")),
              "anna@halden.test", "PRAXIS.ANNA", "1010001"},
        TCase{"NoUpn", kSubject + kSecid, "", "PRAXIS.ANNA", "1010001"},
        // "upn" as another attribute's value is not the marker, which ends at the quote.
        TCase{"UpnMarkerNeedsItsQuotes", Attr("upnx", "no") + kSecid, "", "", "1010001"},
        // The rule is textual: a marker without a value of its own reads the next one.
        TCase{"MarkerWithoutValueReadsOn",
              QStringLiteral("<saml:Attribute Name=\"upn\"/>") + kSecid, "1010001", "", "1010001"},
        TCase{"Empty", QString(), "", "", ""}),
    [](const ::testing::TestParamInfo<TCase>& p) { return std::string(p.param.Name); });

TEST(SSOiAttribute, ThreeStepsOnFirstOccurrences) {
    // After the marker, before the first closing tag, after the first opening tag before it.
    const QString text = QStringLiteral("M<saml:AttributeValue>x<saml:AttributeValue>y</"
                                        "saml:AttributeValue>z</saml:AttributeValue>");
    EXPECT_EQ(SSOiAttribute(text, QStringLiteral("M")), QStringLiteral("x<saml:AttributeValue>y"));
    EXPECT_EQ(SSOiAttribute(QStringLiteral("M</saml:AttributeValue><saml:AttributeValue>v"),
                            QStringLiteral("M")),
              QString());
}

TEST(SSOiSettings, NoIamValueGivesTheBuiltInAddress) {
    DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Iam, QStringLiteral("STS"));
    EXPECT_EQ(GetSTSServer(), QStringLiteral("https://localhost:9301/STS/RequestSecurityToken"));
    WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::IamClient,
                       SSOiSetting::ServiceHost, QStringLiteral("sts.clinic.test"));
    EXPECT_EQ(GetSTSServer(),
              QStringLiteral("https://sts.clinic.test:9301/STS/RequestSecurityToken"));
    // The first value of the key wins, its whole data (a query may hold "=").
    WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Iam, QStringLiteral("STS"),
                       QStringLiteral("https://a.test:1/x?y=z"));
    EXPECT_EQ(GetSTSServer(), QStringLiteral("https://a.test:1/x?y=z"));
    DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Iam, QStringLiteral("STS"));
    DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::IamClient,
                        SSOiSetting::ServiceHost);
}

TEST(SSOiTokenRequest, NamesTheProgramTheIssuerAndValidateInOrder) {
    const QString r =
        SSOiTokenRequest(QStringLiteral("ws1.clinic.test"), QStringLiteral("pellinor"),
                         QStringLiteral("https://iam.test/Issuer/smtoken/SAML2"));
    const QStringList parts = {
        QStringLiteral("<soapenv:Header/>"),
        QStringLiteral("<ns:Base><wss:TLS "),
        QStringLiteral("<wsa:Address>https://ws1.clinic.test/Corvid_RPC_Broker/pellinor"
                       "</wsa:Address>"),
        QStringLiteral("<ns:Issuer><wsa:Address "),
        QStringLiteral(">https://iam.test/Issuer/smtoken/SAML2</wsa:Address>"),
        QStringLiteral("<ns:RequestType>http://schemas.xmlsoap.org/ws/2005/02/trust/Validate"
                       "</ns:RequestType>")};
    qsizetype at = 0;
    for (const QString& part : parts) {
        const qsizetype found = r.indexOf(part, at);
        ASSERT_GE(found, 0) << part.toStdString();
        at = found + part.size();
    }
}

} // namespace
