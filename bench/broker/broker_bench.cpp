// One remote call through TRPCBroker against a loopback peer, next to a raw socket exchange of
// the same request and response bytes with the same peer; and reading results of 1 MB and
// 10 MB, which must grow linearly with their size.

#include "ansicodec.h"
#include "benchpeer.h"
#include "rpcbroker.h"
#include "wirecodec.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

const QString kProcedure = QStringLiteral("KXPL BENCH");

// A typical answer: a dozen "^" records.
QString SmallResult() {
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("%1^3141592.1030^2.5^35^WARFARIN 5MG TAB^Goal 2.0-3.0^A").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// About `megabytes` MB of 80-character lines.
QString LargeResult(int megabytes) {
    const QString line = QStringLiteral(
        "12345^3141592.1030^INR^2.5^WARFARIN 5MG TAB^CLINIC ALPHA^COMMENT TEXT HERE^^^X");
    const qsizetype count = qsizetype(megabytes) * 1024 * 1024 / (line.size() + 2);
    QString text;
    text.reserve(count * (line.size() + 2));
    for (qsizetype i = 0; i < count; ++i) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void FillParams(TParams& params) {
    params[0].PType = TParamType::literal;
    params[0].Value = QStringLiteral("1234567");
    params[1].PType = TParamType::list;
    params[1].Mult[QStringLiteral("1")] = QStringLiteral("3141592^2.5");
    params[1].Mult[QStringLiteral("2")] = QStringLiteral("WEEKLY^35");
}

// A broker signed on at the peer: every call is answered so that the sign-on completes
// silently (line 6 "1") and the empty context is accepted.
std::unique_ptr<TRPCBroker> SignedOnBroker(TBenchPeer& peer) {
    peer.SetCallResponse(Wire::BuildResponse({}, {}, QStringLiteral("1\r\n1\r\n1\r\n1\r\n1\r\n1")));
    auto broker = std::make_unique<TRPCBroker>();
    broker->SetServer(QStringLiteral("127.0.0.1"));
    broker->SetListenerPort(peer.Port());
    broker->StratumLogIn = false;
    broker->SetConnected(true);
    if (!broker->Connected()) throw std::runtime_error("bench broker did not sign on");
    return broker;
}

// A signed-on broker set up to repeat the small call, which the peer answers with SmallResult().
std::unique_ptr<TRPCBroker> SmallCallBroker(TBenchPeer& peer) {
    auto broker = SignedOnBroker(peer);
    peer.SetCallResponse(Wire::BuildResponse({}, {}, SmallResult()));
    broker->SetClearParameters(false);
    broker->RemoteProcedure = kProcedure;
    FillParams(broker->Param);
    return broker;
}

// The call as the raw exchange makes it: request built, sent, response read and converted.
void BM_BrokerCall(benchmark::State& state) {
    TBenchPeer peer;
    auto broker = SmallCallBroker(peer);
    for (auto _ : state)
        benchmark::DoNotOptimize(broker->strCall());
}
BENCHMARK(BM_BrokerCall)->UseRealTime()->MinTime(2.0);

// The same call with the result split into lines, as most callers use it.
void BM_BrokerCallLines(benchmark::State& state) {
    TBenchPeer peer;
    auto broker = SmallCallBroker(peer);
    for (auto _ : state) {
        QStringList lines;
        broker->lstCall(lines);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_BrokerCallLines)->UseRealTime()->MinTime(2.0);

void BM_RawExchange(benchmark::State& state) {
    TBenchPeer peer;
    peer.SetCallResponse(Wire::BuildResponse({}, {}, SmallResult()));
    TParams params;
    FillParams(params);
    const QByteArray request = Wire::BuildCallMessage(kProcedure, QStringLiteral("0"), params);
    TRawClient client(peer.Port());
    for (auto _ : state)
        benchmark::DoNotOptimize(client.Exchange(request));
}
BENCHMARK(BM_RawExchange)->UseRealTime()->MinTime(2.0);

// Both exchanges interleaved in rounds on the same peer, so that load from elsewhere on the
// machine falls on both alike. Reports the median time of each, their ratio, and the median of
// the per-round ratios.
void BM_BrokerOverRaw(benchmark::State& state) {
    TBenchPeer peer;
    auto broker = SmallCallBroker(peer);
    TParams params;
    FillParams(params);
    const QByteArray request = Wire::BuildCallMessage(kProcedure, QStringLiteral("0"), params);
    TRawClient client(peer.Port());
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 20;
    const auto timed = [](auto&& exchange) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            exchange();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kBatch;
    };
    const auto viaBroker = [&] { benchmark::DoNotOptimize(broker->strCall()); };
    const auto viaRaw = [&] { benchmark::DoNotOptimize(client.Exchange(request)); };
    std::vector<double> ratios, brokerNs, rawNs;
    bool brokerFirst = true;
    for (auto _ : state) {
        double b = 0, r = 0;
        if (brokerFirst) {
            b = timed(viaBroker);
            r = timed(viaRaw);
        } else {
            r = timed(viaRaw);
            b = timed(viaBroker);
        }
        brokerFirst = !brokerFirst;
        brokerNs.push_back(b);
        rawNs.push_back(r);
        ratios.push_back(b / r);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["broker_ns"] = median(brokerNs);
    state.counters["raw_ns"] = median(rawNs);
    state.counters["ratio"] = median(brokerNs) / median(rawNs);
    state.counters["round_ratio"] = median(ratios);
}
BENCHMARK(BM_BrokerOverRaw)->Iterations(2000);

// Reading a large result through the broker: receive, convert, split into Results.
void BM_LargeResultCall(benchmark::State& state) {
    TBenchPeer peer;
    auto broker = SignedOnBroker(peer);
    peer.SetCallResponse(Wire::BuildResponse({}, {}, LargeResult(int(state.range(0)))));
    for (auto _ : state) {
        broker->RemoteProcedure = kProcedure;
        broker->Call();
        benchmark::DoNotOptimize(broker->Results.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 1024 * 1024);
}
BENCHMARK(BM_LargeResultCall)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same result without the socket: converting and splitting alone.
void BM_LargeResultSplit(benchmark::State& state) {
    const QByteArray bytes = TAnsiCodec::Wire().Encode(LargeResult(int(state.range(0))));
    for (auto _ : state) {
        const QStringList lines = SplitResultLines(TAnsiCodec::Wire().Decode(bytes));
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_LargeResultSplit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The broker writes its default settings on creation: keep them out of the machine's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       settings.path() + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       settings.path() + QStringLiteral("/system"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
