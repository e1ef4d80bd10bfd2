// halden-sts: a security token service for the single sign-on. It listens for HTTPS on loopback
// (by default), authenticates the workstation's user by a TLS client certificate signed by the
// client CA, and answers the broker's WS-Trust Validate request with a SAML 2 assertion about
// that user, signed with the service's key. Prints "listening on HOST:PORT" first.
//
// Exit codes: 0 after SIGINT/SIGTERM ends it by the default action, 2 when it cannot start.

#include "stsserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <cstdio>

namespace {

// Prints the reason and returns the exit code for a failed start, so each check in main is a
// single return.
int Fail(const QString& text) {
    std::fprintf(stderr, "halden-sts: %s\n", text.toLocal8Bit().constData());
    return 2;
}

// On failure the output is left untouched and error names the path and the cause; on success error
// is not written. An empty file counts as read, and the checks on its content in main catch it.
bool ReadFile(const QString& path, QByteArray* data, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *data = file.readAll();
    return true;
}

// QSslKey has to be told the algorithm, so RSA is tried first and then EC. The result is a null
// key when neither fits, which includes an encrypted key, as no passphrase is passed. Callers must
// test isNull.
QSslKey PrivateKey(const QByteArray& pem) {
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) return key;
    }
    return {};
}

// Without def the option has no default and its value reads as empty, which is how main notices a
// required option that was left out.
QCommandLineOption Option(const char* name, const char* help, const char* value,
                          const char* def = nullptr) {
    QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help),
                         QString::fromLatin1(value));
    if (def) o.setDefaultValue(QString::fromLatin1(def));
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halden-sts"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLINOR_VERSION));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "halden-sts: the security token service for Pellinor's single sign-on. It answers the "
        "broker's WS-Trust Validate request (POST /STS/RequestSecurityToken over HTTPS) with a "
        "SAML "
        "2 assertion signed with XML Signature (RSA-SHA256, exclusive canonicalization, "
        "enveloped). "
        "The user is the holder of the TLS client certificate, which must be signed by the client "
        "CA: the attribute \"upn\" is the certificate subject's CN, the subject-id "
        "(urn:oasis:names:tc:xspa:1.0:subject:subject-id, also the assertion's NameID) its UID "
        "or else the CN, and the secid (urn:qz:vrm:iam:secid) its serialNumber; a certificate "
        "without CN or serialNumber is refused. halden-server verifies the assertion against "
        "--certificate."));
    // Defaults are texts like the user's own input and pass through the same checks below. The
    // signing key has none, because its fallback to --key is made when the files are read.
    p.addOptions({
        Option("port", "TCP port; 0 picks a free one. Default 9301.", "N", "9301"),
        Option("bind", "Address to listen on. Default 127.0.0.1.", "ADDR", "127.0.0.1"),
        Option("certificate",
               "The service's certificate (PEM; a chain, the service's first) for TLS and the "
               "one halden-server checks assertions against. Required.",
               "FILE"),
        Option("key", "The private key of --certificate (PEM, unencrypted). Required.", "FILE"),
        Option("signing-key",
               "The key assertions are signed with (PEM). Default: --key. halden-server's "
               "--iam-certificate must then be this key's certificate.",
               "FILE"),
        Option("client-ca",
               "The CA certificates (PEM) that sign the users' client certificates; no other "
               "CA is trusted. Required.",
               "FILE"),
        Option("issuer", "The assertions' Issuer. Default https://localhost/Issuer/smtoken/SAML2.",
               "URL", "https://localhost/Issuer/smtoken/SAML2"),
        Option("audience",
               "The assertions' Audience: the name halden-server expects (its --iam-audience). "
               "Default halden-server.",
               "NAME", "halden-server"),
        Option("lifetime", "Seconds an assertion is valid from its issue. Default 300.", "SECONDS",
               "300"),
    });
    p.addHelpOption();
    p.addVersionOption();
    p.process(app);

    QString error;
    // Testing the value rather than isSet also refuses an option given with empty text, as in
    // "--key=".
    for (const char* required : {"certificate", "key", "client-ca"})
        if (p.value(QString::fromLatin1(required)).isEmpty())
            return Fail(
                QStringLiteral("--%1 is required (see --help)").arg(QString::fromLatin1(required)));
    bool ok = false;
    const int port = p.value(QStringLiteral("port")).toInt(&ok);
    // Checked as an int before the cast to quint16, which would turn 65537 into port 1.
    if (!ok || port < 0 || port > 65535) return Fail(QStringLiteral("--port needs 0 to 65535"));
    TStsSettings settings;
    // toInt sets ok anew, so the port's result doesn't carry over. Text that is not a number gives
    // 0 with ok false, and both 0 and negative lifetimes are refused, since such an assertion
    // would have expired at its issue.
    settings.LifetimeSeconds = p.value(QStringLiteral("lifetime")).toInt(&ok);
    if (!ok || settings.LifetimeSeconds < 1 || settings.LifetimeSeconds > 24 * 3600)
        return Fail(QStringLiteral("--lifetime needs 1 to 86400 seconds"));
    settings.Issuer = p.value(QStringLiteral("issuer"));
    settings.Audience = p.value(QStringLiteral("audience"));

    QByteArray certPem, keyPem, caPem;
    // Reading stops at the first file that fails, so error describes that one.
    if (!ReadFile(p.value(QStringLiteral("certificate")), &certPem, &error) ||
        !ReadFile(p.value(QStringLiteral("key")), &keyPem, &error) ||
        !ReadFile(p.value(QStringLiteral("client-ca")), &caPem, &error))
        return Fail(error);
    // The TLS key signs the assertions unless --signing-key names another file, whose content then
    // replaces it. In that case the certificate used to check assertions must belong to the
    // signing key, not to the TLS one.
    settings.SigningKeyPem = keyPem;
    if (p.isSet(QStringLiteral("signing-key")) &&
        !ReadFile(p.value(QStringLiteral("signing-key")), &settings.SigningKeyPem, &error))
        return Fail(error);
    // fromData returns an empty list when the text holds no certificate, so a wrong file shows up
    // in the checks below and not as a read error. The order within the file is kept, which is why
    // the service's own certificate has to come first.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certPem, QSsl::Pem);
    const QList<QSslCertificate> clientCas = QSslCertificate::fromData(caPem, QSsl::Pem);
    const QSslKey key = PrivateKey(keyPem);
    if (chain.isEmpty()) return Fail(QStringLiteral("--certificate holds no PEM certificate"));
    if (clientCas.isEmpty()) return Fail(QStringLiteral("--client-ca holds no PEM certificate"));
    if (key.isNull()) return Fail(QStringLiteral("--key holds no readable private key"));
    // Parsed here only as a test, as the settings carry the PEM text on. A bad file then stops the
    // start with a clear message before the port is opened. Without --signing-key this is the same
    // text as --key and passes again.
    if (PrivateKey(settings.SigningKeyPem).isNull())
        return Fail(QStringLiteral("--signing-key holds no readable private key"));

    // A copy of the default configuration, altered for this server alone. Setting the CA list
    // replaces the system's authorities instead of adding to them; with those left in, a
    // certificate from any public CA could name a user.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Only the client CA vouches for users, and a client without a certificate is not served.
    tls.setCaCertificates(clientCas);
    // Has to be set explicitly: the default for a server socket asks for a client certificate but
    // accepts a connection without one.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);

    // TLS is set up before listening, so that no connection can be taken without it.
    TStsServer server(settings);
    server.sslSetup(tls);
    const QHostAddress address(p.value(QStringLiteral("bind")));
    // The text must be a numeric address; a host name gives a null address and is refused. Other
    // than halden-context, this service may be bound beyond loopback.
    if (address.isNull()) return Fail(QStringLiteral("--bind needs an IP address"));
    // The result is the port actually bound, with 0 meaning failure. It can't be confused with a
    // requested port 0, which yields the number the system picked.
    const quint16 listening = server.listen(address, quint16(port));
    if (listening == 0)
        return Fail(QStringLiteral("cannot listen on %1:%2").arg(address.toString()).arg(port));
    // A caller that asked for port 0 learns the real one from this line. It is flushed at once
    // because output to a pipe is buffered and the event loop below doesn't return to empty it.
    std::fprintf(stdout, "listening on %s:%u\n", address.toString().toLocal8Bit().constData(),
                 unsigned(listening));
    std::fflush(stdout);
    return app.exec();
}
