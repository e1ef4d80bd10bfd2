#pragma once
// The SSH tunnel a broker's connection may run through. The command line's tunnel switches
// choose the kind ("SSH": the OpenSSH client, "PLINK": PuTTY's plink; which program each kind
// runs, its extra options and OpenSSH's known-hosts file are settings of the broker's
// local-machine key) and the tunnel's local port, user, password and window.
//
// The client runs as one process-wide child (TunnelProcess) with a local forward bound to the
// loopback address, where the broker then connects. Host keys are always checked and the client
// never prompts. A password reaches plink through a file only the user can read, removed once the
// tunnel is up; no secret is ever on a command line. A client that fails is not reported here:
// the connect through the forward fails instead. A local port some other program holds already
// is refused (10048) rather than connected to.
//
// User-interface thread only: the wait for the tunnel blocks it.

#include "rpcbroker.h"

#include <QString>
#include <QStringList>

class QObject;
class QProcess;

inline const QString SecureCaptionSuffix = QStringLiteral(" (SSH Secure connection)");
// Where the forward listens and the broker connects.
inline const QString TunnelLoopback = QStringLiteral("127.0.0.1");

enum class TTunnelWindow { Minimized, Hidden };

// Names of the settings (local-machine "Software\Halden\Broker").
namespace TunnelSetting {
inline const QString SshProgram = QStringLiteral("SSHClient");            // default "ssh"
inline const QString SshOptions = QStringLiteral("SSHClientOptions");     // extra arguments
inline const QString SshKnownHosts = QStringLiteral("SSHKnownHostsFile"); // client's default
inline const QString PlinkProgram = QStringLiteral("PlinkClient");        // default "plink"
inline const QString PlinkOptions = QStringLiteral("PlinkClientOptions"); // extra arguments
} // namespace TunnelSetting

// What the tunnel's child process is started with.
struct TTunnelLaunch {
    QString CommandLine; // the kind's own command line (SecureTunnelCommandLine)
    QString Program;
    QStringList Arguments; // never a secret
    TTunnelWindow Window = TTunnelWindow::Minimized;
    QString LocalPort;
    QString Password; // plink's, handed through a file; empty: none
};

// Examines every argument (names ignore case): "SSH" / "PLINK" set the kind unless one is set,
// "SSHPORT=", "SSHUSER=", "SSHPW=" take the text after "=", "SSHHIDE" hides the client. Resets
// IPsecSecurity.
void ReadSecureOptions(TRPCBroker& broker, const QStringList& arguments);

// SSHport, or the listener port when it is empty.
QString TunnelLocalPort(const TRPCBroker& broker);
// local ":" server ":" port; with "/" for an IPv6 server of the "SSH" kind.
QString ForwardSpecification(TSecure kind, const QString& localPort, const QString& server,
                             int listenerPort);
// The kind's command line: `SSH -L fwd -S -o "TryEmptyPassword yes" -o "FipsMode yes"
// -o "connectionReuse no" user@server` or `plink.exe -L fwd user@server`.
QString SecureTunnelCommandLine(const TRPCBroker& broker);
// The real client with options to the same effect, from the broker and the settings. Raises
// EBrokerError when the user or server would read as an option.
TTunnelLaunch SecureTunnelLaunch(const TRPCBroker& broker);

// Asks the user name (and plink's password) when missing, starts the tunnel and waits until its
// forward accepts (at most 5 s). `host` and `port` are where to connect. True.
bool StartSecureTunnel(TRPCBroker& broker, QString& host, int& port);

// Starts the launch as TunnelProcess (an earlier tunnel is ended first), with `passwordFile`
// (empty: none) handed to plink. False when the program could not be started.
bool StartChildProcess(const TTunnelLaunch& launch, const QString& passwordFile = {});
// The running tunnel process, or nullptr.
QProcess* TunnelProcess();
// Ends the tunnel process, if one runs.
void EndTunnelProcess();

// The owner's caption while a tunnel is in use (only for an owner that is a window).
void AddSecureCaption(QObject* owner);
void RemoveSecureCaption(QObject* owner);
