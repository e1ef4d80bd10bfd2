/*
 * Carries the broker's connection through an SSH client run as a child process that listens on a
 * loopback port and forwards to the server. ReadSecureOptions fills the broker's tunnel fields
 * from the arguments; StartSecureTunnel asks for what is missing, has SecureTunnelLaunch build the
 * client's arguments, starts it, waits for the port to accept and points the caller's host and
 * port at it. The process is kept in one shared slot, so a new tunnel replaces the last one. The
 * caption functions mark and unmark a window's title.
 */
#include "securetunnel.h"

#include "brokerhooks.h"
#include "registry.h"
#include "socketio.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>
#include <chrono>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

using namespace std::chrono_literals;

constexpr auto kTunnelWait = 5s;
constexpr auto kProbeTimeout = 250ms;
constexpr int kProbePauseMs = 50;
constexpr int kEndGraceMs = 3000;
// Given to TerminateProcess on Windows; elsewhere the client is asked to end by a signal, which
// carries no exit code.
constexpr int kEndExitCode = 10;
const QString kMarker = QStringLiteral("(SSH Secure connection)");
const QString kTunnelAction = QStringLiteral("open secure tunnel");

// The algorithms a FIPS 140 module offers, in place of the Reflection client's "FipsMode yes".
const QString kFipsCiphers = QStringLiteral(
    "aes256-gcm@openssh.com,aes128-gcm@openssh.com,aes256-ctr,aes192-ctr,aes128-ctr");
const QString kFipsMacs = QStringLiteral("hmac-sha2-512-etm@openssh.com,hmac-sha2-256-etm@openssh."
                                         "com,hmac-sha2-512,hmac-sha2-256");
const QString kFipsKex = QStringLiteral("ecdh-sha2-nistp521,ecdh-sha2-nistp384,ecdh-sha2-nistp256,"
                                        "diffie-hellman-group16-sha512,diffie-hellman-group14-"
                                        "sha256");
const QString kFipsKeys = QStringLiteral("ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,ecdsa-sha2-"
                                         "nistp256,rsa-sha2-512,rsa-sha2-256");

// The process is a child of the application object, which may delete it first; the QPointer then
// turns null instead of dangling.
QPointer<QProcess>& Tunnel() {
    static QPointer<QProcess> process;
    return process;
}

// A value of nothing but blanks counts as unset and gives the default.
QString Setting(const QString& name, const QString& defaultValue = {}) {
    const QString value =
        ReadRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker, name).trimmed();
    return value.isEmpty() ? defaultValue : value;
}

bool IsIPv6(const QString& server) {
    // Neither a host name nor an IPv4 address contains a colon, so one is enough to tell.
    return server.contains(u':');
}

// The text after the first "=" when `argument` is `name` "=" something.
bool SwitchValue(const QString& argument, const QString& name, QString* value) {
    // The name matches in any case and only the first "=" splits: "sshpw=a=b" gives "a=b".
    // "SSHPORT=" matches with an empty value, while "SSHPORT" alone does not match.
    if (!argument.startsWith(name + u'=', Qt::CaseInsensitive)) return false;
    *value = argument.mid(name.size() + 1);
    return true;
}

// user "@" server, or the server alone when no user was given (the client's own default).
QString Destination(const TRPCBroker& broker) {
    return broker.SSHUser.isEmpty() ? broker.Server() : broker.SSHUser + u'@' + broker.Server();
}

// The forward as the real clients read it: bound to the loopback address, an IPv6 server in
// brackets.
QString LoopbackForward(const QString& localPort, const QString& server, int listenerPort) {
    // The brackets keep the address's own colons apart from the separators: server fe80::1 with
    // both ports 9200 gives the loopback address followed by ":9200:[fe80::1]:9200".
    const QString target = IsIPv6(server) ? u'[' + server + u']' : server;
    return TunnelLoopback + u':' + localPort + u':' + target + u':' + QString::number(listenerPort);
}

