// server_bench: calls per second and latency percentiles of halden-server with 1, 10 and 50
// concurrent clients. Each client is a real TRPCBroker on its own thread, signed on before the
// clock starts; each makes 1,000 calls of "KXPL PATIENT", every answer checked. The server is the
// built program beside this one, started once on a free port with the demo clinic on a fresh
// database.
//
// The figure that matters is a ratio within one run: p99 at 50 clients against p50 at one
// client (target: at most 10), over the latencies of several interleaved rounds of every level
// (BM_ProcedureLevels). It is printed after the table with the absolute p99 at 50 clients.

#include "exceptions.h"
#include "rpcbroker.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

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

// Runs `load` on `clients` new connections; with `sink`, adds every latency to it.
TFigures RunLoad(const TLoad& load, int clients, std::vector<double>* sink) {
    const char* codes[] = {"PLN1DEMO;PLN1DEMO!!", "PLN2DEMO;PLN2DEMO!!", "PLN3DEMO;PLN3DEMO!!"};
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
            TRPCBroker broker;
            broker.SetServer(QStringLiteral("127.0.0.1"));
            broker.SetListenerPort(gServer->Port);
            broker.AccessVerifyCodes = QString::fromLatin1(codes[i % 3]);
            bool ok = false;
            try {
                broker.SetConnected(true);
                ok = broker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"));
            } catch (const Exception&) {
            }
            if (!ok) errors += kCallsPerClient;
            ++ready;
            while (!go)
                std::this_thread::yield();
            for (int c = 0; ok && c < kCallsPerClient; ++c) {
                const auto start = Clock::now();
                try {
                    broker.RemoteProcedure = load.Procedure;
                    if (!load.Param.isEmpty()) {
                        broker.Param[0].PType = TParamType::literal;
                        broker.Param[0].Value = load.Param;
                    }
                    broker.Call();
                    if (!load.AnswerOk(broker.Results)) ++errors;
                } catch (const Exception&) {
                    ++errors;
                }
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
        f = RunLoad(kKeepAlive, clients, nullptr);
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
// for the whole run and load from elsewhere on the machine falls on every level alike. The
// latencies of each level are pooled over the rounds; the ratio of a round is also kept.
constexpr int kLevels[] = {1, 10, 50};
constexpr int kRounds = 6;
std::map<int, TFigures> gPooled;
std::vector<double> gRoundRatios;

void BM_ProcedureLevels(benchmark::State& state) {
    for (auto _ : state) {
        for (const int clients : kLevels) // warm-up
            RunLoad(kMain, clients, nullptr);
        std::map<int, std::vector<double>> pooled;
        int errors = 0;
        for (int round = 0; round < kRounds; ++round) {
            std::map<int, TFigures> figures;
            for (int k = 0; k < 3; ++k) {
                const int clients = kLevels[round % 2 == 0 ? k : 2 - k];
                figures[clients] = RunLoad(kMain, clients, &pooled[clients]);
                errors += figures[clients].Errors;
            }
            gRoundRatios.push_back(figures[50].P99 / figures[1].P50);
        }
        for (auto& [clients, latencies] : pooled) {
            std::sort(latencies.begin(), latencies.end());
            TFigures& f = gPooled[clients];
            f.P50 = Percentile(latencies, 0.50);
            f.P90 = Percentile(latencies, 0.90);
            f.P99 = Percentile(latencies, 0.99);
            f.Max = latencies.back();
        }
        if (errors > 0) state.SkipWithError("calls failed");
    }
    state.counters["p50_1_us"] = gPooled[1].P50;
    state.counters["p99_50_us"] = gPooled[50].P99;
    state.counters["ratio"] = gPooled[50].P99 / gPooled[1].P50;
}
BENCHMARK(BM_ProcedureLevels)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TServerProcess server;
    QString error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "server_bench: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    gServer = &server;
    std::printf("BM_ProcedureLevels: \"%s\", %d rounds of 1, 10 and 50 clients; BM_KeepAlive: "
                "\"QJN IM HERE\"; %d calls per client\n",
                kMain.Procedure.toLatin1().constData(), kRounds, kCallsPerClient);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [clients, f] : gPooled)
        std::printf(
            "%s %2d clients, pooled: p50 %6.0f us  p90 %6.0f us  p99 %6.0f us  max %7.0f us\n",
            kMain.Procedure.toLatin1().constData(), clients, f.P50, f.P90, f.P99, f.Max);
    if (gPooled.count(1) && gPooled.count(50)) {
        std::sort(gRoundRatios.begin(), gRoundRatios.end());
        const double ratio = gPooled[50].P99 / gPooled[1].P50;
        std::printf("p99 at 50 clients: %.0f us; p50 at 1 client: %.0f us\n", gPooled[50].P99,
                    gPooled[1].P50);
        std::printf("p99 at 50 clients / p50 at 1 client = %.2f (target <= 10): %s; per round "
                    "min %.2f median %.2f max %.2f\n",
                    ratio, ratio <= 10 ? "met" : "NOT met", gRoundRatios.front(),
                    gRoundRatios[gRoundRatios.size() / 2], gRoundRatios.back());
    }
    return 0;
}
