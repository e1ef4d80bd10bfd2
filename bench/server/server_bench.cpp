// server_bench: calls per second and latency percentiles of halden-server with 1, 10 and 50
// concurrent clients. Each client is a real TRPCBroker on its own thread, signed on before the
// clock starts; each makes 1,000 calls of "KXPL PATIENT", every answer checked. The server is the
// built program beside this one, started once on a free port with the demo clinic on a fresh
// database.
//
// The figure that matters is a ratio within one run: p99 at 50 clients against p50 at one
// client (target: at most 10), over the latencies of several interleaved rounds of every level
// (BM_ProcedureLevels). It is printed after the table with the absolute p99 at 50 clients.
//
// The floor is what the machine gives any server at those levels: the same rounds also run a raw
// exchange of the call's request and answer sizes between these client threads and a child
// process that answers each connection on a thread of its own, as halden-server does, with no
// protocol, session or database. Its p99 at 50 against its p50 at one shows how much of the
// ratio the machine's cores and scheduler make (50 client and 50 serving threads share the cores
// with whatever else runs); the server's p99 at 50 against the raw p99 at 50 is its own part.
// The load average is printed with the figures.

#include "../loopback.h"
#include "exceptions.h"
#include "params.h"
#include "rpcbroker.h"
#include "wirecodec.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCallsPerClient = 1000;

struct TLoad {
    QString Procedure;
    QString Param;
    bool (*AnswerOk)(const TResultLines&);
};

const TLoad kMain{
    QStringLiteral("KXPL PATIENT"), QStringLiteral("1001"),
    [](const TResultLines& r) { return r.size() == 1 && r.view(0).startsWith(u"1001^"); }};
// The protocol and session cost alone, for comparison within the run.
const TLoad kKeepAlive{QStringLiteral("QJN IM HERE"), QString(),
                       [](const TResultLines& r) { return r == QStringList{QStringLiteral("1")}; }};

// ---- the raw exchange ---------------------------------------------------------------------

using namespace Loopback;

void EchoConnection(int fd) {
    ServeEcho(fd);
    ::close(fd);
}

// The child process: prints its port, then answers every connection on a thread of its own
// until standard input closes.
int RunEchoServer() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 128) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    std::printf("listening on 127.0.0.1:%d\n", int(ntohs(address.sin_port)));
    std::fflush(stdout);
    std::thread([] {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        std::_Exit(0);
    }).detach();
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) std::thread(EchoConnection, fd).detach();
    }
}

int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    NoDelay(fd);
    return fd;
}

// The load average over the last minute, as uptime shows it.
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = -1;
    in >> one;
    return one;
}

class TServerProcess {
public:
    bool Start(QString* error) {
        FProcess.setProgram(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/halden-server"));
        FProcess.setArguments(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--demo"),
             QStringLiteral("--db"), FDir.path() + QStringLiteral("/bench.db"),
             QStringLiteral("--hash-iterations"), QStringLiteral("1000"),
             QStringLiteral("--max-sessions"), QStringLiteral("200"),
             // Every client signs on from this one address at once.
             QStringLiteral("--max-unauthenticated-per-address"), QStringLiteral("200")});
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start();
        if (!FProcess.waitForStarted(10000)) {
            *error = QStringLiteral("cannot start ") + FProcess.program();
            return false;
        }
        while (!FProcess.canReadLine()) {
            if (FProcess.state() == QProcess::NotRunning || !FProcess.waitForReadyRead(60000)) {
                *error = QStringLiteral("halden-server did not start: ") +
                         QString::fromLocal8Bit(FProcess.readAllStandardError());
                return false;
            }
        }
        const QString first = QString::fromLocal8Bit(FProcess.readLine()).trimmed();
        Port = first.section(u':', -1).toInt();
        return Port > 0;
    }
    ~TServerProcess() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000)) FProcess.kill();
    }
    int Port = 0;

private:
    QTemporaryDir FDir;
    QProcess FProcess;
};

TServerProcess* gServer = nullptr;

struct TFigures {
    double CallsPerSecond = 0;
    double P50 = 0, P90 = 0, P99 = 0, Max = 0; // microseconds
    int Errors = 0;
};

double Percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t i = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[i];
}

// The sizes of one exchange of the raw floor: those of the procedure's request and answer.
struct TRawSizes {
    uint32_t Request = 0, Answer = 0;
};
TRawSizes gRawSizes;
int gEchoPort = 0;

// One client's end: signs on (or connects) before the clock starts, then makes timed calls.
class TClientEnd {
public:
    virtual ~TClientEnd() = default;
    virtual bool Open(int index) = 0;
    virtual bool Call() = 0;
};

class TBrokerEnd : public TClientEnd {
public:
    explicit TBrokerEnd(const TLoad& load)
        : FLoad(load) {}
    bool Open(int index) override {
        const char* codes[] = {"PLN1DEMO;PLN1DEMO!!", "PLN2DEMO;PLN2DEMO!!", "PLN3DEMO;PLN3DEMO!!"};
        FBroker.SetServer(QStringLiteral("127.0.0.1"));
        FBroker.SetListenerPort(gServer->Port);
        FBroker.AccessVerifyCodes = QString::fromLatin1(codes[index % 3]);
        try {
            FBroker.SetConnected(true);
            return FBroker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"));
        } catch (const Exception&) {
            return false;
        }
    }
    bool Call() override {
        try {
            FBroker.RemoteProcedure = FLoad.Procedure;
            if (!FLoad.Param.isEmpty()) {
                FBroker.Param[0].PType = TParamType::literal;
                FBroker.Param[0].Value = FLoad.Param;
            }
            FBroker.Call();
            return FLoad.AnswerOk(FBroker.Results);
        } catch (const Exception&) {
            return false;
        }
    }

private:
    const TLoad& FLoad;
    TRPCBroker FBroker;
};

class TRawEnd : public TClientEnd {
public:
    ~TRawEnd() override {
        if (FFd >= 0) ::close(FFd);
    }
    bool Open(int) override {
        FFd = ConnectLoopback(gEchoPort);
        FBuffer.assign(std::max(gRawSizes.Request, gRawSizes.Answer), 'x');
        const uint32_t sizes[2] = {gRawSizes.Request, gRawSizes.Answer};
        std::memcpy(FBuffer.data(), sizes, kHeader);
        FRequest = FBuffer;
        return FFd >= 0;
    }
    bool Call() override {
        return SendAll(FFd, FRequest.data(), gRawSizes.Request) &&
               ReceiveAll(FFd, FBuffer.data(), gRawSizes.Answer);
    }

private:
    int FFd = -1;
    std::vector<char> FRequest, FBuffer;
};

using TEndFactory = std::function<std::unique_ptr<TClientEnd>()>;

TEndFactory BrokerEnds(const TLoad& load) {
    return [&load] { return std::make_unique<TBrokerEnd>(load); };
}

std::unique_ptr<TClientEnd> RawEnd() {
    return std::make_unique<TRawEnd>();
}

// Runs `clients` new connections made by `makeEnd`; with `sink`, adds every latency to it.
TFigures RunLoad(const TEndFactory& makeEnd, int clients, std::vector<double>* sink) {
    std::atomic<int> ready{0}, errors{0};
    std::atomic<bool> go{false};
    std::mutex latenciesMutex;
    std::vector<double> latencies;
    latencies.reserve(size_t(clients) * kCallsPerClient);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            std::vector<double> mine;
            mine.reserve(kCallsPerClient);
            const std::unique_ptr<TClientEnd> end = makeEnd();
            const bool ok = end->Open(i);
            if (!ok) errors += kCallsPerClient;
            ++ready;
            while (!go)
                std::this_thread::yield();
            for (int c = 0; ok && c < kCallsPerClient; ++c) {
                const auto start = Clock::now();
                if (!end->Call()) ++errors;
                mine.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
            std::lock_guard lock(latenciesMutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        }));
    }
    for (auto& t : threads)
        t->start();
    while (ready < clients)
        std::this_thread::yield();
    const auto start = Clock::now();
    go = true;
    for (auto& t : threads)
        t->wait();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (sink) sink->insert(sink->end(), latencies.begin(), latencies.end());
    std::sort(latencies.begin(), latencies.end());
    TFigures f;
    f.CallsPerSecond = double(latencies.size()) / seconds;
    f.P50 = Percentile(latencies, 0.50);
    f.P90 = Percentile(latencies, 0.90);
    f.P99 = Percentile(latencies, 0.99);
    f.Max = latencies.empty() ? 0 : latencies.back();
    f.Errors = errors;
    return f;
}

