// The SSH tunnel: the command line's switches, the two clients' command lines and what the real
// programs are started with, and a broker signing on to a real halden-server through a real
// sshd with the OpenSSH client and with PuTTY's plink, the tunnel ending at disconnect and when
// the connect fails.

#include "brokerhooks.h"
#include "exceptions.h"
#include "haldenserverprocess.h"
#include "qtprint.h"
#include "registry.h"
#include "rpcbroker.h"
#include "securetunnel.h"
#include "socketio.h"
#include "sshdprocess.h"
#include "testboxes.h"

#include <QFile>
#include <QProcess>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Turns plain C strings, read as UTF-8, into the list form the broker takes its arguments in, so
// that tables and expected argument lists can be written as bare literals.
QStringList Args(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// One row of the switch table. Preset goes into the broker before the arguments are read and Kind
// is what must stand there afterwards; the three strings and Hide are the values expected in the
// broker's SSH properties, empty where no switch sets them.
struct TOptionCase {
    const char* Name;
    QStringList Arguments;
    TSecure Preset;
    TSecure Kind;
    const char *Port, *User, *Password;
    bool Hide;
};

// The order of the arguments decides the kind: in "S=h", "plink", "Ssh" the first is no switch, so
// plink is taken and the later Ssh changes nothing. A value runs from the first equals sign to the
// end, so "SSHPW=p=W d" gives "p=W d" with its case and its space kept.
TEST(ReadSecureOptionsTest, ReadsEverySwitchWhateverItsCase) {
    const TOptionCase cases[] = {
        {"first kind wins (SSH)", Args({"SSH", "PLINK"}), TSecure::secureNone,
         TSecure::secureAttachmate, "", "", "", false},
        {"first kind wins (PLINK)", Args({"S=h", "plink", "Ssh"}), TSecure::secureNone,
         TSecure::securePlink, "", "", "", false},
        {"a kind set already stays", Args({"SSH"}), TSecure::securePlink, TSecure::securePlink, "",
         "", "", false},
        {"values as typed", Args({"sshport=7001", "SshUser=Ann.Lee", "SSHPW=p=W d"}),
         TSecure::secureNone, TSecure::secureNone, "7001", "Ann.Lee", "p=W d", false},
        {"hide", Args({"sshhide", "SSHPORT="}), TSecure::secureNone, TSecure::secureNone, "", "",
         "", true},
        {"near misses are not switches", Args({"SSHX", "SSHUSER", "XSSHPW=1", "SSHHIDE=1"}),
         TSecure::secureNone, TSecure::secureNone, "", "", "", false},
    };
    for (const TOptionCase& c : cases) {
        // A new broker for each row, because a kind that is already set stays and would spoil the
        // rows after it.
        TRPCBroker b;
        b.UseSecureConnection = c.Preset;
        // Starts from a value other than the expected 0, so the last check shows that reading the
        // options resets it, even in the row where no argument is a switch.
        b.IPsecSecurity = 2;
        ReadSecureOptions(b, c.Arguments);
        EXPECT_EQ(b.UseSecureConnection, c.Kind) << c.Name;
        EXPECT_EQ(b.SSHport, QString::fromUtf8(c.Port)) << c.Name;
        EXPECT_EQ(b.SSHUser, QString::fromUtf8(c.User)) << c.Name;
        EXPECT_EQ(b.SSHpw, QString::fromUtf8(c.Password)) << c.Name;
        EXPECT_EQ(b.SSHHide, c.Hide) << c.Name;
        EXPECT_EQ(b.IPsecSecurity, 0) << c.Name;
    }
}

// One row of the command line table. An empty SshPort means that no local port was given, and the
// listener's port must then appear at both ends of the forwarding.
struct TCommandCase {
    TSecure Kind;
    const char *Server, *SshPort;
    int ListenerPort;
    const char* Expected;
};

// Compares the whole text, so a change in spacing, quoting or option order fails here. The long
// expected values are two adjacent raw literals which the compiler joins: the first ends in "-o "
// and the second begins with the quoted option. An IPv6 server changes the separators of the first
// kind from colons to slashes, as in 7001/fd00::5/9200, while the plink line keeps its colons.
TEST(SecureTunnelCommandLineTest, IsTheKindsOwnCommandLine) {
    const TCommandCase cases[] = {
        {TSecure::secureAttachmate, "halden.example", "7001", 9200,
         R"(SSH -L 7001:halden.example:9200 -S -o "TryEmptyPassword yes" -o "FipsMode yes" -o )"
         R"("connectionReuse no" ann@halden.example)"},
        // No local port given: the listener's.
        {TSecure::secureAttachmate, "10.1.2.3", "", 9300,
         R"(SSH -L 9300:10.1.2.3:9300 -S -o "TryEmptyPassword yes" -o "FipsMode yes" -o )"
         R"("connectionReuse no" ann@10.1.2.3)"},
        {TSecure::secureAttachmate, "fd00::5", "7001", 9200,
         R"(SSH -L 7001/fd00::5/9200 -S -o "TryEmptyPassword yes" -o "FipsMode yes" -o )"
         R"("connectionReuse no" ann@fd00::5)"},
        {TSecure::securePlink, "halden.example", "", 9200,
         "plink.exe -L 9200:halden.example:9200 ann@halden.example"},
        {TSecure::securePlink, "fd00::5", "7001", 9200,
         "plink.exe -L 7001:fd00::5:9200 ann@fd00::5"},
    };
    for (const TCommandCase& c : cases) {
        TRPCBroker b;
        b.UseSecureConnection = c.Kind;
        b.SetServer(QString::fromUtf8(c.Server));
        b.SetListenerPort(c.ListenerPort);
        b.SSHport = QString::fromUtf8(c.SshPort);
        b.SSHUser = QStringLiteral("ann");
        EXPECT_EQ(SecureTunnelCommandLine(b), QString::fromUtf8(c.Expected));
    }
}

// Builds launches without starting a program. The broker has an IPv6 server, no local port and a
// password, so the tests can check the brackets around the address, the fallback to port 9200 and
// where the password goes.
class SecureTunnelLaunchTest : public ::testing::Test {
protected:
    SecureTunnelLaunchTest() {
        FBroker.SetServer(QStringLiteral("fd00::5"));
        FBroker.SetListenerPort(9200);
        FBroker.SSHUser = QStringLiteral("ann");
        FBroker.SSHpw = QStringLiteral("Secret pw 1");
    }
    // The settings live in the registry and not in the broker, so they would reach later tests.
    // Removing them in the destructor also covers a test that stopped at a failed check.
    ~SecureTunnelLaunchTest() override {
        for (const QString& name : {TunnelSetting::SshOptions, TunnelSetting::PlinkProgram})
            DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker, name);
    }
    TRPCBroker FBroker;
};