QStringList OpenSshArguments(const TRPCBroker& broker, const QString& localPort) {
    QStringList a{QStringLiteral("-N"), QStringLiteral("-T"), QStringLiteral("-x"),
                  QStringLiteral("-a")};
    const auto option = [&a](const QString& text) { a << QStringLiteral("-o") << text; };
    // Given first, so nothing the settings add can turn these off.
    option(QStringLiteral("BatchMode=yes"));
    // Together with BatchMode this means that an unknown host key ends the client instead of
    // asking, so the server's key must already be in a known-hosts file.
    option(QStringLiteral("StrictHostKeyChecking=yes"));
    // If the client cannot set up the forward it exits, which WaitForForward sees as a process no
    // longer running; otherwise it would stay connected without a usable port.
    option(QStringLiteral("ExitOnForwardFailure=yes"));
    // With connection sharing off, the forward belongs to this very process, so ending the process
    // also ends the forward.
    option(QStringLiteral("ControlMaster=no"));
    option(QStringLiteral("ControlPath=none"));
    option(QStringLiteral("Ciphers=") + kFipsCiphers);
    option(QStringLiteral("MACs=") + kFipsMacs);
    option(QStringLiteral("KexAlgorithms=") + kFipsKex);
    option(QStringLiteral("HostKeyAlgorithms=") + kFipsKeys);
    option(QStringLiteral("PubkeyAcceptedAlgorithms=") + kFipsKeys);
    const QString knownHosts = Setting(TunnelSetting::SshKnownHosts);
    if (!knownHosts.isEmpty()) option(QStringLiteral("UserKnownHostsFile=") + knownHosts);
    // The setting is split like a command line, with double quotes holding blanks together; an
    // empty setting adds nothing. OpenSSH keeps the first value it gets for an option, which is
    // why these follow the fixed ones.
    a << QProcess::splitCommand(Setting(TunnelSetting::SshOptions));
    a << QStringLiteral("-L") << LoopbackForward(localPort, broker.Server(), broker.ListenerPort());
    // The destination has to stay the last argument; "--" stops the client from reading it as an
    // option.
    a << QStringLiteral("--") << Destination(broker);
    return a;
}

QStringList PlinkArguments(const TRPCBroker& broker, const QString& localPort) {
    // As for OpenSSH, the client must not prompt, and -noshare keeps it from joining another
    // client's connection, so that its life is the tunnel's life.
    QStringList a{QStringLiteral("-ssh"),    QStringLiteral("-batch"), QStringLiteral("-N"),
                  QStringLiteral("-x"),      QStringLiteral("-a"),     QStringLiteral("-T"),
                  QStringLiteral("-noshare")};
    a << QProcess::splitCommand(Setting(TunnelSetting::PlinkOptions));
    a << QStringLiteral("-L") << LoopbackForward(localPort, broker.Server(), broker.ListenerPort());
    // Must stay last: StartChildProcess inserts the password file's arguments just before the
    // final one.
    a << Destination(broker);
    return a;
}

// The user name and the server become the client's destination argument.
void CheckDestination(const TRPCBroker& broker) {
    // A leading "-" would make the client take the destination for an option. Both parts are
    // tested because the server comes first when there is no user name.
    if (broker.Server().startsWith(u'-') || broker.SSHUser.startsWith(u'-'))
        throw EBrokerError::ForCode(kTunnelAction, 10022);
}

bool PortAccepts(int port) {
    // The connection is closed at once. Success shows only that something accepts on the port, so
    // it says nothing about whose listener it is; StartSecureTunnel checks PortFree beforehand for
    // that reason.
    const SocketIo::Handle probe =
        SocketIo::ConnectByName(TunnelLoopback, port, kProbeTimeout, nullptr);
    if (probe == SocketIo::InvalidHandle) return false;
    SocketIo::Close(probe);
    return true;
}

