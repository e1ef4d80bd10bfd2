// Loading a flowsheet from its answer lines through TFlowsheet, with the shapes the server sends
// (entries with comments and an occasional complication, some at outside labs), at 1,000 and
// 10,000 entries. The ratio of the two is the figure to watch: it should stay near 10.

#include "flowsheet.h"
#include "flowsheethandover.h"
#include "flowsheetlines.h"

#include <QDate>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

void BM_LoadFlowsheet(benchmark::State& state) {
    const QStringList lines = FlowsheetLines(int(state.range(0)));
    const QDate today(2024, 12, 1);
    for (auto _ : state) {
        TFlowsheet flowsheet;
        flowsheet.Load(lines, today);
        const auto handOver = HandOverLastEntry(flowsheet, 5, false, QString());
        benchmark::DoNotOptimize(handOver.Schedule.PillStrength);
        benchmark::DoNotOptimize(flowsheet.RecentInrList().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadFlowsheet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
