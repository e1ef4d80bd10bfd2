#pragma once
// THaldenServerProcess: a real halden-server process for integration tests. Start() runs the
// built program (TestEnv::BinDir()/halden-server) on a free port with its own database in a
// temporary folder that lives as long as the object, waits for the "listening on HOST:PORT"
// line and reads the port from it. Stop() ends it with SIGTERM (SIGKILL when it does not end in
// time); the destructor stops it. Start() may be called again after Stop() to restart on the
// same database.
//
// Unless the arguments say otherwise, the fixture adds "--port 0", "--db DIR/halden.db" and
// "--hash-iterations 1000" (code hashing kept cheap so tests stay fast), and lifts the sign-on
// throttle and the per-address limit ("--signon-delay-ms 0", lock-outs and
// "--max-unauthenticated-per-address" out of reach), since every test client comes from one
// address and many tests share a server; a test of those limits sets them. Standard error goes to
// DIR/stderr.txt, readable with StandardError().
//
// Used on the test's main thread; Host()/Port() may be read from any thread once started.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TRPCBroker;

class THaldenServerProcess {
public:
    THaldenServerProcess();
    ~THaldenServerProcess();
    THaldenServerProcess(const THaldenServerProcess&) = delete;
    THaldenServerProcess& operator=(const THaldenServerProcess&) = delete;

    // Starts the server with `arguments` (plus the defaults above). False with a reason (the
    // server's standard error included) when it exits or says nothing within `timeoutMs`.
    bool Start(const QStringList& arguments = {}, QString* error = nullptr, int timeoutMs = 60000);
    // Start({"--demo"} + arguments).
    bool StartDemo(const QStringList& arguments = {}, QString* error = nullptr);
    // SIGTERM and wait; true when it ended by itself with exit code 0.
    bool Stop(int timeoutMs = 15000);
    // SIGKILL: the server ends without any clean-up, as in a crash.
    void Kill();
    bool IsRunning() const;
    int ExitCode() const;

    QString Host() const { return FHost; }
    int Port() const { return FPort; }
    QString Dir() const { return FDir.path(); }
    QString DbPath() const { return FDbPath; }
    QString JournalPath() const { return FDir.path() + QStringLiteral("/journal.jsonl"); }
    // Standard output after the "listening on" line, as far as it has arrived.
    QStringList OutputLines();
    QString StandardError() const;

    // Points `broker` at the server and gives it the codes ("ACCESS;VERIFY") for the next
    // connect, which then signs on without a dialog.
    void Prepare(TRPCBroker& broker,
                 const QString& accessVerify = QStringLiteral("PLN1DEMO;PLN1DEMO!!")) const;

    // Sets an environment variable for the next Start() (for example ASAN_OPTIONS).
    void SetEnvironmentValue(const QString& name, const QString& value) {
        FEnvironment.insert(name, value);
    }

    static QString ProgramPath();

private:
    QProcessEnvironment FEnvironment = QProcessEnvironment::systemEnvironment();
    QTemporaryDir FDir;
    QString FDbPath;
    std::unique_ptr<QProcess> FProcess;
    QString FHost;
    int FPort = 0;
    QStringList FOutput;
    QByteArray FPartial;
};
