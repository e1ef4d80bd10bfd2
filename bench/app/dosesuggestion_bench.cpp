// One dose suggestion from the demo clinic's protocol, as the Enter Information tab works it out
// each time it is shown: the band, the range, the earlier INRs of a long flowsheet (the stable
// rule), and the schedule chosen among every half-tablet total at the strength. The 1 mg tablet
// is the slowest: it has the most totals (420) to choose from. Target: 5 ms a suggestion.
//
// BM_SuggestDose/strength x 10: the suggestion alone; BM_SuggestWithHistory/entries: with the
// earlier INRs read from a flowsheet of that many entries first, as the panel does.

#include "doseprotocol.h"
#include "dosesuggestion.h"
#include "flowsheet.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

const QDate kToday(2026, 12, 21);

const TDoseProtocols& Protocols() {
    static const TDoseProtocols protocols = [] {
        QFile file(QStringLiteral(PELLINOR_DATA "/dose-protocols.txt"));
        QStringList lines;
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) lines << line;
            }
        return TDoseProtocols::Read(lines);
    }();
    return protocols;
}

TSuggestionInput Input(double strength) {
    TSuggestionInput in;
    in.Inr = QStringLiteral("3.4");
    in.Goal = QStringLiteral("2.0-3.0");
    in.LastWeeklyDose = QStringLiteral("35");
    in.PillStrength = strength;
    in.EarlierInrs = {QStringLiteral("2.6"), QStringLiteral("2.9")};
    in.Today = kToday;
    return in;
}

void BM_SuggestDose(benchmark::State& state) {
    const TSuggestionInput in = Input(double(state.range(0)) / 10);
    if (Protocols().Empty()) state.SkipWithError("the protocol file did not read");
    for (auto _ : state) {
        const TSuggestionResult r = SuggestDose(Protocols(), in);
        benchmark::DoNotOptimize(r.Suggestion);
    }
}
BENCHMARK(BM_SuggestDose)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SuggestWithHistory(benchmark::State& state) {
    const int entries = int(state.range(0));
    QStringList lines;
    for (int e = 1; e <= entries; ++e)
        lines
            << QStringLiteral("0,0|%1^%2^2.%3^LAB^1^35")
                   .arg(kToday.addDays(-7 * (entries + 1 - e)).toString(QStringLiteral("MM/dd/yy")))
                   .arg(e)
                   .arg(e % 10);
    TFlowsheet flowsheet;
    flowsheet.Load(lines, kToday);
    TSuggestionInput in = Input(1);
    for (auto _ : state) {
        in.EarlierInrs = EarlierInrs(flowsheet, in.Inr, QStringLiteral("12/21/26"));
        const TSuggestionResult r = SuggestDose(Protocols(), in);
        benchmark::DoNotOptimize(r.Suggestion);
    }
}
BENCHMARK(BM_SuggestWithHistory)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
