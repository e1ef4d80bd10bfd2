// The flowsheet: "KXPL1 FLOWTT" lists the patient's entries in the order they were entered,
// each entry line followed by its comment lines and then its complication lines.

#include "clinicalrows.h"

#include <map>

namespace Clinical {

namespace {

std::map<qint64, QStringList> LinesByEntry(TStore& store, const char* sql, qint64 dfn) {
    std::map<qint64, QStringList> lines;
    for (const auto& r : store.Query(sql, {dfn}))
        lines[r[0].toLongLong()] << Piece(r[1]);
    return lines;
}

QStringList Flowsheet(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 dfn = PatientNumber(store, env.Request.Literal(0));
    auto comments =
        LinesByEntry(store,
                     "SELECT c.entry_id, c.text FROM flowsheet_comments c JOIN flowsheet_entries e "
                     "ON e.id = c.entry_id "
                     "WHERE e.patient_id = ? AND e.deleted = 0 ORDER BY c.entry_id, c.seq",
                     dfn);
    auto complications =
        LinesByEntry(store,
                     "SELECT c.entry_id, CASE WHEN c.complication_date = '' THEN c.text "
                     "ELSE c.complication_date || ' - ' || c.text END "
                     "FROM flowsheet_complications c JOIN flowsheet_entries e ON e.id = c.entry_id "
                     "WHERE e.patient_id = ? AND e.deleted = 0 ORDER BY c.entry_id, c.seq",
                     dfn);
    const auto entries =
        store.Query("SELECT e.id, e.inr_date, e.inr, e.lab, e.pill_strength, e.weekly_dose, "
                    "e.daily_mg, e.notice, "
                    "e.encounter_dt, COALESCE(u.name, ''), e.indication, e.goal, e.visit_code "
                    "FROM flowsheet_entries e LEFT JOIN users u ON u.duz = e.entered_by "
                    "WHERE e.patient_id = ? AND e.deleted = 0 ORDER BY e.id",
                    {dfn});
    QStringList lines;
    for (const auto& e : entries) {
        const qint64 id = e[0].toLongLong();
        const QStringList& m = comments[id];
        const QStringList& c = complications[id];
        QStringList pieces{QStringLiteral("%1,%2|%3").arg(m.size()).arg(c.size()).arg(Piece(e[1])),
                           QString::number(id)};
        for (size_t i = 2; i <= 12; ++i)
            pieces << Piece(e[i]);
        lines << Line(pieces) << m << c;
    }
    return lines;
}

} // namespace

void RegisterFlowsheetProcedures() {
    AddProcedure("KXPL1 FLOWTT", false, Flowsheet);
}

} // namespace Clinical
