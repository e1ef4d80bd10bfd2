// The start-up of the real program for the long-history demo patient, cold (a new process) in
// every round, against real halden-servers, beside the floors measured in the same round:
//
//   a minimal Qt Widgets program (minimal_widgets): process start to its first paint;
//   the server's own time for each call of the start-up, from the journal of a second server
//     started with --journal, for a second run of the program against it;
//   one round trip between this program and a child process over loopback TCP (TCP_NODELAY, as
//     the broker's socket) for each exchange the program made, with that exchange's request and
//     answer sizes.
//
// The program reports its times itself (PELLINOR_TIMES: the monotonic clock, which every process
// shares). Each round gives
//   (a) context created -> last answer before the first paint
//         / (server time of those calls + their round trips)                     target <= 1.25
//       both from the run against the journaling server: the server's time of a call varies
//       from run to run by more than the client adds, so a floor from another run could fall
//       below the time measured. The journal's writes (after each call's time is taken, before
//       its answer is sent) count against the client here.
//   (b) process start -> main window painted with the record, against the plain server
//         / (minimal program's start -> paint + server time and round trips of every exchange
//            before the paint, the connect and the sign-on included)              target <= 1.5
// and min / median / max over the rounds are printed. The servers run from the folder of this
// program with the workstation counted as signed on (--signed-on 101) and the clinician without
// a division, so that no dialog waits for a user.

#include "../loopback.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

qint64 NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// ---- the raw round trip between two processes -------------------------------------------

using namespace Loopback;

int RunEcho(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
    ServeEcho(fd);
    return 0;
}

// The bench's end of the echo: a child process of this program connected over loopback.
class TEchoPeer {
public:
    bool Start() {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        FChild.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--echo"), QString::number(ntohs(address.sin_port))});
        if (!FChild.waitForStarted(10000)) return false;
        FFd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        if (FFd < 0) return false;
        NoDelay(FFd);
        return true;
    }
    ~TEchoPeer() {
        if (FFd >= 0) ::close(FFd);
        FChild.waitForFinished(10000);
    }
    // One exchange of these sizes; its time in nanoseconds, or -1.
    qint64 RoundTrip(qsizetype request, qsizetype answer) {
        request = std::max(request, qsizetype(kHeader));
        if (FBuffer.size() < size_t(std::max(request, answer)))
            FBuffer.resize(size_t(std::max(request, answer)));
        const uint32_t sizes[2] = {uint32_t(request), uint32_t(answer)};
        std::memcpy(FBuffer.data(), sizes, kHeader);
        const qint64 t0 = NowNs();
        if (!SendAll(FFd, FBuffer.data(), size_t(request)) ||
            !ReceiveAll(FFd, FBuffer.data(), size_t(answer)))
            return -1;
        return NowNs() - t0;
    }

private:
    QProcess FChild;
    int FFd = -1;
    std::vector<char> FBuffer;
};

// ---- the program's own times -------------------------------------------------------------

struct TExchange {
    qint64 At = 0; // when its answer was in
    qsizetype Request = 0, Answer = 0;
    QString Name;
};

struct TRun {
    qint64 Started = 0; // before the process was started
    qint64 Context = 0, Painted = 0;
    std::vector<TExchange> Exchanges;        // those before the paint
    std::map<QByteArray, qint64> Milestones; // the program's other marks, first of each
};

// Reads "pellinor-times NS EVENT [details]" lines.
void ReadMarks(const QByteArray& output, TRun& run) {
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("pellinor-times ")) continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3) continue;
        const qint64 at = parts[1].toLongLong();
        if (parts[2] != "call") run.Milestones.emplace(parts[2], at);
        if (parts[2] == "context" && run.Context == 0) {
            run.Context = at;
        } else if (parts[2] == "painted" && run.Painted == 0) {
            run.Painted = at;
        } else if (parts[2] == "call" && parts.size() >= 6 && run.Painted == 0) {
            const QByteArray name = line.mid(line.indexOf(parts[5], 15 + parts[1].size()));
            run.Exchanges.push_back(
                {at, parts[3].toLongLong(), parts[4].toLongLong(), QString::fromUtf8(name)});
        }
    }
}

