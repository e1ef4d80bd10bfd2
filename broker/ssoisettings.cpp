/*
 * Builds the single sign-on's addresses and time-out from registry settings, with a default
 * standing in for a missing or unusable value. Nothing is cached here, so each call reads the
 * registry again.
 */
#include "ssoisettings.h"

#include "registry.h"

namespace {

QString HostOr(const QString& name) {
    const QString host = SSOiSettingValue(name).trimmed();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

} // namespace

QString SSOiSettingValue(const QString& name) {
    const QString user =
        ReadRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::IamClient, name);
    return user.isEmpty()
               ? ReadRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::IamClient, name)
               : user;
}

// Keeps all that follows the first equals sign of the first line, so name=path?a=b gives path?a=b;
// a line without an equals sign counts as empty.
QString GetSTSServer() {
    // A missing key reads as one empty line, which falls through to the built-in address.
    const QString first = ReadRegistryValueList(TRegistryRoot::LocalMachine, RegistryKey::Iam)
                              .value(0)
                              .section(u'=', 1, -1)
                              .trimmed();
    return first.isEmpty() ? BuiltInSTSServer() : first;
}

QString BuiltInSTSServer() {
    return QStringLiteral("https://%1:9301/STS/RequestSecurityToken")
        .arg(HostOr(SSOiSetting::ServiceHost));
}

QString SSOiIssuer() {
    return QStringLiteral("https://%1/Issuer/smtoken/SAML2").arg(HostOr(SSOiSetting::IssuerHost));
}

int SSOiTimeoutMs() {
    bool ok = false;
    const int seconds = SSOiSettingValue(SSOiSetting::TimeoutSeconds).toInt(&ok);
    // A setting of 45 gives 45000; 0, 301 and text that is no whole number all give 20000.
    return ok && seconds >= 1 && seconds <= 300 ? seconds * 1000 : 20000;
}
