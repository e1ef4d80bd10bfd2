// hostile_bench: what reading one request of about 1 MB costs the server when it arrives in one
// receive and when it is drip-fed one byte per receive, every value full of 0x04 marks (the
// shape that made each receive re-read the request from its start). The session core runs in
// process as the socket loop drives it; the request is a keep-alive with a large list, so the
// procedure itself costs nothing.
//
// The figure that matters is printed after the table, for 256 KB and 1 MB: the CPU time of the
// one-byte pieces against the one piece. What a receive costs stays the same, so the ratio does
// not grow with the size (it grew with the size while each receive re-read the request).

#include "coreprocedures.h"
#include "coreschema.h"
#include "procedure.h"
#include "server.h"
#include "sessioncore.h"
#include "store.h"
#include "wirecodec.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

constexpr qsizetype kLargestRequest = 1024 * 1024;

QByteArray MarkFilledRequest(qsizetype bytes) {
    TParams params;
    params[0].PType = TParamType::list;
    for (int i = 0; i * 1000 < bytes; ++i)
        params[0].Mult[QString::number(i)] = QString(990, QChar(u'\x04'));
    return Wire::BuildCallMessage(QStringLiteral("QJN IM HERE"), QStringLiteral("0"), params);
}

struct THarness {
    QTemporaryDir Dir;
    std::unique_ptr<TServer> Server;
    std::unique_ptr<TStore> Store;
    std::map<qsizetype, QByteArray> Requests;

    THarness() {
        RegisterCoreSchema();
        RegisterCoreProcedures();
        TServerOptions o;
        o.DbPath = Dir.path() + QStringLiteral("/bench.db");
        o.MaxMessageBytes = 2 * kLargestRequest;
        Server = std::make_unique<TServer>(o);
        Store = TStore::Open(o.DbPath);
    }
    const QByteArray& Request(qsizetype bytes) {
        auto it = Requests.find(bytes);
        if (it == Requests.end()) it = Requests.emplace(bytes, MarkFilledRequest(bytes)).first;
        return it->second;
    }
    // Feeds the request of about `bytes` bytes in pieces of `piece` bytes (0: one piece);
    // returns the answers seen (one expected).
    int Read(qsizetype bytes, qsizetype piece) {
        const QByteArray& request = Request(bytes);
        if (piece == 0) piece = request.size();
        TSessionState state;
        state.SessionId = 1;
        TSessionCore core(*Server, *Store, state);
        core.Append(Wire::BuildConnectMessage(QStringLiteral("127.0.0.1"), QStringLiteral("b")));
        (void)core.Next();
        int answers = 0;
        for (qsizetype at = 0; at < request.size(); at += piece) {
            core.Append(QByteArrayView(request).sliced(at, std::min(piece, request.size() - at)));
            while (core.Next())
                ++answers;
        }
        return answers;
    }
};

THarness& Harness() {
    static THarness harness;
    return harness;
}

// CPU seconds per request, by request size and piece size.
std::map<std::pair<qsizetype, qsizetype>, double> gCpuSeconds;

double CpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Arguments: the request's size in KB, the piece size (0: one piece).
void BM_ReadRequest(benchmark::State& state) {
    const qsizetype bytes = state.range(0) * 1024;
    const qsizetype piece = state.range(1);
    double spent = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        if (Harness().Read(bytes, piece) != 1)
            state.SkipWithError("the request was not answered once");
        spent += CpuSeconds() - start;
        ++rounds;
    }
    state.SetBytesProcessed(rounds * Harness().Request(bytes).size());
    gCpuSeconds[{bytes, piece}] = spent / double(std::max<qint64>(1, rounds));
}

BENCHMARK(BM_ReadRequest)
    ->Args({256, 0})
    ->Args({256, 1})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const qsizetype kb : {256, 1024}) {
        const qsizetype bytes = kb * 1024;
        const double whole = gCpuSeconds[{bytes, 0}], dripped = gCpuSeconds[{bytes, 1}];
        if (whole <= 0 || dripped <= 0) continue;
        std::printf("request of %lld bytes: one piece %.2f ms CPU, one-byte pieces %.1f ms CPU "
                    "(%.0f ns a receive), ratio %.1f\n",
                    static_cast<long long>(Harness().Request(bytes).size()), whole * 1000,
                    dripped * 1000, dripped * 1e9 / double(Harness().Request(bytes).size()),
                    dripped / whole);
    }
    return 0;
}
