#pragma once
// TSshdProcess: a real OpenSSH server for the tunnel tests. Start() makes a host key and a user
// key (ssh-keygen; the user key also as a PuTTY key through puttygen), a configuration of its own
// (public keys of this test only, no PAM, no session, forwards only to the named targets) and
// runs /usr/sbin/sshd -D -e -f CONFIG on a free port of the loopback addresses, waiting for its
// "Server listening" line. The user is whoever runs the tests (root included: root logs in with
// the key only). The destructor ends it.
//
// As root, sshd needs its privilege-separation folder (/run/sshd), which Start() makes when it is
// missing, as the system's own service does.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TSshdProcess {
public:
    TSshdProcess() = default;
    ~TSshdProcess();
    TSshdProcess(const TSshdProcess&) = delete;
    TSshdProcess& operator=(const TSshdProcess&) = delete;

    // `permitOpen`: "host:port" targets a forward may reach. False with a reason.
    bool Start(const QStringList& permitOpen, QString* error);

    int Port() const { return FPort; }
    QString Dir() const { return FDir.path(); }
    // OpenSSH's known-hosts file naming this server's host key on both loopback addresses.
    QString KnownHostsFile() const { return Dir() + QStringLiteral("/known_hosts"); }
    // The host key's "SHA256:..." fingerprint, as plink's -hostkey takes it.
    QString HostKeyFingerprint() const { return FFingerprint; }
    QString IdentityFile() const { return Dir() + QStringLiteral("/user_key"); }
    QString PuttyKeyFile() const { return Dir() + QStringLiteral("/user_key.ppk"); }
    // What sshd has logged.
    QString Log();

    static QString LoginName();
    // Runs a helper program to its end; false with its output in `error`.
    static bool Run(const QString& program, const QStringList& arguments, QString* error,
                    QByteArray* output = nullptr);

private:
    bool MakeKeys(QString* error);
    bool WriteConfig(const QStringList& permitOpen, QString* error);

    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FProcess;
    int FPort = 0;
    QString FFingerprint;
    QByteArray FLog;
};