QProcessEnvironment ProgramEnvironment(const QTemporaryDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PELLINOR_TIMES"), QStringLiteral("1"));
    // The program's settings stay out of the machine's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), dir.path());
    return env;
}

// Starts `program`, waits for its paint, then ends it as a logout does; nullopt when it did not
// paint.
std::optional<TRun> Launch(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    TRun run;
    QByteArray output;
    run.Started = NowNs();
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) return std::nullopt;
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (!output.contains(" painted\n") && process.state() == QProcess::Running &&
           Clock::now() < giveUp) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardError();
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    output += process.readAllStandardError();
    ReadMarks(output, run);
    if (run.Painted == 0) {
        std::fprintf(stderr, "%s did not paint:\n%s\n", qPrintable(program), output.constData());
        return std::nullopt;
    }
    return run;
}

// ---- the journal -------------------------------------------------------------------------

struct TJournalCall {
    QString Name;
    qint64 Micros = 0;
};

// The calls of the next session in the journal, read on from where the last read ended.
class TJournalTail {
public:
    explicit TJournalTail(QString path)
        : FPath(std::move(path)) {}
    std::vector<TJournalCall> NextSession() {
        QFile file(FPath);
        std::vector<TJournalCall> calls;
        if (!file.open(QIODevice::ReadOnly) || !file.seek(FOffset)) return calls;
        int session = -1;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (!line.endsWith('\n')) break;
            FOffset += line.size();
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (session < 0) session = o.value(u"session").toInt();
            if (o.value(u"session").toInt() != session) continue;
            calls.push_back({o.value(u"procedure").toString(), o.value(u"micros").toInteger(-1)});
        }
        return calls;
    }

private:
    QString FPath;
    qint64 FOffset = 0;
};

// ---- the rounds --------------------------------------------------------------------------

QString gBin;
int gPort = 0, gJournalPort = 0;
QString gJournalPath;
QTemporaryDir* gDir = nullptr;

struct TRound {
    double ContextToAnswer = 0, ContextFloor = 0, ContextServer = 0;
    double PlainContextToAnswer = 0; // the same span against the server that keeps no journal
    double StartToPaint = 0, MinimalStartToPaint = 0, CallsFloor = 0;
    int Calls = 0;
    // Each milestone of the timed run after the process start.
    std::map<QByteArray, double> Milestones;
    double A() const { return ContextToAnswer / ContextFloor; }
    double B() const { return StartToPaint / (MinimalStartToPaint + CallsFloor); }
};

std::vector<TRound> gRounds;

QStringList ProgramArguments(int port) {
    return {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(port),
            QStringLiteral("D=1001")};
}

