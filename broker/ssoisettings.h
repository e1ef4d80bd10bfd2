#pragma once
// Where the single-sign-on token is asked and with what: the token service's address (the
// first value of the local-machine key "Software\Halden\Common\IAM", else the built-in address
// on port 9301 whose host is a setting) and the identity service's own settings under
// "Software\Halden\Common\IAM\Client": the user's certificate and key for TLS client
// authentication, the CA certificates that vouch for the service, the hosts, the time-out and
// the client credential "ZKS IAM BIND USER" sends. A current-user value wins over the
// local-machine one. Read on each use, so a change applies at the next sign-on.

#include <QString>

namespace RegistryKey {
inline const QString IamClient = QStringLiteral("Software\\Halden\\Common\\IAM\\Client");
} // namespace RegistryKey

namespace SSOiSetting {
inline const QString ServiceHost = QStringLiteral("ServiceHost");       // default "localhost"
inline const QString IssuerHost = QStringLiteral("IssuerHost");         // default "localhost"
inline const QString Certificate = QStringLiteral("Certificate");       // PEM file
inline const QString Key = QStringLiteral("Key");                       // PEM file, unencrypted
inline const QString CACertificates = QStringLiteral("CACertificates"); // PEM file
inline const QString TimeoutSeconds = QStringLiteral("TimeoutSeconds"); // default 20
inline const QString BindCredential = QStringLiteral("BindCredential");
} // namespace SSOiSetting

// A value of the identity service's settings; empty when set nowhere.
QString SSOiSettingValue(const QString& name);
// The token service's address.
QString GetSTSServer();
// The built-in address: "https://" + ServiceHost + ":9301/STS/RequestSecurityToken".
QString BuiltInSTSServer();
// The identity service's SAML 2 issuer: "https://" + IssuerHost + "/Issuer/smtoken/SAML2".
QString SSOiIssuer();
// The request's time-out in milliseconds (1 to 300 s; 20 s unless set).
int SSOiTimeoutMs();