TEST_F(SecureTunnelLaunchTest, RunsTheRealClientsWithNoSecretAndTheHostKeyChecked) {
    // The setting asks for the host key check to be turned off, which the launch must not let
    // through.
    WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker, TunnelSetting::SshOptions,
                       QStringLiteral("-p 2222 -o StrictHostKeyChecking=no"));
    FBroker.UseSecureConnection = TSecure::secureAttachmate;
    const TTunnelLaunch ssh = SecureTunnelLaunch(FBroker);
    EXPECT_EQ(ssh.Program, QStringLiteral("ssh"));
    EXPECT_EQ(ssh.Window, TTunnelWindow::Minimized);
    // SSHport is still empty here, so the local end takes the listener's port.
    EXPECT_EQ(ssh.LocalPort, QStringLiteral("9200"));
    // The broker does hold a password at this point; for OpenSSH it must not be handed on at all.
    EXPECT_TRUE(ssh.Password.isEmpty());
    const QStringList& a = ssh.Arguments;
    // OpenSSH takes an option's first value: the setting cannot turn the check off.
    EXPECT_LT(a.indexOf(QStringLiteral("StrictHostKeyChecking=yes")),
              a.indexOf(QStringLiteral("StrictHostKeyChecking=no")));
    // In batch mode ssh fails instead of prompting, so a tunnel started in the background cannot
    // hang on a question.
    EXPECT_TRUE(a.contains(QStringLiteral("BatchMode=yes")));
    EXPECT_EQ(a.mid(a.size() - 4),
              Args({"-L", "127.0.0.1:9200:[fd00::5]:9200", "--", "ann@fd00::5"}));

    // The same broker goes on with the other client. Now a local port is given, so 7001 replaces
    // 9200 at the local end while the far end stays 9200, and SSHHide turns the minimized window
    // into a hidden one.
    FBroker.UseSecureConnection = TSecure::securePlink;
    FBroker.SSHport = QStringLiteral("7001");
    FBroker.SSHHide = true;
    WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker,
                       TunnelSetting::PlinkProgram, QStringLiteral("/opt/putty/plink"));
    const TTunnelLaunch plink = SecureTunnelLaunch(FBroker);
    EXPECT_EQ(plink.Program, QStringLiteral("/opt/putty/plink"));
    EXPECT_EQ(plink.Window, TTunnelWindow::Hidden);
    // The password travels beside the arguments in its own field, since a command line can be read
    // by other processes. The loop below checks that it is in neither argument list.
    EXPECT_EQ(plink.Password, FBroker.SSHpw);
    EXPECT_TRUE(plink.Arguments.contains(QStringLiteral("-batch")));
    EXPECT_EQ(plink.Arguments.mid(plink.Arguments.size() - 3),
              Args({"-L", "127.0.0.1:7001:[fd00::5]:9200", "ann@fd00::5"}));
    for (const TTunnelLaunch* launch : {&ssh, &plink})
        EXPECT_FALSE(launch->Arguments.join(u' ').contains(QStringLiteral("Secret")));
}

