// The flowsheet: "KXPL1 FLOWTT" lists the patient's entries in the order they were entered,
// each entry line followed by its comment lines and then its complication lines.

#include "clinicalrows.h"

#include <utility>
#include <vector>

namespace Clinical {

namespace {

// The rows of one entry in a list ordered by entry number: from `*next` while the first column
// is `id`. Leaves `*next` after them.
std::pair<size_t, size_t> RowsOf(const std::vector<TRow>& rows, qint64 id, size_t* next) {
    size_t first = *next;
    while (first < rows.size() && rows[first][0].toLongLong() < id)
        ++first;
    size_t end = first;
    while (end < rows.size() && rows[end][0].toLongLong() == id)
        ++end;
    *next = end;
    return {first, end};
}

QStringList Flowsheet(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 dfn = PatientNumber(store, env.Request.Literal(0));
    // Entries, comments and complications all come in entry order from the patient's index (no
    // sorting), so one walk puts each entry's lines after it.
    const auto entries =
        store.Query("SELECT e.id, e.inr_date, e.inr, e.lab, e.pill_strength, e.weekly_dose, "
                    "e.daily_mg, e.notice, "
                    "e.encounter_dt, COALESCE(u.name, ''), e.indication, e.goal, e.visit_code "
                    "FROM flowsheet_entries e LEFT JOIN users u ON u.duz = e.entered_by "
                    "WHERE e.patient_id = ? AND e.deleted = 0 ORDER BY e.id",
                    {dfn});
    const auto comments =
        store.Query("SELECT c.entry_id, c.text FROM flowsheet_entries e JOIN flowsheet_comments c "
                    "ON c.entry_id = e.id "
                    "WHERE e.patient_id = ? AND e.deleted = 0 ORDER BY e.id, c.seq",
                    {dfn});
    const auto complications =
        store.Query("SELECT c.entry_id, CASE WHEN c.complication_date = '' THEN c.text "
                    "ELSE c.complication_date || ' - ' || c.text END "
                    "FROM flowsheet_entries e JOIN flowsheet_complications c ON c.entry_id = e.id "
                    "WHERE e.patient_id = ? AND e.deleted = 0 ORDER BY e.id, c.seq",
                    {dfn});
    QStringList lines;
    lines.reserve(qsizetype(entries.size() + comments.size() + complications.size()));
    size_t nextComment = 0, nextComplication = 0;
    for (const auto& e : entries) {
        const qint64 id = e[0].toLongLong();
        const auto [m, mEnd] = RowsOf(comments, id, &nextComment);
        const auto [c, cEnd] = RowsOf(complications, id, &nextComplication);
        QString line = QString::number(mEnd - m) + u',' + QString::number(cEnd - c) + u'|' +
                       Piece(e[1]) + u'^' + QString::number(id);
        for (size_t i = 2; i <= 12; ++i)
            line += u'^' + Piece(e[i]);
        lines << line;
        for (size_t i = m; i < mEnd; ++i)
            lines << Piece(comments[i][1]);
        for (size_t i = c; i < cEnd; ++i)
            lines << Piece(complications[i][1]);
    }
    return lines;
}

} // namespace

void RegisterFlowsheetProcedures() {
    AddProcedure("KXPL1 FLOWTT", false, Flowsheet);
}

} // namespace Clinical
