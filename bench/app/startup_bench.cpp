// The start-up of the long-history demo patient against a real halden-server, against the same
// requests on a bare broker (the server's own time and the round trips, with no client work).
// Each iteration is a fresh session, as a real start-up is. The client's factor is
// (Startup - SignOn) / (RawStartupSession - RawSignOn). The server runs from the folder of this
// program with a fresh demo database and cheap code hashing, so that sign-on does not drown the
// figure.

#include "kxnet.h"
#include "rpcbroker.h"
#include "startup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

int gPort = 0;
const QString kCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");

QStringList Arguments() {
    return {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(gPort),
            QStringLiteral("D=1001")};
}

void BM_Startup(benchmark::State& state) {
    for (auto _ : state) {
        ProvideBroker().AccessVerifyCodes = kCodes;
        TPatientSession session;
        TStartup startup(session);
        if (!startup.Run(Arguments())) state.SkipWithError("start-up ended");
        ShutdownCallLayer();
    }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

void BM_SignOn(benchmark::State& state) {
    for (auto _ : state) {
        ProvideBroker().AccessVerifyCodes = kCodes;
        if (!ConnectBroker(TStartup::Context, Arguments())) state.SkipWithError("no connection");
        ShutdownCallLayer();
    }
}
BENCHMARK(BM_SignOn)->Unit(benchmark::kMillisecond);

// The start-up's requests for the patient with the same parameters, taken from one start-up.
std::vector<std::pair<QString, QStringList>> StartupCalls() {
    TPatientSession session;
    ProvideBroker().AccessVerifyCodes = kCodes;
    TStartup startup(session);
    startup.Run(Arguments());
    ShutdownCallLayer();
    const QString p = session.PatientId, e = session.EncounterDateTime;
    return {
        {QStringLiteral("KXPL PATIENT"), {p}},
        {QStringLiteral("KXPL1 PTCHECK"), {p}},
        {QStringLiteral("KXWU HASKEY"), {QStringLiteral("ZKPROGMODE")}},
        {QStringLiteral("KXPL PROVIDER"), {}},
        {QStringLiteral("KXPLSET GETCLINS"), {}},
        {QStringLiteral("KXPLSET GET"), {session.ClinicId, e}},
        {QStringLiteral("KXPLSET INDICS"), {e}},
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
}

// A bare broker signed on in the context, and, with `calls`, the start-up's requests on it.
void RawSession(benchmark::State& state,
                const std::vector<std::pair<QString, QStringList>>* calls) {
    TRPCBroker broker;
    broker.AccessVerifyCodes = kCodes;
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetListenerPort(gPort);
    broker.SetConnected(true);
    if (!broker.CreateContext(TStartup::Context)) state.SkipWithError("no context");
    if (!calls) return;
    for (const auto& [name, literals] : *calls) {
        broker.Param.Clear();
        for (qsizetype i = 0; i < literals.size(); ++i) {
            broker.Param[int(i)].PType = TParamType::literal;
            broker.Param[int(i)].Value = literals[i];
        }
        broker.RemoteProcedure = name;
        broker.Call();
        benchmark::DoNotOptimize(broker.Results.size());
    }
}

void BM_RawStartupSession(benchmark::State& state) {
    const auto calls = StartupCalls();
    for (auto _ : state)
        RawSession(state, &calls);
}
BENCHMARK(BM_RawStartupSession)->Unit(benchmark::kMillisecond);

void BM_RawSignOn(benchmark::State& state) {
    for (auto _ : state)
        RawSession(state, nullptr);
}
BENCHMARK(BM_RawSignOn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess server;
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/halden-server"),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                  dir.filePath(QStringLiteral("halden.db")), QStringLiteral("--demo"),
                  QStringLiteral("--hash-iterations"), QStringLiteral("1000")});
    if (server.waitForStarted(30000)) {
        while (!server.canReadLine() && server.state() == QProcess::Running)
            server.waitForReadyRead(60000);
        const QString first = QString::fromLocal8Bit(server.readLine()).trimmed();
        if (first.startsWith(u"listening on ")) gPort = first.section(u':', -1).toInt();
    }
    if (gPort <= 0) {
        std::fprintf(stderr, "halden-server did not start next to this program\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
