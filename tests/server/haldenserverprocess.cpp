/*
 * Runs the server program as a child process and turns its first output line into the host and
 * port that clients connect to. Start() ends any earlier child, fills in the options the caller
 * left out and blocks until that line has come. The process object is kept after the child ends,
 * so exit code and remaining output can still be read, until the next Start() replaces it. The
 * folder outlives each run, which lets a restarted server find its database again.
 */
#include "haldenserverprocess.h"

#include "rpcbroker.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>

// FDbPath is built from FDir, so FDir must stay declared before it in the class.
THaldenServerProcess::THaldenServerProcess()
    : FDbPath(FDir.path() + QStringLiteral("/halden.db")) {}

// The body runs before the members are destroyed, so the server has ended before FDir removes the
// folder with its database.
THaldenServerProcess::~THaldenServerProcess() {
    Stop();
}

QString THaldenServerProcess::ProgramPath() {
    return TestEnv::BinDir() + QStringLiteral("/halden-server");
}

bool THaldenServerProcess::StartDemo(const QStringList& arguments, QString* error) {
    return Start(QStringList{QStringLiteral("--demo")} + arguments, error);
}

bool THaldenServerProcess::Start(const QStringList& arguments, QString* error, int timeoutMs) {
    Stop();
    QStringList args = arguments;
    // contains() compares whole list elements, so an option and its value must be passed as two
    // elements for the default to stay out.
    if (!args.contains(QStringLiteral("--port")))
        args << QStringLiteral("--port") << QStringLiteral("0");
    if (!args.contains(QStringLiteral("--db"))) args << QStringLiteral("--db") << FDbPath;
    if (!args.contains(QStringLiteral("--hash-iterations")))
        args << QStringLiteral("--hash-iterations") << QStringLiteral("1000");
    // Every test client comes from one address and many tests share a server: the limits
    // against guessing and floods stay out of the way unless a test sets them.
    const std::pair<const char*, const char*> lifted[] = {
        {"--signon-delay-ms", "0"},
        {"--signon-lockout-failures", "1000000"},
        {"--signon-address-failures", "1000000"},
        {"--max-unauthenticated-per-address", "100000"},
    };
    for (const auto& [option, value] : lifted)
        if (!args.contains(QLatin1String(option)))
            args << QLatin1String(option) << QLatin1String(value);

    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(ProgramPath());
    FProcess->setArguments(args);
    FProcess->setProcessEnvironment(FEnvironment);
    // Append keeps the text of earlier runs, so after a restart StandardError() returns the output
    // of all of them.
    FProcess->setStandardErrorFile(FDir.path() + QStringLiteral("/stderr.txt"), QIODevice::Append);
    FProcess->setReadChannel(QProcess::StandardOutput);
    // Forget the last run, so that its lines, host and port can't be taken for those of the new
    // one.
    FOutput.clear();
    FPartial.clear();
    FHost.clear();
    FPort = 0;
    FProcess->start();
    // Ends a failed start: the reason and standard error go to the caller, and a child that is
    // still running is killed so it doesn't linger.
    auto fail = [&](const QString& why) {
        if (error) *error = why + QStringLiteral("\nstandard error:\n") + StandardError();
        if (FProcess->state() != QProcess::NotRunning) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
        return false;
    };
    if (!FProcess->waitForStarted(10000))
        return fail(QStringLiteral("cannot start ") + ProgramPath());
    QElapsedTimer clock;
    clock.start();
    // Looks for a complete line first, so one printed just before the child ended still counts.
    // Each wait lasts at most 200 ms, which keeps the checks for an ended child and for the time
    // limit going while nothing arrives.
    while (!FProcess->canReadLine()) {
        if (FProcess->state() == QProcess::NotRunning)
            return fail(QStringLiteral("halden-server ended with exit code %1 before listening")
                            .arg(FProcess->exitCode()));
        if (clock.elapsed() > timeoutMs)
            return fail(QStringLiteral("halden-server did not start listening"));
        FProcess->waitForReadyRead(200);
    }
    const QString first = QString::fromLocal8Bit(FProcess->readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    // The last colon is the one before the port, since an IPv6 host has colons of its own:
    // "listening on [::1]:9200" gives "[::1]" and 9200, and the brackets come off below.
    const qsizetype colon = first.lastIndexOf(u':');
    if (!first.startsWith(prefix) || colon < 0)
        return fail(QStringLiteral("unexpected first line \"%1\"").arg(first));
    FHost = first.mid(prefix.size(), colon - prefix.size());
    if (FHost.startsWith(u'[') && FHost.endsWith(u']')) FHost = FHost.mid(1, FHost.size() - 2);
    FPort = first.mid(colon + 1).toInt();
    return true;
}

// A child that has already ended is judged by its exit status, so a second call gives the same
// verdict. One that had to be killed is never clean, and without any Start() the answer is false.
bool THaldenServerProcess::Stop(int timeoutMs) {
    if (!FProcess) return false;
    bool clean = false;
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        if (!FProcess->waitForFinished(timeoutMs)) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        } else {
            clean = FProcess->exitStatus() == QProcess::NormalExit && FProcess->exitCode() == 0;
        }
    } else {
        clean = FProcess->exitStatus() == QProcess::NormalExit && FProcess->exitCode() == 0;
    }
    // Collects what the child wrote up to its end.
    OutputLines();
    return clean;
}

// Waits for the end, so the process is gone when a test starts the server again.
void THaldenServerProcess::Kill() {
    if (!FProcess || FProcess->state() == QProcess::NotRunning) return;
    FProcess->kill();
    FProcess->waitForFinished(5000);
}

bool THaldenServerProcess::IsRunning() const {
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

// -1 means that no process was ever created.
int THaldenServerProcess::ExitCode() const {
    return FProcess ? FProcess->exitCode() : -1;
}

// Returns all lines of this run so far, not just the new ones. The short wait lets QProcess read
// the pipe without an event loop. An unfinished line stays in FPartial: "a\nb" adds "a", and a
// later "c\n" adds "bc".
QStringList THaldenServerProcess::OutputLines() {
    if (FProcess) {
        if (FProcess->state() != QProcess::NotRunning) FProcess->waitForReadyRead(50);
        FPartial += FProcess->readAllStandardOutput();
        qsizetype end;
        while ((end = FPartial.indexOf('\n')) >= 0) {
            FOutput << QString::fromLocal8Bit(FPartial.left(end));
            FPartial.remove(0, end + 1);
        }
    }
    return FOutput;
}

QString THaldenServerProcess::StandardError() const {
    QFile file(FDir.path() + QStringLiteral("/stderr.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Copies the present host and port, so call it after a successful Start(), and again after a
// restart, which may bring another port. It does not connect.
void THaldenServerProcess::Prepare(TRPCBroker& broker, const QString& accessVerify) const {
    broker.SetServer(FHost);
    broker.SetListenerPort(FPort);
    broker.AccessVerifyCodes = accessVerify;
}
