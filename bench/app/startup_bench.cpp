// The start-up of the long-history demo patient against a real halden-server. Each iteration is a
// fresh session, as a real start-up is.
//
//   BM_Startup, BM_SignOn           the client's start-up, and its sign-on alone
//   BM_ServerStartupCalls           the server's own time for the start-up's calls: the sum of
//                                   their "micros" in the journal of a second server started with
//                                   --journal (so the journal's writes slow no other figure)
//   BM_LoopbackRoundTrip            one round trip between two plain TCP_NODELAY sockets on
//                                   loopback, with the start-up's request and answer sizes in turn
//   BM_RawStartupSession, BM_RawSignOn   the same requests on a bare broker
//
// Printed at the end:
//   client factor = (Startup - SignOn) / (ServerStartupCalls + calls x LoopbackRoundTrip)
//   raw factor    = (Startup - SignOn) / (RawStartupSession - RawSignOn)
// The servers run from the folder of this program with fresh demo databases and cheap code
// hashing, so that sign-on does not drown the figures.

#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "startup.h"
#include "wirecodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int gPort = 0;        // the server the timings run against
int gJournalPort = 0; // the server that journals
QString gJournalPath;
bool gFailed = false; // a benchmark was skipped: no figures
const QString kCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");

void Fail(benchmark::State& state, const char* why) {
    gFailed = true;
    state.SkipWithError(why);
}

QStringList Arguments(int port) {
    return {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(port),
            QStringLiteral("D=1001")};
}

bool RunStartup(int port, TPatientSession& session) {
    ProvideBroker().AccessVerifyCodes = kCodes;
    TStartup startup(session);
    const bool ok = startup.Run(Arguments(port));
    ShutdownCallLayer();
    return ok;
}

