// server_bench: calls per second and latency percentiles of halden-server with 1, 10 and 50
// concurrent clients. Each client is a real TRPCBroker on its own thread, signed on before the
// clock starts; each makes 1,000 calls of "KXPL PATIENT", every answer checked. The server is the
// built program beside this one, started once on a free port with the demo clinic on a fresh
// database.
//
// The figure that matters is a ratio within one run: p99 at 50 clients against p50 at one
// client (target: at most 10). It is printed after the table.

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
    bool (*AnswerOk)(const QStringList&);
};

const TLoad kMain{QStringLiteral("KXPL PATIENT"), QStringLiteral("1001"), [](const QStringList& r) {
                      return r.size() == 1 && r[0].startsWith(QStringLiteral("1001^"));
                  }};
// The protocol and session cost alone, for comparison within the run.
const TLoad kKeepAlive{QStringLiteral("QJN IM HERE"), QString(),
                       [](const QStringList& r) { return r == QStringList{QStringLiteral("1")}; }};

class TServerProcess {
public:
    bool Start(QString* error) {
        FProcess.setProgram(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/halden-server"));
        FProcess.setArguments({QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--demo"), QStringLiteral("--db"),
                               FDir.path() + QStringLiteral("/bench.db"),
                               QStringLiteral("--hash-iterations"), QStringLiteral("1000"),
                               QStringLiteral("--max-sessions"), QStringLiteral("200")});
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
std::map<std::pair<QString, int>, TFigures> gFigures;

double Percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t i = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[i];
}

TFigures RunLoad(const TLoad& load, int clients) {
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

void RunBenchmark(benchmark::State& state, const TLoad& load) {
    const int clients = int(state.range(0));
    TFigures f;
    for (auto _ : state)
        f = RunLoad(load, clients);
    gFigures[{load.Procedure, clients}] = f;
    state.counters["clients"] = clients;
    state.counters["calls"] = double(clients) * kCallsPerClient;
    state.counters["calls_per_s"] = f.CallsPerSecond;
    state.counters["p50_us"] = f.P50;
    state.counters["p90_us"] = f.P90;
    state.counters["p99_us"] = f.P99;
    state.counters["max_us"] = f.Max;
    state.counters["errors"] = f.Errors;
    if (f.Errors > 0) state.SkipWithError("calls failed");
}
void BM_Procedure(benchmark::State& state) {
    RunBenchmark(state, kMain);
}
void BM_KeepAlive(benchmark::State& state) {
    RunBenchmark(state, kKeepAlive);
}
BENCHMARK(BM_Procedure)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepAlive)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
    std::printf("BM_Procedure: \"%s\"; BM_KeepAlive: \"QJN IM HERE\"; %d calls per client\n",
                kMain.Procedure.toLatin1().constData(), kCallsPerClient);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [key, f] : gFigures)
        std::printf("%-12s %2d clients: %7.0f calls/s  p50 %6.0f us  p90 %6.0f us  p99 %6.0f us  "
                    "max %7.0f us  "
                    "errors %d\n",
                    key.first.toLatin1().constData(), key.second, f.CallsPerSecond, f.P50, f.P90,
                    f.P99, f.Max, f.Errors);
    const auto one = gFigures.find({kMain.Procedure, 1}),
               fifty = gFigures.find({kMain.Procedure, 50});
    if (one != gFigures.end() && fifty != gFigures.end()) {
        const double ratio = fifty->second.P99 / one->second.P50;
        std::printf("p99 at 50 clients / p50 at 1 client = %.2f (target <= 10): %s\n", ratio,
                    ratio <= 10 ? "met" : "NOT met");
    }
    return 0;
}
