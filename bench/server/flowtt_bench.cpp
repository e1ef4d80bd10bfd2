// The server's time for "KXPL1 FLOWTT" (the flowsheet answer) at 1,000 and 10,000 entries, timed
// in turn within one run (../interleaved.h). The procedure runs in this process on a store
// holding the demo clinic and two more patients of 1,000 and 10,000 entries (two comment lines
// each, a complication on every eleventh), so the figure is the server's own work without the
// network. Both ratios should stay near 10 and the time per entry is printed.
//
// BM_Flowtt: the procedure as the server runs it. BM_ReadFlowsheetRows is the floor: the same
// rows read from the store (the patient's entries, their comments and complications) with no
// answer built, the least any form of the procedure does.

#include "../interleaved.h"
#include "clinical.h"
#include "coreschema.h"
#include "demo.h"
#include "flowsheetrows.h"
#include "procedure.h"
#include "server.h"
#include "store.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr qint64 kSmallPatient = 9001, kLargePatient = 9002;

void AddPatient(TStore& store, qint64 patient, int entries) {
    store.Exec("INSERT INTO patients (dfn, name) VALUES (?, ?)",
               {patient, QStringLiteral("BENCH,PATIENT %1").arg(patient)});
    const QDate first(1990, 1, 1);
    for (int i = 0; i < entries; ++i) {
        const QDate day = first.addDays(7 * i);
        Clinical::TFlowsheetRow row;
        row.Patient = patient;
        row.InrDate = day.toString(QStringLiteral("MM/dd/yyyy"));
        row.InrDay = QString::number((day.year() - 1700) * 10000 + day.month() * 100 + day.day());
        row.Inr = QStringLiteral("2.%1").arg(i % 10);
        row.Lab = i % 9 ? QStringLiteral("VOZA")
                        : QStringLiteral("NORTHFIELD MEDICAL LAB|207-555-0142|207-555-0143");
        row.PillStrength = QStringLiteral("5");
        row.WeeklyDose = QStringLiteral("35");
        row.DailyMg = QStringLiteral("5|5|5|5|5|5|5");
        row.Notice = QStringLiteral("Phone");
        row.EncounterDt = row.InrDay + QStringLiteral(".1");
        row.EnteredBy = 101;
        row.Indication = QStringLiteral("A Fib");
        row.Goal = QStringLiteral("2.0-3.0");
        row.VisitCode = QStringLiteral("0");
        row.EnteredDt = row.EncounterDt;
        row.Comments = {QStringLiteral("No changes in medications or diet."),
                        QStringLiteral("Next draw: %1 -AP")
                            .arg(day.addDays(7).toString(QStringLiteral("MM/dd/yyyy")))};
        const qint64 entry = Clinical::InsertFlowsheetEntry(store, row);
        if (i % 11 == 0)
            Clinical::InsertComplication(store, entry, 1, QStringLiteral("1"), row.InrDate,
                                         QStringLiteral("Minor bruising."));
    }
}

class TBenchStore {
public:
    TBenchStore() {
        RegisterCoreSchema();
        RegisterClinicalProcedures();
        Store = TStore::Open(FDir.path() + QStringLiteral("/flowtt.db"));
        Store->Write([&] {
            SeedDemoUsers(*Store);
            SeedDemoClinic(*Store);
            AddPatient(*Store, kSmallPatient, 1000);
            AddPatient(*Store, kLargePatient, 10000);
        });
    }
    std::unique_ptr<TStore> Store;

private:
    QTemporaryDir FDir;
};

TBenchStore& Bench() {
    static TBenchStore bench;
    return bench;
}

// One call of the procedure for `patient`; the answer's line count.
qsizetype Flowtt(qint64 patient) {
    TStore& store = *Bench().Store; // registers the procedures first
    static TServer server{TServerOptions()};
    static const TProcedureDef* def = FindProcedure(QStringLiteral("KXPL1 FLOWTT"));
    TSessionState session;
    std::vector<Wire::TWireParam> params(1);
    params[0].Value = QString::number(patient);
    const TRequest request(params);
    TCallEnv env{session, store, server, request};
    return def->Run(env).size();
}

qsizetype ReadRows(qint64 patient) {
    TStore& store = *Bench().Store;
    qsizetype values = 0;
    for (const char* sql :
         {"SELECT id, inr_date, inr, lab, pill_strength, weekly_dose, daily_mg, notice, "
          "encounter_dt, entered_by, indication, goal, visit_code FROM flowsheet_entries "
          "WHERE patient_id = ? AND deleted = 0 ORDER BY id",
          "SELECT c.entry_id, c.text FROM flowsheet_entries e JOIN flowsheet_comments c "
          "ON c.entry_id = e.id WHERE e.patient_id = ? AND e.deleted = 0",
          "SELECT c.entry_id, c.complication_date, c.text FROM flowsheet_entries e "
          "JOIN flowsheet_complications c ON c.entry_id = e.id "
          "WHERE e.patient_id = ? AND e.deleted = 0"})
        for (const TRow& row : store.Query(sql, {patient}))
            values += qsizetype(row.size());
    return values;
}

void BM_Flowtt(benchmark::State& state) {
    const qsizetype small = Flowtt(kSmallPatient), large = Flowtt(kLargePatient);
    if (small < 3000 || large < 30000) state.SkipWithError("the answers are short");
    Interleaved::Run(
        state, [] { benchmark::DoNotOptimize(Flowtt(kSmallPatient)); },
        [] { benchmark::DoNotOptimize(Flowtt(kLargePatient)); }, 10);
    state.counters["us_per_entry"] = state.counters["large_ms"] * 1000 / 10000;
}
BENCHMARK(BM_Flowtt)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

void BM_ReadFlowsheetRows(benchmark::State& state) {
    Interleaved::Run(
        state, [] { benchmark::DoNotOptimize(ReadRows(kSmallPatient)); },
        [] { benchmark::DoNotOptimize(ReadRows(kLargePatient)); }, 10);
    state.counters["us_per_entry"] = state.counters["large_ms"] * 1000 / 10000;
}
BENCHMARK(BM_ReadFlowsheetRows)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