// The median round trip of each exchange over `repeats` replays of the whole sequence.
std::optional<std::vector<qint64>> RoundTrips(TEchoPeer& echo, const std::vector<TExchange>& xs,
                                              int repeats) {
    std::vector<std::vector<qint64>> times(xs.size());
    for (int r = 0; r < repeats; ++r)
        for (size_t i = 0; i < xs.size(); ++i) {
            const qint64 t = echo.RoundTrip(xs[i].Request, xs[i].Answer);
            if (t < 0) return std::nullopt;
            times[i].push_back(t);
        }
    std::vector<qint64> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

std::optional<TRound> OneRound(TEchoPeer& echo, TJournalTail& journal,
                               const QProcessEnvironment& env) {
    const auto minimal = Launch(gBin + QStringLiteral("/minimal_widgets"), {}, env);
    const auto timed = Launch(gBin + QStringLiteral("/pellinor"), ProgramArguments(gPort), env);
    const auto journaled =
        Launch(gBin + QStringLiteral("/pellinor"), ProgramArguments(gJournalPort), env);
    if (!minimal || !timed || !journaled || journaled->Context == 0) return std::nullopt;
    // The journal pairs with the journaled run's exchanges in order (the connect command is
    // not journaled); the timed run must have made the same ones.
    const std::vector<TJournalCall> server = journal.NextSession();
    const auto& xs = timed->Exchanges;
    if (xs.size() != journaled->Exchanges.size()) {
        std::fprintf(stderr, "the two runs made %zu and %zu exchanges\n", xs.size(),
                     journaled->Exchanges.size());
        return std::nullopt;
    }
    std::vector<qint64> serverNs(xs.size(), 0);
    size_t j = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (xs[i].Name != journaled->Exchanges[i].Name) return std::nullopt;
        if (xs[i].Name == u"TCPConnect") continue;
        if (j >= server.size() || server[j].Name != xs[i].Name || server[j].Micros < 0) {
            std::fprintf(stderr, "the journal does not match the exchanges at %s\n",
                         qPrintable(xs[i].Name));
            return std::nullopt;
        }
        serverNs[i] = server[j++].Micros * 1000;
    }
    const auto trips = RoundTrips(echo, xs, 5);
    if (!trips) return std::nullopt;

    TRound round;
    qint64 lastAnswer = 0;
    double contextFloor = 0, allFloor = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double floor = double(serverNs[i] + (*trips)[i]);
        allFloor += floor;
        if (journaled->Exchanges[i].At > journaled->Context) {
            contextFloor += floor;
            round.ContextServer += double(serverNs[i]);
            lastAnswer = journaled->Exchanges[i].At;
            ++round.Calls;
        }
    }
    if (lastAnswer == 0) return std::nullopt;
    round.ContextToAnswer = double(lastAnswer - journaled->Context);
    for (const TExchange& x : timed->Exchanges)
        if (x.At > timed->Context) round.PlainContextToAnswer = double(x.At - timed->Context);
    round.ContextFloor = contextFloor;
    round.StartToPaint = double(timed->Painted - timed->Started);
    round.MinimalStartToPaint = double(minimal->Painted - minimal->Started);
    round.CallsFloor = allFloor;
    for (const auto& [name, at] : timed->Milestones)
        round.Milestones[name] = double(at - timed->Started);
    return round;
}

void BM_ProgramStartup(benchmark::State& state) {
    TEchoPeer echo;
    if (!echo.Start()) return state.SkipWithError("no echo process");
    TJournalTail journal(gJournalPath);
    journal.NextSession(); // what the servers' start left
    const QProcessEnvironment env = ProgramEnvironment(*gDir);
    // One round unmeasured: the first start of each program loads its files from disk.
    if (!OneRound(echo, journal, env)) return state.SkipWithError("the warm-up round failed");
    for (auto _ : state) {
        const auto round = OneRound(echo, journal, env);
        if (!round) return state.SkipWithError("a round failed");
        gRounds.push_back(*round);
        state.SetIterationTime(round->StartToPaint * 1e-9);
    }
}
BENCHMARK(BM_ProgramStartup)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The load average over the last minute, as uptime shows it.
double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return file.readLine().split(' ').value(0).toDouble();
}

double gLoadBefore = -1;