bool PortFree(int port) {
    int bound = 0;
    // Binding the port is the test itself; the listener is closed again so that the client can
    // take the port.
    const SocketIo::Handle listener = SocketIo::Listen(TunnelLoopback, port, 1, &bound);
    if (listener == SocketIo::InvalidHandle) return false;
    SocketIo::Close(listener);
    return true;
}

// Until the forward accepts, the client ends, or the wait is over.
void WaitForForward(QProcess& process, int port) {
    const auto deadline = std::chrono::steady_clock::now() + kTunnelWait;
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before the port, so that a client that has already failed ends the wait early
        // instead of using up the whole five seconds.
        if (process.state() != QProcess::Running) return;
        if (PortAccepts(port)) return;
        // Serves as the pause between probes and also lets QProcess notice that the client has
        // ended; without it, state() would not change here, as no event loop runs during the wait.
        process.waitForFinished(kProbePauseMs);
    }
}

// A file only the user can read holding the password; removed when the object goes.
std::unique_ptr<QTemporaryFile> PasswordFile(const QString& password) {
    auto file =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pellinor-XXXXXX"));
    if (!file->open()) throw EBrokerError::ForCode(kTunnelAction, 10013);
    // The rights are narrowed while the file is still empty, before the password goes in.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray line = password.toUtf8();
    line.append('\n');
    // write() may only fill a buffer, so the flush is part of the test; a full disk could
    // otherwise go unnoticed.
    const bool written = file->write(line) == line.size() && file->flush();
    // Overwrites this function's own UTF-8 copy of the password; the caller's string is untouched.
    line.fill('\0');
    if (!written) throw EBrokerError::ForCode(kTunnelAction, 10013);
    // Closing keeps the file on disk under its name for the client to open; the file goes when the
    // returned object is destroyed.
    file->close();
    return file;
}

} // namespace

// A connection kind already set on the broker wins over the arguments, and of SSH and PLINK the
// first one given wins: "PLINK SSH" selects Plink. For the switches with a value the last one
// wins. Unknown arguments are ignored, since the list is the application's whole command line.
void ReadSecureOptions(TRPCBroker& broker, const QStringList& arguments) {
    broker.IPsecSecurity = 0;
    for (const QString& argument : arguments) {
        QString value;
        if (argument.compare(u"SSH", Qt::CaseInsensitive) == 0) {
            if (broker.UseSecureConnection == TSecure::secureNone)
                broker.UseSecureConnection = TSecure::secureAttachmate;
        } else if (argument.compare(u"PLINK", Qt::CaseInsensitive) == 0) {
            if (broker.UseSecureConnection == TSecure::secureNone)
                broker.UseSecureConnection = TSecure::securePlink;
        } else if (argument.compare(u"SSHHIDE", Qt::CaseInsensitive) == 0) {
            broker.SSHHide = true;
        } else if (SwitchValue(argument, QStringLiteral("SSHPORT"), &value)) {
            broker.SSHport = value;
        } else if (SwitchValue(argument, QStringLiteral("SSHUSER"), &value)) {
            broker.SSHUser = value;
        } else if (SwitchValue(argument, QStringLiteral("SSHPW"), &value)) {
            broker.SSHpw = value;
        }
    }
}

QString TunnelLocalPort(const TRPCBroker& broker) {
    // Without a chosen port the local end uses the listener's own number, so a server on 9200 is
    // also reached at 9200 on this machine.
    return broker.SSHport.isEmpty() ? QString::number(broker.ListenerPort()) : broker.SSHport;
}

QString ForwardSpecification(TSecure kind, const QString& localPort, const QString& server,
                             int listenerPort) {
    // Only secureAttachmate with an IPv6 server uses slashes: 9200/fe80::1/9200. In all other
    // cases the result has the form 9200:server:9200.
    const QChar separator =
        kind == TSecure::secureAttachmate && IsIPv6(server) ? QChar(u'/') : QChar(u':');
    return localPort + separator + server + separator + QString::number(listenerPort);
}