void Report(benchmark::State& state, const TFigures& f, int clients) {
    state.counters["clients"] = clients;
    state.counters["calls_per_s"] = f.CallsPerSecond;
    state.counters["p50_us"] = f.P50;
    state.counters["p90_us"] = f.P90;
    state.counters["p99_us"] = f.P99;
    state.counters["max_us"] = f.Max;
    state.counters["errors"] = f.Errors;
    if (f.Errors > 0) state.SkipWithError("calls failed");
}

void BM_KeepAlive(benchmark::State& state) {
    const int clients = int(state.range(0));
    TFigures f;
    for (auto _ : state)
        f = RunLoad(BrokerEnds(kKeepAlive), clients, nullptr);
    Report(state, f, clients);
}
BENCHMARK(BM_KeepAlive)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The latency levels of the procedure, interleaved: after one unmeasured pass of every level,
// each round runs 1, 10 and 50 clients (in turn forwards and backwards), each level with new
// threads and connections, so that no level keeps one placement of its threads on the cores
// for the whole run and load from elsewhere on the machine falls on every level alike. Each
// level of the server is followed at once by the same level of the raw exchange. The latencies
// of each level are pooled over the rounds; the ratio of a round is also kept.
constexpr int kLevels[] = {1, 10, 50};
constexpr int kRounds = 6;

struct TLevels {
    std::map<int, TFigures> Pooled;
    std::vector<double> RoundRatios;
};
TLevels gServerLevels, gRawLevels;
std::vector<double> gLoads;

void Pool(std::map<int, std::vector<double>>& pooled, TLevels& levels) {
    for (auto& [clients, latencies] : pooled) {
        std::sort(latencies.begin(), latencies.end());
        TFigures& f = levels.Pooled[clients];
        f.P50 = Percentile(latencies, 0.50);
        f.P90 = Percentile(latencies, 0.90);
        f.P99 = Percentile(latencies, 0.99);
        f.Max = latencies.back();
    }
}

void BM_ProcedureLevels(benchmark::State& state) {
    const TEndFactory server = BrokerEnds(kMain);
    for (auto _ : state) {
        for (const int clients : kLevels) { // warm-up
            RunLoad(server, clients, nullptr);
            RunLoad(RawEnd, clients, nullptr);
        }
        std::map<int, std::vector<double>> pooled, raw;
        int errors = 0;
        gLoads.push_back(LoadAverage());
        for (int round = 0; round < kRounds; ++round) {
            std::map<int, TFigures> figures, rawFigures;
            for (int k = 0; k < 3; ++k) {
                const int clients = kLevels[round % 2 == 0 ? k : 2 - k];
                figures[clients] = RunLoad(server, clients, &pooled[clients]);
                rawFigures[clients] = RunLoad(RawEnd, clients, &raw[clients]);
                errors += figures[clients].Errors + rawFigures[clients].Errors;
            }
            gServerLevels.RoundRatios.push_back(figures[50].P99 / figures[1].P50);
            gRawLevels.RoundRatios.push_back(rawFigures[50].P99 / rawFigures[1].P50);
        }
        gLoads.push_back(LoadAverage());
        Pool(pooled, gServerLevels);
        Pool(raw, gRawLevels);
        if (errors > 0) state.SkipWithError("calls failed");
    }
    auto& p = gServerLevels.Pooled;
    state.counters["p50_1_us"] = p[1].P50;
    state.counters["p99_50_us"] = p[50].P99;
    state.counters["ratio"] = p[50].P99 / p[1].P50;
    state.counters["raw_ratio"] = gRawLevels.Pooled[50].P99 / gRawLevels.Pooled[1].P50;
}
BENCHMARK(BM_ProcedureLevels)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The echo child of this program, ended when its standard input closes.
class TEchoProcess {
public:
    bool Start() {
        FProcess.setProgram(QCoreApplication::applicationFilePath());
        FProcess.setArguments({QStringLiteral("--echo-server")});
        FProcess.start();
        if (!FProcess.waitForStarted(10000)) return false;
        while (!FProcess.canReadLine())
            if (FProcess.state() == QProcess::NotRunning || !FProcess.waitForReadyRead(10000))
                return false;
        gEchoPort = QString::fromLocal8Bit(FProcess.readLine()).trimmed().section(u':', -1).toInt();
        return gEchoPort > 0;
    }
    ~TEchoProcess() {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(10000)) FProcess.kill();
    }