void BM_Startup(benchmark::State& state) {
    for (auto _ : state) {
        TPatientSession session;
        if (!RunStartup(gPort, session)) Fail(state, "start-up ended");
    }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

void BM_SignOn(benchmark::State& state) {
    for (auto _ : state) {
        ProvideBroker().AccessVerifyCodes = kCodes;
        if (!ConnectBroker(Rpc::AnticoagulationContext, Arguments(gPort)))
            Fail(state, "no connection");
        ShutdownCallLayer();
    }
}
BENCHMARK(BM_SignOn)->Unit(benchmark::kMillisecond);

using TCalls = std::vector<std::pair<QString, QStringList>>;

// The start-up's requests for the patient with the same parameters, taken from one start-up.
const TCalls& StartupCalls() {
    static const TCalls calls = [] {
        TPatientSession session;
        RunStartup(gPort, session);
        const QString p = session.PatientId, e = session.EncounterDateTime;
        return TCalls{
            {QStringLiteral("KXPL PATIENT"), {p}},
            {QStringLiteral("KXPL1 PTCHECK"), {p}},
            {QStringLiteral("KXWU HASKEY"), {QStringLiteral("ZKPROGMODE")}},
            {QStringLiteral("KXPL PROVIDER"), {}},
            {QStringLiteral("KXPLSET GETCLINS"), {}},
            {QStringLiteral("KXPLSET GET"), {session.ClinicId, e}},
            {QStringLiteral("KXPLSET INDICS"), {e}},
            {QStringLiteral("KXPLSET USUALGOAL"), {session.ClinicId}},
            {QStringLiteral("KXPL HCT"), {p}},
            {QStringLiteral("KXPL INR"), {p}},
            {QStringLiteral("KXPL3 PTADR"), {p}},
            {QStringLiteral("KXPL3 PTFONE"), {p}},
            {QStringLiteral("KXPL1 ACDATA"), {p, e}},
            {QStringLiteral("KXPL1 LOCK"), {p + QStringLiteral("^") + session.UserId}},
            {QStringLiteral("KXPL1 FLOWTT"), {p}},
            {QStringLiteral("KXPL1 OUTINR"), {session.Flowsheet.RecentInrList()}},
            {QStringLiteral("KXPL1 PCGOAL"), {p, QStringLiteral("1")}},
            {QStringLiteral("KXPL2 SHOWRATE"), {p}},
        };
    }();
    return calls;
}

// The bytes of one call on the wire, both ways.
struct TExchange {
    qsizetype Request = 0;
    qsizetype Response = 0;
};

bool SignOnBare(TRPCBroker& broker, int port) {
    broker.AccessVerifyCodes = kCodes;
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetListenerPort(port);
    broker.SetConnected(true);
    return broker.CreateContext(Rpc::AnticoagulationContext);
}

// Runs `calls` on a signed-on bare broker; with `sizes`, notes each call's message sizes.
void CallAll(TRPCBroker& broker, const TCalls& calls, std::vector<TExchange>* sizes) {
    for (const auto& [name, literals] : calls) {
        broker.Param.Clear();
        for (qsizetype i = 0; i < literals.size(); ++i) {
            broker.Param[int(i)].PType = TParamType::literal;
            broker.Param[int(i)].Value = literals[i];
        }
        broker.RemoteProcedure = name;
        const qsizetype request =
            sizes ? Wire::BuildCallMessage(name, broker.RpcVersion, broker.Param).size() : 0;
        broker.Call();
        benchmark::DoNotOptimize(broker.Results.size());
        if (!sizes) continue;
        QString data; // as the server sends it: every line ends with CR LF
        for (const QString& line : broker.Results)
            data += line + QStringLiteral("\r\n");
        sizes->push_back({request, Wire::BuildResponse({}, {}, data).size()});
    }
}

void BM_RawStartupSession(benchmark::State& state) {
    const TCalls& calls = StartupCalls();
    for (auto _ : state) {
        TRPCBroker broker;
        if (!SignOnBare(broker, gPort)) Fail(state, "no context");
        CallAll(broker, calls, nullptr);
    }
}
BENCHMARK(BM_RawStartupSession)->Unit(benchmark::kMillisecond);

void BM_RawSignOn(benchmark::State& state) {
    for (auto _ : state) {
        TRPCBroker broker;
        if (!SignOnBare(broker, gPort)) Fail(state, "no context");
    }
}
BENCHMARK(BM_RawSignOn)->Unit(benchmark::kMillisecond);

// The journal of the journaling server, read on from where the last start-up ended.
class TJournalTail {
public:
    // The sum of "micros" over the start-up's calls of the next start-up in the journal (the
    // session that asked for the patient, without the broker's own sign-on and context calls);
    // nullopt when they are not all there.
    std::optional<qint64> StartupMicros(qsizetype expectedCalls) {
        QFile file(gJournalPath);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(FOffset)) return std::nullopt;
        std::vector<QJsonObject> lines;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (!line.endsWith('\n')) break; // still being written: read it next time
            FOffset += line.size();
            lines.push_back(QJsonDocument::fromJson(line).object());
        }
        int session = -1;
        for (const QJsonObject& o : lines)
            if (session < 0 && o.value(u"procedure").toString() == u"KXPL PATIENT")
                session = o.value(u"session").toInt();
        qint64 micros = 0;
        qsizetype calls = 0;
        for (const QJsonObject& o : lines) {
            const QString name = o.value(u"procedure").toString();
            // Sign-on, keep-alive and the goodbye are not the start-up's calls.
            if (o.value(u"session").toInt() != session || name.startsWith(u"ZKS ") ||
                name.startsWith(u"QJN ") || name == u"#BYE#")
                continue;
            const qint64 spent = o.value(u"micros").toInteger(-1);
            if (spent < 0) return std::nullopt;
            micros += spent;
            ++calls;
        }
        if (session < 0 || calls != expectedCalls) return std::nullopt;
        return micros;
    }

private:
    qint64 FOffset = 0;
};

void BM_ServerStartupCalls(benchmark::State& state) {
    const qsizetype expected = qsizetype(StartupCalls().size());
    TJournalTail journal;
    journal.StartupMicros(expected); // past what earlier start-ups left
    for (auto _ : state) {
        TPatientSession session;
        const bool ran = RunStartup(gJournalPort, session);
        const auto micros = journal.StartupMicros(expected);
        if (!ran || !micros) {
            Fail(state, "the start-up's calls are not all in the journal");
            break;
        }
        state.SetIterationTime(double(*micros) * 1e-6);
    }
}
BENCHMARK(BM_ServerStartupCalls)->UseManualTime()->Unit(benchmark::kMillisecond);

