// One remote call through TRPCBroker against a loopback peer, next to a raw socket exchange of
// the same request and response bytes on the broker's own connection; and reading results of
// 1 MB and 10 MB in every shape (text, line length, line breaks), which must grow linearly with
// their size and cost about the same per megabyte whatever the shape, next to the same answer
// read as one string.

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
#include <map>
#include <memory>
#include <string>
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

// The broker's call against the raw exchange of the same bytes on the broker's own connection,
// so that both are served by the same peer thread over the same socket: one of each in turn, each
// timed on its own, so that load from elsewhere on the machine falls on both alike. Reports the
// median time of each, their ratio, and the median of the per-pair ratios.
void BM_BrokerOverRaw(benchmark::State& state) {
    TBenchPeer peer;
    auto broker = SmallCallBroker(peer);
    TParams params;
    FillParams(params);
    const QByteArray request = Wire::BuildCallMessage(kProcedure, QStringLiteral("0"), params);
    TRawClient raw(TRawClient::TBorrowed{int(broker->Socket())});
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto&& exchange) {
        const auto t0 = Clock::now();
        exchange();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    };
    const auto viaBroker = [&] { benchmark::DoNotOptimize(broker->strCall()); };
    const auto viaRaw = [&] { benchmark::DoNotOptimize(raw.Exchange(request)); };
    for (int i = 0; i < 2000; ++i) { // warm-up
        viaBroker();
        viaRaw();
    }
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
    state.counters["pair_ratio"] = median(ratios);
}
BENCHMARK(BM_BrokerOverRaw)->Iterations(40000);

// The shapes of large results: text, line length and line breaks.
struct TShape {
    const char* Name;
    QString Line;
    QString Break;
};

const std::vector<TShape>& Shapes() {
    static const std::vector<TShape> shapes = {
        {"ascii-80-crlf",
         QStringLiteral(
             "12345^3141592.1030^INR^2.5^WARFARIN 5MG TAB^CLINIC ALPHA^COMMENT TEXT HERE^^^X"),
         QStringLiteral("\r\n")},
        {"cp1252-80-crlf",
         QStringLiteral(
             "12345^3141592.1030^INR^2.5^WARFARIN 5MG TAB^KLINIK ÅLESUND^BEMÆRKNING – “é€”^^X"),
         QStringLiteral("\r\n")},
        {"ascii-3-crlf", QStringLiteral("1^2"), QStringLiteral("\r\n")},
        {"ascii-80-lf",
         QStringLiteral(
             "12345^3141592.1030^INR^2.5^WARFARIN 5MG TAB^CLINIC ALPHA^COMMENT TEXT HERE^^^X"),
         QStringLiteral("\n")},
        {"ascii-80-cr",
         QStringLiteral(
             "12345^3141592.1030^INR^2.5^WARFARIN 5MG TAB^CLINIC ALPHA^COMMENT TEXT HERE^^^X"),
         QStringLiteral("\r")},
        {"one-line", QString(), QString()},
    };
    return shapes;
}

// About `megabytes` MB on the wire in `shape`.
QString ShapedResult(const TShape& shape, int megabytes) {
    const qsizetype bytes = qsizetype(megabytes) * 1024 * 1024;
    if (shape.Line.isEmpty()) return QString(bytes, u'A');
    const qsizetype count = bytes / (shape.Line.size() + shape.Break.size());
    QString text;
    text.reserve(count * (shape.Line.size() + shape.Break.size()));
    for (qsizetype i = 0; i < count; ++i) {
        text += shape.Line;
        text += shape.Break;
    }
    return text;
}

// What a caller of each kind waits for, from the request to an answer it has read: the
// broker's Results with every line read through its view ("lines"); the same answer as a string
// list, every string read ("list", the form Results had before); and the floor, the answer
// decoded into one string on the same connection ("text"), which any form of the result has to
// receive and convert.
enum class TReader { Lines, List, Text };
constexpr const char* kReaderNames[] = {"lines", "list", "text"};

