/*
 * Runs a private sshd whose keys, configuration and client files share one temporary folder. Start
 * first settles the port, because MakeKeys writes it into the known-hosts file and WriteConfig
 * into the server's configuration; only then is sshd launched. Helper programs go through Run,
 * which waits for each to end and turns a failure into an error text. What sshd prints gathers in
 * FLog, filled by Start while it waits for the listening line and later by Log.
 */
#include "sshdprocess.h"

#include "socketio.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kToolTimeoutMs = 30000;
constexpr int kStartTimeoutMs = 20000;

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size())
        return true;
    *error = QStringLiteral("cannot write ") + path;
    return false;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks for port 0, so the system picks a free one, and returns 0 on failure. The listener is
// closed again because sshd has to bind that port itself.
int FreeLoopbackPort() {
    int port = 0;
    const SocketIo::Handle listener = SocketIo::Listen(QStringLiteral("127.0.0.1"), 0, 1, &port);
    if (listener == SocketIo::InvalidHandle) return 0;
    SocketIo::Close(listener);
    return port;
}

} // namespace

TSshdProcess::~TSshdProcess() {
    // Null when Start failed before launching sshd. Otherwise sshd gets five seconds to end by
    // itself before it is killed.
    if (!FProcess) return;
    FProcess->terminate();
    if (!FProcess->waitForFinished(5000)) {
        FProcess->kill();
        FProcess->waitForFinished(5000);
    }
}

QString TSshdProcess::LoginName() {
    // Goes by the effective user, the one sshd will run as; a user without a passwd entry gives an
    // empty name.
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

bool TSshdProcess::Run(const QString& program, const QStringList& arguments, QString* error,
                       QByteArray* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that asks a question reads end of file at once instead of waiting for the time-out.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    const bool finished = p.waitForFinished(kToolTimeoutMs);
    const QByteArray text = p.readAll();
    // Filled on failure too, before the result is judged.
    if (output) *output = text;
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(text);
    return false;
}

bool TSshdProcess::MakeKeys(QString* error) {
    const QString host = Dir() + QStringLiteral("/host_key");
    // Each run leaves a private key and a ".pub" file beside it; both public halves are read back
    // below.
    for (const QString& key : {host, IdentityFile()}) {
        if (!Run(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ecdsa"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), key},
                 error))
            return false;
    }
    if (!Run(QStringLiteral("puttygen"),
             {IdentityFile(), QStringLiteral("-O"), QStringLiteral("private"), QStringLiteral("-o"),
              PuttyKeyFile()},
             error))
        return false;
    QByteArray listing;
    if (!Run(QStringLiteral("ssh-keygen"),
             {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
              QStringLiteral("-f"), host + QStringLiteral(".pub")},
             error, &listing))
        return false;
    // The listing is "bits fingerprint comment (type)", so the second field, index 1, is the
    // fingerprint.
    FFingerprint = QString::fromLatin1(listing).section(u' ', 1, 1);
    // The line end has to go because the key is placed inside longer lines below.
    const QByteArray hostKey = ReadFile(host + QStringLiteral(".pub")).trimmed();
    const QByteArray port = QByteArray::number(FPort);
    return WriteFile(Dir() + QStringLiteral("/authorized_keys"),
                     ReadFile(IdentityFile() + QStringLiteral(".pub")), error) &&
           WriteFile(KnownHostsFile(),
                     "[127.0.0.1]:" + port + ' ' + hostKey + "\n[::1]:" + port + ' ' + hostKey +
                         '\n',
                     error);
}

bool TSshdProcess::WriteConfig(const QStringList& permitOpen, QString* error) {
    const QByteArray dir = QFile::encodeName(Dir());
    QByteArray config;
    config += "Port " + QByteArray::number(FPort) + '\n';
    config += "ListenAddress 127.0.0.1\nListenAddress ::1\n";
    config += "HostKey " + dir + "/host_key\n";
    config += "AuthorizedKeysFile " + dir + "/authorized_keys\n";
    config += "PidFile none\n";
    // The keys live in a temporary folder, not in a home folder sshd would vouch for.
    config += "StrictModes no\nUsePAM no\n";
    config += "PubkeyAuthentication yes\nPasswordAuthentication no\n";
    config += "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n";
    config += "AllowUsers " + LoginName().toLocal8Bit() + '\n';
    // Targets are separated by spaces: "a:1" and "b:2" become "PermitOpen a:1 b:2".
    config += "AllowTcpForwarding local\nPermitOpen " + permitOpen.join(u' ').toLatin1() + '\n';
    config += "PermitTTY no\nX11Forwarding no\nAllowAgentForwarding no\nForceCommand /bin/false\n";
    return WriteFile(Dir() + QStringLiteral("/sshd_config"), config, error);
}

bool TSshdProcess::Start(const QStringList& permitOpen, QString* error) {
    if (!FDir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (geteuid() == 0 && !QDir(QStringLiteral("/run/sshd")).exists()) {
        QDir().mkpath(QStringLiteral("/run/sshd"));
        // This is mode 0755; sshd refuses a separation folder that group or others can write to.
        QFile::setPermissions(QStringLiteral("/run/sshd"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
    }
    FPort = FreeLoopbackPort();
    if (FPort == 0 || !MakeKeys(error) || !WriteConfig(permitOpen, error)) return false;

    FProcess = std::make_unique<QProcess>();
    FProcess->setStandardInputFile(QProcess::nullDevice());
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    // -D keeps sshd in the foreground, so FProcess stays the server itself, and -e sends its log
    // to standard error, which the merged channel delivers.
    FProcess->start(QStringLiteral("/usr/sbin/sshd"),
                    {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                     Dir() + QStringLiteral("/sshd_config")});
    const QByteArray ready = "Server listening on 127.0.0.1 port " + QByteArray::number(FPort);
    while (!FLog.contains(ready)) {
        // The limit applies to each wait, not to the whole start. It also returns false when sshd
        // ends early, and the log then explains why.
        if (!FProcess->waitForReadyRead(kStartTimeoutMs)) {
            *error = QStringLiteral("sshd did not start: ") + Log();
            return false;
        }
        FLog += FProcess->readAll();
    }
    return true;
}

QString TSshdProcess::Log() {
    // What sshd has written waits in the pipe until it is read.
    while (FProcess && FProcess->waitForReadyRead(200))
        FLog += FProcess->readAll();
    return QString::fromLocal8Bit(FLog);
}