bool SendAll(int fd, const char* bytes, qsizetype size) {
    for (qsizetype sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, bytes + sent, size_t(size - sent), MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

bool ReceiveAll(int fd, char* buffer, qsizetype size) {
    for (qsizetype got = 0; got < size;) {
        const ssize_t n = ::recv(fd, buffer + got, size_t(size - got), 0);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A connected pair of loopback sockets: {client, server}; {-1, -1} on failure.
std::pair<int, int> LoopbackPair() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int client = -1, server = -1;
    if (listener >= 0 &&
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 1) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client >= 0 &&
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (listener >= 0) ::close(listener);
    if (server < 0) {
        if (client >= 0) ::close(client);
        return {-1, -1};
    }
    NoDelay(client);
    NoDelay(server);
    return {client, server};
}

// Iteration k sends the request of start-up call k (mod the number of calls) and waits for an
// answer of that call's size, echoed by a thread that knows the sizes too.
void BM_LoopbackRoundTrip(benchmark::State& state) {
    TRPCBroker broker;
    std::vector<TExchange> sizes;
    if (!SignOnBare(broker, gPort)) return Fail(state, "no context");
    CallAll(broker, StartupCalls(), &sizes);
    broker.SetConnected(false);
    qsizetype largest = 0;
    for (const TExchange& e : sizes)
        largest = std::max({largest, e.Request, e.Response});

    const auto [client, server] = LoopbackPair();
    if (client < 0) return Fail(state, "no loopback connection");
    std::thread echo([server, &sizes, largest] {
        std::vector<char> buffer(size_t(largest), 'x');
        for (size_t i = 0;; i = (i + 1) % sizes.size())
            if (!ReceiveAll(server, buffer.data(), sizes[i].Request) ||
                !SendAll(server, buffer.data(), sizes[i].Response))
                return;
    });
    std::vector<char> buffer(size_t(largest), 'x');
    size_t i = 0;
    for (auto _ : state) {
        if (!SendAll(client, buffer.data(), sizes[i].Request) ||
            !ReceiveAll(client, buffer.data(), sizes[i].Response)) {
            Fail(state, "the loopback connection failed");
            break;
        }
        i = (i + 1) % sizes.size();
    }
    ::shutdown(client, SHUT_RDWR);
    echo.join();
    ::close(client);
    ::close(server);
}
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's mean time per iteration (over repetitions).
class TFigureReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            auto& [sum, count] = FSeconds[run.run_name.function_name];
            sum += run.real_accumulated_time / double(run.iterations);
            ++count;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::optional<double> Seconds(const std::string& name) const {
        const auto it = FSeconds.find(name);
        if (it == FSeconds.end()) return std::nullopt;
        return it->second.first / it->second.second;
    }

private:
    std::map<std::string, std::pair<double, int>> FSeconds;
};

void PrintFigures(const TFigureReporter& r) {
    const auto startup = r.Seconds("BM_Startup"), signOn = r.Seconds("BM_SignOn");
    if (gFailed || !startup || !signOn) return;
    const double client = *startup - *signOn;
    const auto server = r.Seconds("BM_ServerStartupCalls");
    const auto trip = r.Seconds("BM_LoopbackRoundTrip");
    std::printf("\nstart-up minus sign-on: %.3f ms\n", client * 1e3);
    if (server && trip) {
        const auto calls = double(StartupCalls().size());
        const double floor = *server + calls * *trip;
        std::printf("server's own time for the %.0f calls %.3f ms + %.0f x loopback round trip "
                    "%.1f us = %.3f ms\n",
                    calls, *server * 1e3, calls, *trip * 1e6, floor * 1e3);
        std::printf("client factor (target <= 1.5): %.2f\n", client / floor);
    }
    const auto raw = r.Seconds("BM_RawStartupSession"), rawSignOn = r.Seconds("BM_RawSignOn");
    if (raw && rawSignOn)
        std::printf("raw factor (same calls on a bare broker): %.2f\n",
                    client / (*raw - *rawSignOn));
}

// Starts halden-server from this program's folder on a free port with a fresh demo database in
// `dir`; the port, or 0.
int StartServer(QProcess& server, const QTemporaryDir& dir, const QString& name,
                QStringList extra) {
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/halden-server"),
                 QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                             dir.filePath(name + QStringLiteral(".db")), QStringLiteral("--demo"),
                             QStringLiteral("--hash-iterations"), QStringLiteral("1000")} +
                     extra);
    if (!server.waitForStarted(30000)) return 0;
    while (!server.canReadLine() && server.state() == QProcess::Running)
        server.waitForReadyRead(60000);
    const QString first = QString::fromLocal8Bit(server.readLine()).trimmed();
    return first.startsWith(u"listening on ") ? first.section(u':', -1).toInt() : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gJournalPath = dir.filePath(QStringLiteral("journal.jsonl"));
    QProcess server, journaling;
    gPort = StartServer(server, dir, QStringLiteral("halden"), {});
    gJournalPort = StartServer(journaling, dir, QStringLiteral("journaled"),
                               {QStringLiteral("--journal"), gJournalPath});
    if (gPort <= 0 || gJournalPort <= 0) {
        std::fprintf(stderr, "halden-server did not start next to this program\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintFigures(reporter);
    benchmark::Shutdown();
    for (QProcess* p : {&server, &journaling}) {
        p->terminate();
        p->waitForFinished(10000);
    }
    return 0;
}
