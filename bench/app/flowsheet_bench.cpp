// Loading a flowsheet from its answer lines through TFlowsheet, with the shapes the server sends
// (entries with comments and an occasional complication, some at outside labs), 1,000 and 10,000
// entries timed in turn within one run (../interleaved.h): the ratio should stay near 10.
//
// BM_LoadFlowsheet: the load, the hand-over of the last entry and the recent-INR list, as
// start-up does them. BM_ReadEntryLines is the floor: each entry line split into its pieces once
// and the line counts followed to the next entry, the least any load of the answer does. Its
// ratio shows what the answer's own size costs in the caches, which no load can beat.

#include "../interleaved.h"
#include "flowsheet.h"
#include "flowsheethandover.h"
#include "flowsheetlines.h"
#include "integertext.h"
#include "kxfn.h"

#include <QDate>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

const QDate kToday(2024, 12, 1);

void Load(const QStringList& lines) {
    TFlowsheet flowsheet;
    flowsheet.Load(lines, kToday);
    const auto handOver = HandOverLastEntry(flowsheet, 5, false, QString());
    benchmark::DoNotOptimize(handOver.Schedule.PillStrength);
    benchmark::DoNotOptimize(flowsheet.RecentInrList().size());
}

void ReadEntryLines(const QStringList& lines) {
    qsizetype k = 0, pieces = 0;
    while (k < lines.size()) {
        const TPieces line(lines[k], u'^');
        const QStringView counts = line.Piece(1).left(line.Piece(1).indexOf(u'|'));
        const qsizetype comma = counts.indexOf(u',');
        pieces += line.Piece(10).size();
        k += 1 + qMax(0, IntegerOr(counts.left(comma), 0)) +
             (comma < 0 ? 0 : qMax(0, IntegerOr(counts.mid(comma + 1), 0)));
    }
    benchmark::DoNotOptimize(pieces);
}

void BM_LoadFlowsheet(benchmark::State& state) {
    const QStringList small = FlowsheetLines(1000), large = FlowsheetLines(10000);
    Interleaved::Run(
        state, [&] { Load(small); }, [&] { Load(large); }, 10);
}
BENCHMARK(BM_LoadFlowsheet)->UseManualTime()->Iterations(41)->Unit(benchmark::kMillisecond);

void BM_ReadEntryLines(benchmark::State& state) {
    const QStringList small = FlowsheetLines(1000), large = FlowsheetLines(10000);
    Interleaved::Run(
        state, [&] { ReadEntryLines(small); }, [&] { ReadEntryLines(large); }, 10);
}
BENCHMARK(BM_ReadEntryLines)->UseManualTime()->Iterations(41)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
