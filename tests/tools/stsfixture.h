#pragma once
// What the single-sign-on tests need: certificates made with the openssl program in a temporary
// folder, a real halden-sts process, and the broker's identity-service settings pointed at them.
//
// TTestCertificates (all PEM, RSA 2048, valid for two days): "ca" signs the service's TLS
// certificate "sts" (localhost, 127.0.0.1) and the user's client certificate "anna" (CN
// anna.praxis@halden.test, UID PRAXIS.ANNA, serialNumber 1010001) and "jonas" (serialNumber
// 1020002) and "chidi" (serialNumber 1030003); "otherca" signs "stranger" (a client certificate no
// service trusts) and "othersts" (a service certificate nobody pins). Each name has NAME.pem and
// NAME.key.
//
// Used on the test's main thread.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TTestCertificates {
public:
    // Makes them all; false with the openssl output in `error`.
    bool Make(QString* error);
    QString Pem(const QString& name) const;
    QString Key(const QString& name) const;
    QString Dir() const { return FDir.path(); }

private:
    bool Run(const QStringList& arguments, QString* error) const;
    bool Issue(const QString& name, const QString& ca, const QString& subject,
               const QString& extensions, QString* error) const;
    QTemporaryDir FDir;
};

class THaldenStsProcess {
public:
    ~THaldenStsProcess();
    // halden-sts on a free loopback port with `arguments` added.
    bool Start(const QStringList& arguments, QString* error);
    int Port() const { return FPort; }
    QString Url() const;

private:
    std::unique_ptr<QProcess> FProcess;
    int FPort = 0;
};

// The broker's identity-service settings: the service's address, its CA, the user's certificate
// and key (empty names remove them) and the bind credential.
void SetIdentityServiceSettings(const QString& url, const QString& caPem, const QString& certPem,
                                const QString& keyPem, const QString& bindCredential = {});
void ClearIdentityServiceSettings();
