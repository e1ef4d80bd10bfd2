/*
 * Sets up the identity side of the single sign-on tests: throwaway certificates, a running
 * halden-sts and the settings that point a broker at it. Certificates are made by the openssl
 * program in a temporary directory, under two separate CAs so that tests have both accepted and
 * refused ones. Their paths are then passed to the service as arguments and to the broker through
 * registry values. The certificates must be made before the service starts, and the service must
 * be listening before its URL is used, since the port is known only then.
 */
#include "stsfixture.h"

#include "registry.h"
#include "ssoisettings.h"
#include "testenv.h"

#include <QFile>

namespace {

const QString kServerExtensions =
    QStringLiteral("basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n"
                   "extendedKeyUsage=serverAuth\nkeyUsage=critical,digitalSignature,"
                   "keyEncipherment\n");
// Allows client authentication only, so a user's certificate cannot stand in for the service's,
// nor the other way round.
const QString kClientExtensions = QStringLiteral(
    "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\nkeyUsage=critical,digitalSignature\n");

} // namespace

// Runs in the temporary directory, so callers can pass bare file names. Both output channels are
// merged so that the error text holds whatever openssl printed.
bool TTestCertificates::Run(const QStringList& arguments, QString* error) const {
    QProcess p;
    p.setWorkingDirectory(FDir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when openssl could not be started, so a machine without it
    // ends up here too.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2")
                     .arg(arguments.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

// Writes name.key and name.pem. An empty `ca` makes a self-signed certificate and leaves
// `extensions` unused. Otherwise the files of that CA must already exist, because they sign the
// request.
bool TTestCertificates::Issue(const QString& name, const QString& ca, const QString& subject,
                              const QString& extensions, QString* error) const {
    const QString key = name + QStringLiteral(".key");
    const QString pem = name + QStringLiteral(".pem");
    // With -x509 openssl signs the certificate with its own new key, which makes it a root. -nodes
    // leaves the key without a passphrase, so nothing prompts for one.
    if (ca.isEmpty())
        return Run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    key, QStringLiteral("-out"), pem, QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-subj"), subject},
                   error);
    // Needs the full path, since this process does not run in the temporary directory as openssl
    // does.
    QFile ext(FDir.filePath(name + QStringLiteral(".ext")));
    if (!ext.open(QIODevice::WriteOnly) || ext.write(extensions.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write ") + ext.fileName();
        return false;
    }
    // The extensions must be on disk before openssl, a separate process, reads them.
    ext.close();
    const QString csr = name + QStringLiteral(".csr");
    // The first command makes the key and the request, and the second has the CA sign it, so &&
    // stops when there is no request to sign. The serial number comes from the name's hash, masked
    // to 31 bits so that it is not negative.
    return Run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                csr, QStringLiteral("-subj"), subject},
               error) &&
           Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr,
                QStringLiteral("-CA"), ca + QStringLiteral(".pem"), QStringLiteral("-CAkey"),
                ca + QStringLiteral(".key"), QStringLiteral("-set_serial"),
                QString::number(qHash(name) & 0x7fffffff), QStringLiteral("-out"), pem,
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                name + QStringLiteral(".ext")},
               error);
}

