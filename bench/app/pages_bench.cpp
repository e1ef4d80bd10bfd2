// Loading a flowsheet into the Flowsheet page's grid: the answer lines read into the session's
// TFlowsheet and the grid filled from it, at 1,000 and 10,000 entries (entries with comments,
// an occasional complication, some at outside labs). The ratio of the two should stay near 10.

#include "flowsheetpage.h"
#include "patientsession.h"

#include <QApplication>
#include <QDate>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

QStringList FlowsheetLines(int entries) {
    QStringList lines;
    const QDate first(2000, 1, 3);
    for (int i = 0; i < entries; ++i) {
        const QDate day = first.addDays(7 * (i % 1300));
        const bool complication = i % 11 == 0;
        const bool outside = i % 9 == 0;
        lines << QStringLiteral("2,%1|%2^%3^2.%4^%5^5^35^5|5|5|5|5|5|5^Phone^3260105.1^PRAXIS,ANNA^"
                                "A Fib^2.0-3.0^0")
                     .arg(complication ? 1 : 0)
                     .arg(day.toString(QStringLiteral("MM/dd/yyyy")))
                     .arg(i + 1)
                     .arg(i % 10)
                     .arg(outside
                              ? QStringLiteral("NORTHFIELD MEDICAL LAB|207-555-0142|207-555-0143")
                              : QStringLiteral("VOZA"));
        lines << QStringLiteral("No changes in medications or diet.");
        lines << QStringLiteral("Next draw: %1 -AP")
                     .arg(day.addDays(7).toString(QStringLiteral("MM/dd/yyyy")));
        if (complication)
            lines << QStringLiteral("%1 - Minor bruising.")
                         .arg(day.toString(QStringLiteral("MM/dd/yyyy")));
    }
    return lines;
}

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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