// The client could read a user or server that starts with a dash as a switch, so building the
// launch has to throw before a program is started. Each row has one such value and one ordinary
// one, so neither refusal can hide the absence of the other.
TEST_F(SecureTunnelLaunchTest, AUserOrServerThatReadsAsAnOptionIsRefused) {
    FBroker.UseSecureConnection = TSecure::securePlink;
    for (const auto& [user, server] :
         {std::pair{"-oProxyCommand=x", "h"}, std::pair{"ann", "-P1"}}) {
        FBroker.SSHUser = QString::fromUtf8(user);
        FBroker.SetServer(QString::fromUtf8(server));
        EXPECT_THROW(SecureTunnelLaunch(FBroker), EBrokerError) << user << ' ' << server;
    }
}

// Answers the tunnel's two questions as a user would, counting them.
class TTunnelAnswers : public TBrokerUi {
public:
    // Returns the preset User, which is empty unless the test filled it. The count lets a test
    // tell a name taken from SSHUSER from one that was asked for.
    QString AskSSHUsername() override {
        ++UserAsked;
        return User;
    }
    QString AskPlinkPassword() override {
        ++PasswordAsked;
        return Password;
    }
    QString User, Password;
    int UserAsked = 0, PasswordAsked = 0;
};

const QString kContext = QStringLiteral("KXPL ANTICOAGULATION CONTEXT");
const QString kCaption = QStringLiteral("Anticoagulation");

// True when something on loopback takes a connection on the port within 500 ms. The connection is
// closed at once, so the probe leaves nothing open.
bool Accepts(int port) {
    const SocketIo::Handle h = SocketIo::ConnectByName(QStringLiteral("127.0.0.1"), port,
                                                       std::chrono::milliseconds(500), nullptr);
    if (h == SocketIo::InvalidHandle) return false;
    SocketIo::Close(h);
    return true;
}

// Listening on port 0 makes the system pick an unused port, which is read back through the last
// argument. The listener is closed before returning, so that the tunnel can bind the port itself,
// or so that nothing answers there.
int FreePort() {
    int port = 0;
    const SocketIo::Handle h = SocketIo::Listen(QStringLiteral("127.0.0.1"), 0, 1, &port);
    SocketIo::Close(h);
    return port;
}