// A textual form of the launch for the record's CommandLine field. StartChildProcess does not run
// it; it uses Program and Arguments, so a change here does not alter what is started.
QString SecureTunnelCommandLine(const TRPCBroker& broker) {
    const QString forward =
        ForwardSpecification(broker.UseSecureConnection, TunnelLocalPort(broker), broker.Server(),
                             broker.ListenerPort());
    const QString destination = broker.SSHUser + u'@' + broker.Server();
    if (broker.UseSecureConnection == TSecure::securePlink)
        return QStringLiteral("plink.exe -L ") + forward + u' ' + destination;
    return QStringLiteral("SSH -L ") + forward +
           QStringLiteral(" -S -o \"TryEmptyPassword yes\" -o \"FipsMode yes\" -o "
                          "\"connectionReuse no\" ") +
           destination;
}

TTunnelLaunch SecureTunnelLaunch(const TRPCBroker& broker) {
    CheckDestination(broker);
    TTunnelLaunch launch;
    launch.CommandLine = SecureTunnelCommandLine(broker);
    launch.LocalPort = TunnelLocalPort(broker);
    launch.Window = broker.SSHHide ? TTunnelWindow::Hidden : TTunnelWindow::Minimized;
    if (broker.UseSecureConnection == TSecure::securePlink) {
        launch.Program = Setting(TunnelSetting::PlinkProgram, QStringLiteral("plink"));
        launch.Arguments = PlinkArguments(broker, launch.LocalPort);
        // Only Plink gets a password. The other branch leaves it empty, so StartSecureTunnel
        // writes no password file for it.
        launch.Password = broker.SSHpw;
    } else {
        launch.Program = Setting(TunnelSetting::SshProgram, QStringLiteral("ssh"));
        launch.Arguments = OpenSshArguments(broker, launch.LocalPort);
    }
    return launch;
}

bool StartSecureTunnel(TRPCBroker& broker, QString& host, int& port) {
    broker.IPsecSecurity = 0;
    // The answers are stored in the broker, so a later connect with the same broker does not ask
    // again. An empty user name is allowed, and the destination is then the server alone.
    if (broker.SSHUser.isEmpty()) broker.SSHUser = BrokerUi().AskSSHUsername();
    if (broker.UseSecureConnection == TSecure::securePlink && broker.SSHpw.isEmpty())
        broker.SSHpw = BrokerUi().AskPlinkPassword();
    const TTunnelLaunch launch = SecureTunnelLaunch(broker);
    bool ok = false;
    // The port may come from the command line as free text: "92x0" fails the conversion, and 0 or
    // 70000 fails the range test.
    const int localPort = launch.LocalPort.toInt(&ok);
    if (!ok || localPort <= 0 || localPort > 65535)
        throw EBrokerError::ForCode(kTunnelAction, 10022);
    // Only the tunnel may answer on its port: a listener there already is someone else's.
    if (!PortFree(localPort)) throw EBrokerError::ForCode(kTunnelAction, 10048);

    std::unique_ptr<QTemporaryFile> passwordFile;
    if (!launch.Password.isEmpty()) passwordFile = PasswordFile(launch.Password);
    // StartChildProcess sets the shared slot only when it returns true, so the slot can be
    // dereferenced here. The password file must outlive the wait, as the client opens it after
    // starting.
    if (StartChildProcess(launch, passwordFile ? passwordFile->fileName() : QString()))
        WaitForForward(*Tunnel(), localPort);
    passwordFile.reset(); // the client has read it once its forward is up

    if (!broker.SSHUser.isEmpty()) broker.IPsecSecurity = 2;
    // From here on the caller's socket goes to the local end of the forward instead of the server.
    host = TunnelLoopback;
    port = localPort;
    return true;
}