void PrintFigures() {
    if (gRounds.empty()) return;
    const auto stats = [](auto value) {
        std::vector<double> v;
        for (const TRound& r : gRounds)
            v.push_back(value(r));
        std::sort(v.begin(), v.end());
        return std::array<double, 3>{v.front(), v[v.size() / 2], v.back()};
    };
    const auto line = [&](const char* what, auto value, double scale, const char* unit) {
        const auto s = stats(value);
        std::printf("%-58s %9.3f %9.3f %9.3f %s\n", what, s[0] * scale, s[1] * scale, s[2] * scale,
                    unit);
    };
    std::printf("\n%zu rounds, each a new process%58s min    median       max\n", gRounds.size(),
                "");
    line(
        "(a) context created -> last answer", [](const TRound& r) { return r.ContextToAnswer; },
        1e-6, "ms");
    line(
        "    the same against the server without a journal",
        [](const TRound& r) { return r.PlainContextToAnswer; }, 1e-6, "ms");
    line(
        "    floor: server time + round trips of those calls",
        [](const TRound& r) { return r.ContextFloor; }, 1e-6, "ms");
    line(
        "      of which the server's own time", [](const TRound& r) { return r.ContextServer; },
        1e-6, "ms");
    line(
        "      round trip per call",
        [](const TRound& r) { return (r.ContextFloor - r.ContextServer) / r.Calls; }, 1e-3, "us");
    line(
        "    calls after the context", [](const TRound& r) { return double(r.Calls); }, 1, "");
    line(
        "(a) factor (target <= 1.25)", [](const TRound& r) { return r.A(); }, 1, "");
    line(
        "(b) process start -> window painted", [](const TRound& r) { return r.StartToPaint; }, 1e-6,
        "ms");
    line(
        "    minimal Qt Widgets program: start -> first paint",
        [](const TRound& r) { return r.MinimalStartToPaint; }, 1e-6, "ms");
    line(
        "    floor of every exchange before the paint",
        [](const TRound& r) { return r.CallsFloor; }, 1e-6, "ms");
    line(
        "(b) factor (target <= 1.5)", [](const TRound& r) { return r.B(); }, 1, "");
    // Where the time goes: the program's milestones (main, window built, shown...) in the order
    // of their median.
    std::vector<std::pair<double, QByteArray>> milestones;
    for (const auto& [name, at] : gRounds.front().Milestones) {
        std::vector<double> v;
        for (const TRound& r : gRounds)
            if (const auto it = r.Milestones.find(name); it != r.Milestones.end())
                v.push_back(it->second);
        std::sort(v.begin(), v.end());
        milestones.push_back({v[v.size() / 2], name});
    }
    std::sort(milestones.begin(), milestones.end());
    std::printf("milestones after the process start (median, ms):");
    for (const auto& [at, name] : milestones)
        std::printf(" %s %.1f", name.constData(), at * 1e-6);
    std::printf("\n");
    std::printf("load average %.2f before the rounds, %.2f after\n", gLoadBefore, LoadAverage());
}

// Starts halden-server from this program's folder on a free port with the database `name` in
// the temporary folder; the port, or 0.
int StartServer(QProcess& server, const QString& name, QStringList extra) {
    server.start(gBin + QStringLiteral("/halden-server"),
                 QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                             gDir->filePath(name + QStringLiteral(".db"))} +
                     extra);
    if (!server.waitForStarted(30000)) return 0;
    while (!server.canReadLine() && server.state() == QProcess::Running)
        server.waitForReadyRead(60000);
    const QString first = QString::fromLocal8Bit(server.readLine()).trimmed();
    return first.startsWith(u"listening on ") ? first.section(u':', -1).toInt() : 0;
}

// A demo database in which the clinician has no division: the sign-on then needs no choice of
// one (the division dialog would wait for a user).
bool PrepareDatabase(const QString& name) {
    QProcess seeding;
    if (StartServer(seeding, name, {QStringLiteral("--demo")}) <= 0) return false;
    seeding.terminate();
    seeding.waitForFinished(10000);
    sqlite3* db = nullptr;
    const QByteArray path = gDir->filePath(name + QStringLiteral(".db")).toUtf8();
    bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "DELETE FROM user_divisions WHERE duz = 101", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--echo") == 0) return RunEcho(std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    gBin = QCoreApplication::applicationDirPath();
    QTemporaryDir dir;
    gDir = &dir;
    gJournalPath = dir.filePath(QStringLiteral("journal.jsonl"));
    QProcess server, journaling;
    const QStringList signedOn{QStringLiteral("--signed-on"), QStringLiteral("101")};
    if (PrepareDatabase(QStringLiteral("halden")) && PrepareDatabase(QStringLiteral("journaled"))) {
        gPort = StartServer(server, QStringLiteral("halden"), signedOn);
        gJournalPort =
            StartServer(journaling, QStringLiteral("journaled"),
                        signedOn + QStringList{QStringLiteral("--journal"), gJournalPath});
    }
    if (gPort <= 0 || gJournalPort <= 0) {
        std::fprintf(stderr, "halden-server did not start next to this program\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    gLoadBefore = LoadAverage();
    benchmark::RunSpecifiedBenchmarks();
    PrintFigures();
    benchmark::Shutdown();
    for (QProcess* p : {&server, &journaling}) {
        p->terminate();
        p->waitForFinished(10000);
    }
    return 0;
}