// Signal 0 delivers nothing and only checks whether the process exists. ESRCH alone counts as
// gone: a refusal for lack of rights would mean that the process is there, and so does a child
// that has ended but has not been waited for.
bool ProcessGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// The two servers and the sshd are started once and shared by the tests of the suite, while the
// broker, its window and the local port are new for each test.
class SecureTunnelTest : public ::testing::Test {
protected:
    // The servers come first because sshd is given their ports as its forwarding targets. An error
    // is kept in gSetupError and ends the start-up early; SetUp then fails each test with that
    // text instead of letting it run against a missing server.
    static void SetUpTestSuite() {
        QString error;
        gServer = new THaldenServerProcess;
        if (!gServer->StartDemo({}, &error)) {
            gSetupError = error;
            return;
        }
        gServer6 = new THaldenServerProcess;
        if (!gServer6->StartDemo({QStringLiteral("--bind"), QStringLiteral("::1")}, &error)) {
            gSetupError = error;
            return;
        }
        gSshd = new TSshdProcess;
        const QStringList targets{QStringLiteral("127.0.0.1:%1").arg(gServer->Port()),
                                  QStringLiteral("[::1]:%1").arg(gServer6->Port())};
        if (!gSshd->Start(targets, &error)) gSetupError = error;
    }
    // Ends the processes in the reverse order of their start. After an early return some pointers
    // are still null, and deleting null does nothing.
    static void TearDownTestSuite() {
        delete gSshd;
        delete gServer6;
        delete gServer;
        gSshd = nullptr;
        gServer6 = nullptr;
        gServer = nullptr;
    }