bool StartChildProcess(const TTunnelLaunch& launch, const QString& passwordFile) {
    EndTunnelProcess();
    // The application object as parent ensures that the process object is deleted with it at the
    // latest.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(launch.Program);
    QStringList arguments = launch.Arguments;
    if (!passwordFile.isEmpty()) {
        // Before the destination, which ends the client's options.
        arguments.insert(arguments.size() - 1, QStringLiteral("-pwfile"));
        // The list has grown by one, so the same expression puts the path after "-pwfile": "-L",
        // forward, destination becomes "-L", forward, "-pwfile", path, destination. The list must
        // not be empty.
        arguments.insert(arguments.size() - 1, passwordFile);
    }
    process->setArguments(arguments);
    // With no input to read from, the client cannot sit waiting for an answer.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // A hidden client's messages go nowhere; otherwise they reach the program's own error output,
    // as a visible console window would show them.
    if (launch.Window == TTunnelWindow::Hidden)
        process->setStandardErrorFile(QProcess::nullDevice());
    else
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_WIN
    const bool hidden = launch.Window == TTunnelWindow::Hidden;
    // The modifier runs later, inside start(), so it captures a plain copy of the flag. The client
    // gets a console of its own, and the show value decides how that console's window appears.
    process->setCreateProcessArgumentsModifier([hidden](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = hidden ? SW_HIDE : SW_SHOWMINNOACTIVE;
        args->flags |= CREATE_NEW_CONSOLE;
    });
#endif
    process->start();
    // Fails when the program cannot be run, for example when it is not found. The slot was cleared
    // above and stays empty.
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    Tunnel() = process;
    return true;
}

QProcess* TunnelProcess() {
    QProcess* process = Tunnel().data();
    // The slot can still hold a client that has ended by itself; that counts as no tunnel. One
    // that is still starting counts as a tunnel.
    return process && process->state() != QProcess::NotRunning ? process : nullptr;
}

void EndTunnelProcess() {
    QProcess* process = Tunnel().data();
    // The slot is emptied before the waits below, so TunnelProcess already reports no tunnel while
    // the client is ending.
    Tunnel().clear();
    if (!process) return;
    if (process->state() != QProcess::NotRunning) {
#ifdef Q_OS_WIN
        // QProcess::terminate() only posts a close message on Windows, which a console program
        // without a message loop ignores, so the process is ended through its handle.
        if (HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(process->processId()))) {
            TerminateProcess(handle, kEndExitCode);
            CloseHandle(handle);
        }
#else
        (void)kEndExitCode;
        process->terminate();
#endif
        // Blocks for up to three seconds, then forces the end and waits up to three more, so that
        // the process object is not deleted while its client still runs.
        if (!process->waitForFinished(kEndGraceMs)) {
            process->kill();
            process->waitForFinished(kEndGraceMs);
        }
    }
    delete process;
}

void AddSecureCaption(QObject* owner) {
    // The title is reached through the property system, so this code needs no widget class; owners
    // that are not widgets are left alone.
    if (!owner || !owner->isWidgetType()) return;
    const QString caption = owner->property("windowTitle").toString();
    // The marker test makes repeated calls harmless: the title gets the suffix once.
    if (!caption.contains(kMarker))
        owner->setProperty("windowTitle", QString(caption + SecureCaptionSuffix));
}

void RemoveSecureCaption(QObject* owner) {
    if (!owner || !owner->isWidgetType()) return;
    QString caption = owner->property("windowTitle").toString();
    if (!caption.contains(kMarker)) return;
    // Searches from the end and removes just the suffix, so text that was added after it stays in
    // the title.
    const qsizetype at = caption.lastIndexOf(SecureCaptionSuffix);
    if (at >= 0)
        caption.remove(at, SecureCaptionSuffix.size());
    else
        caption.chop(SecureCaptionSuffix.size());
    owner->setProperty("windowTitle", caption);
}