// Both CAs come first because the later certificates are signed with their files. The chain stops
// at the first failure, so `error` describes that one. The users' subjects carry the UPN in CN,
// the logon name in UID and the identity number in serialNumber. "stranger" repeats Anna's subject
// under the other CA.
bool TTestCertificates::Make(QString* error) {
    return Issue(QStringLiteral("ca"), {}, QStringLiteral("/CN=Pellinor Test CA"), QString(),
                 error) &&
           Issue(QStringLiteral("otherca"), {}, QStringLiteral("/CN=Other Test CA"), QString(),
                 error) &&
           Issue(QStringLiteral("sts"), QStringLiteral("ca"), QStringLiteral("/CN=localhost"),
                 kServerExtensions, error) &&
           Issue(QStringLiteral("othersts"), QStringLiteral("otherca"),
                 QStringLiteral("/CN=localhost"), kServerExtensions, error) &&
           Issue(QStringLiteral("anna"), QStringLiteral("ca"),
                 QStringLiteral("/CN=anna.praxis@halden.test/UID=PRAXIS.ANNA/"
                                "serialNumber=1010001"),
                 kClientExtensions, error) &&
           Issue(QStringLiteral("jonas"), QStringLiteral("ca"),
                 QStringLiteral("/CN=jonas.brandt@halden.test/UID=BRANDT.JONAS/"
                                "serialNumber=1020002"),
                 kClientExtensions, error) &&
           Issue(QStringLiteral("chidi"), QStringLiteral("ca"),
                 QStringLiteral("/CN=chidi.okafor@halden.test/UID=OKAFOR.CHIDI/"
                                "serialNumber=1030003"),
                 kClientExtensions, error) &&
           Issue(QStringLiteral("stranger"), QStringLiteral("otherca"),
                 QStringLiteral("/CN=anna.praxis@halden.test/UID=PRAXIS.ANNA/"
                                "serialNumber=1010001"),
                 kClientExtensions, error);
}

// Gives a full path, usable from any working directory, but does not check that such a certificate
// was made.
QString TTestCertificates::Pem(const QString& name) const {
    return FDir.filePath(name + QStringLiteral(".pem"));
}

QString TTestCertificates::Key(const QString& name) const {
    return FDir.filePath(name + QStringLiteral(".key"));
}

// The pointer is null if Start was never called. A process still running is asked to end, then
// killed after ten seconds, so none is left behind.
THaldenStsProcess::~THaldenStsProcess() {
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        if (!FProcess->waitForFinished(10000)) FProcess->kill();
        FProcess->waitForFinished(5000);
    }
}

bool THaldenStsProcess::Start(const QStringList& arguments, QString* error) {
    FProcess = std::make_unique<QProcess>();
    // Keeps error output out of the text searched for the listening line, and available for the
    // message when the start fails.
    FProcess->setProcessChannelMode(QProcess::SeparateChannels);
    FProcess->start(TestEnv::BinDir() + QStringLiteral("/halden-sts"),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    QByteArray out;
    // The line may arrive in pieces, so output is collected until a newline is seen. The loop
    // gives up when the process has ended or stays silent for thirty seconds.
    while (!out.contains('\n')) {
        if (FProcess->state() == QProcess::NotRunning || !FProcess->waitForReadyRead(30000)) {
            *error = QStringLiteral("halden-sts did not start: ") +
                     QString::fromLocal8Bit(FProcess->readAllStandardError());
            return false;
        }
        out += FProcess->readAllStandardOutput();
    }
    const QString line = QString::fromLocal8Bit(out.left(out.indexOf('\n')));
    FPort = line.section(u':', -1).toInt();
    if (!line.startsWith(QStringLiteral("listening on ")) || FPort <= 0) {
        *error = QStringLiteral("halden-sts said: ") + line;
        return false;
    }
    return true;
}

// Uses localhost because that is the name in the service's certificate. Valid only after Start has
// succeeded.
QString THaldenStsProcess::Url() const {
    return QStringLiteral("https://localhost:%1/STS/RequestSecurityToken").arg(FPort);
}

void SetIdentityServiceSettings(const QString& url, const QString& caPem, const QString& certPem,
                                const QString& keyPem, const QString& bindCredential) {
    WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Iam, QStringLiteral("STS"), url);
    const auto set = [](const QString& name, const QString& value) {
        // An empty value deletes the entry and is not stored as empty text, so a setting from an
        // earlier call does not linger.
        if (value.isEmpty())
            DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::IamClient, name);
        else
            WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::IamClient, name, value);
    };
    set(SSOiSetting::CACertificates, caPem);
    set(SSOiSetting::Certificate, certPem);
    set(SSOiSetting::Key, keyPem);
    set(SSOiSetting::BindCredential, bindCredential);
}

void ClearIdentityServiceSettings() {
    DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Iam, QStringLiteral("STS"));
    SetIdentityServiceSettings({}, {}, {}, {});
    // The call above writes the STS value even for an empty URL, so it has to be deleted
    // afterwards to leave no entry behind.
    DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Iam, QStringLiteral("STS"));
}