    void SetUp() override {
        // A fatal failure here skips the test's body but not TearDown, which therefore has to cope
        // with a broker that was never made.
        ASSERT_TRUE(gSetupError.isEmpty()) << gSetupError.toStdString();
        SetBrokerUi(&FAnswers);
        FWindow.setWindowTitle(kCaption);
        // The broker gets the window so that the tests can watch its title, which carries a suffix
        // while the tunnel is up.
        FBroker = std::make_unique<TRPCBroker>(&FWindow);
        gServer->Prepare(*FBroker);
        FLocalPort = FreePort();
    }
    // The broker goes first, while the answers and the window it uses still exist. Then the
    // pointer to FAnswers is taken out, as that object ends with this test, and the settings a
    // test may have written are removed.
    void TearDown() override {
        FBroker.reset();
        SetBrokerUi(nullptr);
        for (const QString& name : {TunnelSetting::SshOptions, TunnelSetting::SshKnownHosts,
                                    TunnelSetting::PlinkProgram, TunnelSetting::PlinkOptions})
            DeleteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker, name);
    }

    static void Set(const QString& name, const QString& value) {
        WriteRegistryValue(TRegistryRoot::LocalMachine, RegistryKey::Broker, name, value);
    }
    // Cuts the client off from the account that runs the tests: no personal configuration is read
    // and only the given key is offered. The host key is checked against the sshd's own known
    // hosts file.
    void UseOpenSsh() {
        Set(TunnelSetting::SshOptions,
            QStringLiteral("-F /dev/null -o IdentitiesOnly=yes -p %1 -i %2")
                .arg(gSshd->Port())
                .arg(gSshd->IdentityFile()));
        Set(TunnelSetting::SshKnownHosts, gSshd->KnownHostsFile());
    }
    // plink behind a script that notes the password file it is handed, then becomes plink.
    void UsePlink() {
        const QString script = gSshd->Dir() + QStringLiteral("/plink-wrapper");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The loop remembers the previous argument, so the one that follows -pwfile is taken as
        // the file's path. Path, mode and first line are noted at start-up, because the file is
        // expected to be gone later. The exec at the end replaces the shell, so plink keeps the
        // process id that the broker started and ending that process ends plink.
        f.write("#!/bin/sh\n"
                "dir=$(dirname \"$0\")\n"
                "prev=\n"
                "for a in \"$@\"; do\n"
                "  if [ \"$prev\" = -pwfile ]; then\n"
                "    printf '%s\\n' \"$a\" > \"$dir/pwfile-path\"\n"
                "    stat -c %a \"$a\" > \"$dir/pwfile-mode\"\n"
                "    head -n 1 \"$a\" > \"$dir/pwfile-line\"\n"
                "  fi\n"
                "  prev=$a\n"
                "done\n"
                "printf '%s\\n' \"$@\" > \"$dir/plink-arguments\"\n"
                "PUTTYDIR=\"$dir/putty\" exec plink \"$@\"\n");
        // Closed before it is run, so the whole text is on disk and no writer holds the script
        // open, which would make the system refuse to execute it.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Set(TunnelSetting::PlinkProgram, script);
        // The host key is given by its fingerprint, so plink has no unknown key to ask about. The
        // last two values go into one arg call, so a percent sign in the path cannot be taken for
        // a place marker.
        Set(TunnelSetting::PlinkOptions,
            QStringLiteral("-P %1 -i %2 -hostkey %3")
                .arg(gSshd->Port())
                .arg(gSshd->PuttyKeyFile(), gSshd->HostKeyFingerprint()));
    }
    // Reads back what the wrapper script noted, without the line end. A missing file gives an
    // empty string, so a check that something is absent needs another check that the note exists.
    static QString Noted(const char* name) {
        QFile f(gSshd->Dir() + u'/' + QString::fromLatin1(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    // Signs on through the tunnel, calls through it, then disconnects: the tunnel ends with it.
    void SignOnCallAndDisconnect() {
        ASSERT_NO_THROW(FBroker->SetConnected(true)) << gSshd->Log().toStdString();
        ASSERT_TRUE(FBroker->Connected());
        QProcess* tunnel = TunnelProcess();
        ASSERT_NE(tunnel, nullptr);
        // Taken now because the process object is no longer available after the disconnect, when
        // the id is needed to look for the process.
        const qint64 pid = tunnel->processId();
        EXPECT_EQ(FBroker->IPsecSecurity, 2);
        EXPECT_EQ(FWindow.windowTitle(), kCaption + SecureCaptionSuffix);
        EXPECT_TRUE(FBroker->CreateContext(kContext));
        // The context's broker shares the socket: its end leaves the tunnel up.
        EXPECT_EQ(TunnelProcess(), tunnel);
        EXPECT_EQ(FBroker->User.DUZ, QStringLiteral("101"));

        // The checks that follow do not wait, so the tunnel has to be stopped, its process
        // collected and its local port closed by the time SetConnected returns.
        FBroker->SetConnected(false);
        EXPECT_EQ(TunnelProcess(), nullptr);
        EXPECT_TRUE(ProcessGone(pid));
        EXPECT_FALSE(Accepts(FLocalPort));
        EXPECT_EQ(FWindow.windowTitle(), kCaption);
    }

    static inline THaldenServerProcess* gServer = nullptr;
    static inline THaldenServerProcess* gServer6 = nullptr; // on ::1
    static inline TSshdProcess* gSshd = nullptr;
    static inline QString gSetupError;

    TTestMessageBoxes FBoxes;
    TTunnelAnswers FAnswers;
    QWidget FWindow;
    std::unique_ptr<TRPCBroker> FBroker;
    int FLocalPort = 0;
};

// No SSHUSER is given, so the name has to be asked for, exactly once. The log line shows that sshd
// let the user in by the key, and no password is asked for on this route.
TEST_F(SecureTunnelTest, OpenSshCarriesTheSignOnAndEndsAtDisconnect) {
    UseOpenSsh();
    FAnswers.User = TSshdProcess::LoginName();
    FBroker->SetCommandLine({QStringLiteral("ssh"), QStringLiteral("SSHPORT=%1").arg(FLocalPort)});
    SignOnCallAndDisconnect();
    EXPECT_EQ(FAnswers.UserAsked, 1);
    EXPECT_EQ(FAnswers.PasswordAsked, 0);
    EXPECT_TRUE(gSshd->Log().contains(QStringLiteral("Accepted publickey for ") + FAnswers.User));
}

TEST_F(SecureTunnelTest, OpenSshReachesAServerOnAnIPv6Address) {
    UseOpenSsh();
    gServer6->Prepare(*FBroker);
    ASSERT_EQ(FBroker->Server(), QStringLiteral("::1"));
    FBroker->SetCommandLine({QStringLiteral("SSH"), QStringLiteral("SSHPORT=%1").arg(FLocalPort),
                             QStringLiteral("SSHUSER=") + TSshdProcess::LoginName()});
    SignOnCallAndDisconnect();
}

// The user comes from the switch and is not asked for; SSHPW is missing, so the password is asked
// for once. Mode 600 means that only the owner can read or write the file.
TEST_F(SecureTunnelTest, PlinkGetsItsPasswordThroughAFileOnlyTheUserReadsAndGoneOnceUp) {
    UsePlink();
    FAnswers.Password = QStringLiteral("Tunnel pw 1");
    FBroker->SetCommandLine({QStringLiteral("PLINK"), QStringLiteral("SSHHIDE"),
                             QStringLiteral("SSHPORT=%1").arg(FLocalPort),
                             QStringLiteral("SSHUSER=") + TSshdProcess::LoginName()});
    SignOnCallAndDisconnect();
    EXPECT_EQ(FAnswers.UserAsked, 0);
    EXPECT_EQ(FAnswers.PasswordAsked, 1);
    EXPECT_EQ(Noted("pwfile-mode"), QStringLiteral("600"));
    EXPECT_EQ(Noted("pwfile-line"), FAnswers.Password);
    const QString path = Noted("pwfile-path");
    // Needed before the next check: without a noted path, "does not exist" would hold for an empty
    // name and prove nothing.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(Noted("plink-arguments").contains(FAnswers.Password));
}

// The forwarding leads to a port that sshd does not allow, so the failure comes from the connect
// through the tunnel. Afterwards nothing may be left over: no process, no local listener and no
// suffix in the title.
TEST_F(SecureTunnelTest, AConnectThatFailsEndsTheTunnel) {
    UseOpenSsh();
    // sshd forwards to the server's port only.
    FBroker->SetListenerPort(FreePort());
    FBroker->SetCommandLine({QStringLiteral("SSH"), QStringLiteral("SSHPORT=%1").arg(FLocalPort),
                             QStringLiteral("SSHUSER=") + TSshdProcess::LoginName()});
    EXPECT_THROW(FBroker->SetConnected(true), EBrokerError);
    EXPECT_FALSE(FBroker->Connected());
    EXPECT_EQ(TunnelProcess(), nullptr);
    EXPECT_FALSE(Accepts(FLocalPort));
    EXPECT_EQ(FWindow.windowTitle(), kCaption);
}

// Without SSHPORT the tunnel would listen on the server's own port, which is taken on this
// machine. Connecting there would succeed and reach the server directly, outside the tunnel, so
// the broker must refuse instead.
TEST_F(SecureTunnelTest, ALocalPortHeldByAnotherProgramIsNotConnectedTo) {
    UseOpenSsh();
    // The server itself holds the port a tunnel without SSHPORT would take.
    FBroker->SetCommandLine(
        {QStringLiteral("SSH"), QStringLiteral("SSHUSER=") + TSshdProcess::LoginName()});
    try {
        FBroker->SetConnected(true);
        ADD_FAILURE() << "connected past the tunnel";
    } catch (const EBrokerError& e) {
        // The code tells this refusal apart from the other broker errors a failed connect can
        // raise.
        EXPECT_EQ(e.Code, 10048);
    }
    EXPECT_EQ(TunnelProcess(), nullptr);
}

} // namespace
