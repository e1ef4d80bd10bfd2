#pragma once
// TQJNSSOiToken: a single-sign-on token (the identity service's SAML 2 assertion as text) and the
// three attributes the sign-on sends on: the user principal name, the subject identifier and the
// identity service's security identifier. Built with a way to obtain a token, it asks for one at
// once; every CR and LF of the token is removed before the attributes are read. Destroying it
// clears the token.
//
// Widget-free; the token request itself lives with the desktop (TQJNSSOiFrm).

#include <QString>
#include <functional>

namespace SSOiMarker {
inline const QString ADUPN = QStringLiteral("<saml:Attribute Name=\"upn\"");
inline const QString LogonName = QStringLiteral("urn:oasis:names:tc:xspa:1.0:subject:subject-id");
inline const QString SECID = QStringLiteral("urn:qz:vrm:iam:secid");
} // namespace SSOiMarker

class TQJNSSOiToken {
public:
    // Obtains the token from `obtain` (an empty answer is no token).
    explicit TQJNSSOiToken(const std::function<QString()>& obtain);
    ~TQJNSSOiToken();
    TQJNSSOiToken(const TQJNSSOiToken&) = delete;
    TQJNSSOiToken& operator=(const TQJNSSOiToken&) = delete;

    QString SSOiToken;
    QString SSOiADUPN;
    QString SSOiLogonName;
    QString SSOiSECID;
};

// The value of the attribute after `marker`: the text after the marker's first occurrence, of
// that the text before the first "</saml:AttributeValue>", of that the text after the first
// "<saml:AttributeValue>". Empty when the marker or either tag is missing.
QString SSOiAttribute(const QString& token, const QString& marker);
// `text` without any CR or LF.
QString WithoutLineBreaks(QString text);

// The WS-Trust 1.3 request for a token: a SOAP 1.1 envelope whose RequestSecurityToken names the
// program on the workstation ("https://" + workstation + "/Corvid_RPC_Broker/" + program file
// name), the identity service's issuer and the Validate request type.
QString SSOiTokenRequest(const QString& workstation, const QString& programFile,
                         const QString& issuer);