qsizetype ReadAnswer(TRPCBroker& broker, TReader reader) {
    broker.RemoteProcedure = kProcedure;
    qsizetype read = 0;
    switch (reader) {
    case TReader::Lines: {
        broker.Call();
        const TResultLines& lines = broker.Results;
        for (qsizetype i = 0; i < lines.size(); ++i)
            read += lines.view(i).size();
        broker.Results.clear();
        break;
    }
    case TReader::List: {
        QStringList lines;
        broker.lstCall(lines);
        for (const QString& line : lines)
            read += line.size();
        break;
    }
    case TReader::Text:
        read = broker.strCall().size();
        break;
    }
    return read;
}

// Every shape at 1 MB and 10 MB for each reader, one of each in turn in every round. Reports per
// shape and reader the cost per megabyte at each size and 10 MB over 1 MB; per shape the
// lines' cost per megabyte at 10 MB over that of the long ASCII lines ("vs_long"), and the
// lines' and the list's cost over the text's at 10 MB ("over_text").
void BM_LargeResultShapes(benchmark::State& state) {
    TBenchPeer peer;
    auto broker = SignedOnBroker(peer);
    struct TCase {
        const TShape* Shape;
        int Megabytes;
        TReader Reader;
        QByteArray Response;
        std::vector<double> Ms;
    };
    std::vector<TCase> cases;
    for (const TShape& shape : Shapes())
        for (int mb : {1, 10}) {
            const QByteArray response = Wire::BuildResponse({}, {}, ShapedResult(shape, mb));
            for (TReader reader : {TReader::Lines, TReader::List, TReader::Text})
                cases.push_back({&shape, mb, reader, response, {}});
        }
    using Clock = std::chrono::steady_clock;
    const auto run = [&](TCase& c) {
        peer.SetCallResponse(c.Response);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadAnswer(*broker, c.Reader));
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    for (TCase& c : cases) // warm-up
        run(c);
    // Each round starts one case further on: what a case leaves behind (memory given back to the
    // system, say) falls on a different case every round and out of the medians.
    size_t round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < cases.size(); ++k) {
            TCase& c = cases[(k + round) % cases.size()];
            c.Ms.push_back(run(c));
        }
        ++round;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // shape, reader: ms/MB at 1 MB and at 10 MB
    std::map<std::pair<std::string, int>, std::pair<double, double>> perMb;
    for (const TCase& c : cases) {
        auto& [one, ten] = perMb[{c.Shape->Name, int(c.Reader)}];
        (c.Megabytes == 1 ? one : ten) = median(c.Ms) / c.Megabytes;
    }
    const auto tenMb = [&](const std::string& shape, TReader reader) {
        return perMb[{shape, int(reader)}].second;
    };
    const double reference = tenMb("ascii-80-crlf", TReader::Lines);
    for (const auto& [key, costs] : perMb) {
        const std::string name = key.first + "_" + kReaderNames[key.second];
        state.counters[name + "_ms/MB@1"] = costs.first;
        state.counters[name + "_ms/MB@10"] = costs.second;
        state.counters[name + "_10/1"] = costs.second * 10 / costs.first;
    }
    for (const TShape& shape : Shapes()) {
        const std::string name = shape.Name;
        const double text = tenMb(name, TReader::Text);
        state.counters[name + "_lines_vs_long"] = tenMb(name, TReader::Lines) / reference;
        state.counters[name + "_lines_over_text"] = tenMb(name, TReader::Lines) / text;
        state.counters[name + "_list_over_text"] = tenMb(name, TReader::List) / text;
    }
}
BENCHMARK(BM_LargeResultShapes)->Iterations(12)->Unit(benchmark::kMillisecond);

// Converting and splitting alone, without the socket: each shape at 10 MB, every line read.
void BM_ResultLinesSplit(benchmark::State& state) {
    const TShape& shape = Shapes()[size_t(state.range(0))];
    const QByteArray bytes = TAnsiCodec::Wire().Encode(ShapedResult(shape, 10));
    for (auto _ : state) {
        const TResultLines lines = TResultLines::FromText(TAnsiCodec::Wire().Decode(bytes));
        qsizetype read = 0;
        for (qsizetype i = 0; i < lines.size(); ++i)
            read += lines.view(i).size();
        benchmark::DoNotOptimize(read);
    }
    state.SetLabel(shape.Name);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ResultLinesSplit)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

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
