// The server's time for "KXPL3 CLINTTR" (the clinic's time in therapeutic range) over a clinic
// of 2,000 patients with 24 INR values each, a fortnight apart over the last 336 days. The
// procedure runs in this process on a store holding the demo clinic and the bench clinic, so the
// figure is the server's own work without the network; it should stay under 500 ms.
//
// BM_ClinicTtr: the procedure as the server runs it. BM_ReadTtrRows is the floor: the same rows
// read from the store with no figure computed, the least any form of the procedure does.

#include "clinical.h"
#include "coreschema.h"
#include "demo.h"
#include "procedure.h"
#include "server.h"
#include "store.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kPatients = 2000, kValues = 24;

class TBenchStore {
public:
    TBenchStore() {
        RegisterCoreSchema();
        RegisterClinicalProcedures();
        Store = TStore::Open(FDir.path() + QStringLiteral("/clinicttr.db"));
        Store->Write([&] {
            SeedDemoUsers(*Store);
            SeedDemoClinic(*Store);
            Store->Exec("INSERT INTO clinics (id, name, location, clinic_key) VALUES (3, "
                        "'BENCH CLINIC', '700', '700;BENCH ANTICOAG')");
            const QDate today = QDate::currentDate();
            for (int p = 0; p < kPatients; ++p) {
                const qint64 dfn = 100000 + p;
                Store->Exec("INSERT INTO patients (dfn, name) VALUES (?, ?)",
                            {dfn, QStringLiteral("BENCH,PATIENT %1").arg(p)});
                Store->Exec("INSERT INTO ac_records (patient_id, clinic_id, goal) VALUES (?, 3, "
                            "'2.0-3.0')",
                            {dfn});
                for (int v = 0; v < kValues; ++v) {
                    const QDate day = today.addDays(-14 * (kValues - v));
                    const QString serverDay = QString::number((day.year() - 1700) * 10000 +
                                                              day.month() * 100 + day.day());
                    Store->Exec(
                        "INSERT INTO flowsheet_entries (patient_id, clinic_id, inr_date, "
                        "inr_day, inr, encounter_dt, goal) VALUES (?, 3, ?, ?, ?, ?, '2.0-3.0')",
                        {dfn, day.toString(QStringLiteral("MM/dd/yyyy")), serverDay,
                         QString::number(1.6 + 0.1 * ((p * 7 + v * 3) % 20), 'f', 1),
                         QString(serverDay + QStringLiteral(".1"))});
                }
            }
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

qsizetype ClinicTtr() {
    TStore& store = *Bench().Store; // registers the procedures first
    static TServer server{TServerOptions()};
    static const TProcedureDef* def = FindProcedure(QStringLiteral("KXPL3 CLINTTR"));
    TSessionState session;
    std::vector<Wire::TWireParam> params(2);
    params[0].Value = QStringLiteral("365");
    params[1].Value = QStringLiteral("700");
    const TRequest request(params);
    TCallEnv env{session, store, server, request};
    return def->Run(env).size();
}

qsizetype ReadRows() {
    qsizetype values = 0;
    for (const TRow& row : Bench().Store->Query(
             "SELECT r.patient_id, p.name, r.goal, e.inr_day, e.inr FROM ac_records r "
             "JOIN patients p ON p.dfn = r.patient_id "
             "JOIN flowsheet_entries e ON e.patient_id = r.patient_id "
             "WHERE r.clinic_id = ? AND r.stop_date <> 'Inactive' AND e.deleted = 0 "
             "AND e.status = 'COMPLETE' AND e.inr <> '' ORDER BY r.patient_id",
             {3}))
        values += qsizetype(row.size());
    return values;
}

void BM_ClinicTtr(benchmark::State& state) {
    if (ClinicTtr() < 2) state.SkipWithError("no answer");
    for (auto _ : state)
        benchmark::DoNotOptimize(ClinicTtr());
}
BENCHMARK(BM_ClinicTtr)->Unit(benchmark::kMillisecond);

void BM_ReadTtrRows(benchmark::State& state) {
    if (ReadRows() != qsizetype(kPatients) * kValues * 5) state.SkipWithError("rows missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadRows());
}
BENCHMARK(BM_ReadTtrRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