private:
    QProcess FProcess;
};

// The sizes of the procedure's request and answer on the wire, from one call.
bool MeasureRawSizes() {
    TRPCBroker broker;
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetListenerPort(gServer->Port);
    broker.AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    try {
        broker.SetConnected(true);
        if (!broker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"))) return false;
        broker.RemoteProcedure = kMain.Procedure;
        broker.Param[0].PType = TParamType::literal;
        broker.Param[0].Value = kMain.Param;
        broker.Call();
    } catch (const Exception&) {
        return false;
    }
    if (!kMain.AnswerOk(broker.Results)) return false;
    const QString data = broker.Results.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = kMain.Param;
    const QByteArray request = Wire::BuildCallMessage(kMain.Procedure, QStringLiteral("0"), params);
    gRawSizes.Request = uint32_t(std::max<qsizetype>(request.size(), kHeader));
    gRawSizes.Answer = uint32_t(Wire::BuildResponse({}, {}, data).size());
    return true;
}

void PrintLevels(const char* what, TLevels& levels) {
    for (const auto& [clients, f] : levels.Pooled)
        std::printf("%-13s %2d clients, pooled: p50 %6.0f us  p90 %6.0f us  p99 %6.0f us  max "
                    "%7.0f us\n",
                    what, clients, f.P50, f.P90, f.P99, f.Max);
}

void PrintRatio(const char* what, TLevels& levels) {
    auto& p = levels.Pooled;
    if (!p.count(1) || !p.count(50) || levels.RoundRatios.empty()) return;
    std::sort(levels.RoundRatios.begin(), levels.RoundRatios.end());
    const auto& r = levels.RoundRatios;
    std::printf("%-13s p99 at 50 clients %6.0f us, p50 at 1 client %5.0f us, ratio %6.2f; per "
                "round min %.2f median %.2f max %.2f\n",
                what, p[50].P99, p[1].P50, p[50].P99 / p[1].P50, r.front(), r[r.size() / 2],
                r.back());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--echo-server") == 0) return RunEchoServer();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TServerProcess server;
    TEchoProcess echo;
    QString error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "server_bench: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    gServer = &server;
    if (!echo.Start() || !MeasureRawSizes()) {
        std::fprintf(stderr, "server_bench: the raw exchange could not be set up\n");
        return 2;
    }
    std::printf("BM_ProcedureLevels: \"%s\", %d rounds of 1, 10 and 50 clients, each level "
                "beside the raw exchange of %u and %u bytes; BM_KeepAlive: \"QJN IM HERE\"; %d "
                "calls per client\n",
                kMain.Procedure.toLatin1().constData(), kRounds, gRawSizes.Request,
                gRawSizes.Answer, kCallsPerClient);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintLevels("halden-server", gServerLevels);
    PrintLevels("raw exchange", gRawLevels);
    PrintRatio("halden-server", gServerLevels);
    PrintRatio("raw exchange", gRawLevels);
    auto& p = gServerLevels.Pooled;
    auto& raw = gRawLevels.Pooled;
    if (p.count(1) && p.count(50) && raw.count(50)) {
        const double ratio = p[50].P99 / p[1].P50;
        std::printf("p99 at 50 clients / p50 at 1 client = %.2f (target <= 10): %s; the "
                    "server's p99 at 50 over the raw exchange's: %.2f; load average %.2f before, "
                    "%.2f after\n",
                    ratio, ratio <= 10 ? "met" : "NOT met", p[50].P99 / raw[50].P99,
                    gLoads.empty() ? -1.0 : gLoads.front(), gLoads.empty() ? -1.0 : gLoads.back());
    }
    return 0;
}
