// Loading a flowsheet into the Flowsheet page's grid: the answer lines read into the session's
// TFlowsheet and the grid filled from it, at 1,000 and 10,000 entries (entries with comments,
// an occasional complication, some at outside labs). The ratio of the two should stay near 10.

#include "flowsheetlines.h"
#include "flowsheetpage.h"
#include "patientsession.h"

#include <QDate>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

void BM_LoadFlowsheetGrid(benchmark::State& state) {
    const QStringList lines = FlowsheetLines(int(state.range(0)));
    const QDate today(2024, 12, 1);
    TPatientSession session;
    TfraFlowsheet page(session);
    page.resize(760, 420);
    for (auto _ : state) {
        session.Flowsheet.Load(lines, today);
        page.LoadFromSession();
        benchmark::DoNotOptimize(session.Flowsheet.EntryCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadFlowsheetGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
