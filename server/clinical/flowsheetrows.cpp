/*
 * Turns a flowsheet entry and its complications and results into table rows. InsertFlowsheetEntry
 * comes first, as the number it returns is what the other functions store to tie their rows to the
 * entry. Values are bound as given, with no checks here, so callers such as FileEntry must
 * validate them beforehand.
 */
#include "flowsheetrows.h"

#include "store.h"

namespace Clinical {

namespace {

// Zero or less becomes NULL: as an entry's own id it lets the database assign the next number, as
// a result's entry_id it means no entry filed it.
QVariant EntryOrNull(qint64 entry) {
    return entry > 0 ? QVariant(entry) : QVariant();
}

} // namespace

qint64 InsertFlowsheetEntry(TStore& store, const TFlowsheetRow& r, qint64 id) {
    store.Exec("INSERT INTO flowsheet_entries (id, patient_id, clinic_id, inr_date, inr_day, inr, "
               "lab, pill_strength, weekly_dose, daily_mg, notice, encounter_dt, entered_by, "
               "indication, goal, visit_code, complex, status, entered_dt) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {EntryOrNull(id), r.Patient, r.Clinic > 0 ? QVariant(r.Clinic) : QVariant(),
                r.InrDate, r.InrDay, r.Inr, r.Lab, r.PillStrength, r.WeeklyDose, r.DailyMg,
                r.Notice, r.EncounterDt, r.EnteredBy > 0 ? QVariant(r.EnteredBy) : QVariant(),
                r.Indication, r.Goal, r.VisitCode, r.Complex ? 1 : 0, r.Status, r.EnteredDt});
    // Read before the comment inserts, which would change the last inserted id.
    const qint64 entry = store.LastInsertId();
    // Numbered from 1; the flowsheet listing sorts comments by seq, so it keeps their order.
    for (qsizetype i = 0; i < r.Comments.size(); ++i)
        store.Exec("INSERT INTO flowsheet_comments (entry_id, seq, text) VALUES (?, ?, ?)",
                   {entry, qint64(i + 1), r.Comments[i]});
    return entry;
}

// The caller numbers the lines of one entry through seq.
void InsertComplication(TStore& store, qint64 entry, qint64 seq, const QString& code,
                        const QString& date, const QString& text) {
    store.Exec("INSERT INTO flowsheet_complications (entry_id, seq, code, complication_date, "
               "text) VALUES (?, ?, ?, ?, ?)",
               {entry, seq, code, date, text});
}

void InsertLabResult(TStore& store, qint64 patient, const QString& test, const QString& value,
                     const QString& collectedDt, const QString& location, qint64 entry) {
    store.Exec("INSERT INTO lab_results (patient_id, test, value, collected_dt, location, "
               "entry_id) VALUES (?, ?, ?, ?, ?, ?)",
               {patient, test, value, collectedDt, location, EntryOrNull(entry)});
}

// Takes a day without a time, unlike InsertLabResult.
void InsertOutsideLab(TStore& store, qint64 patient, const QString& value,
                      const QString& collectedDay, const QString& facility, const QString& phone,
                      const QString& fax, qint64 entry) {
    store.Exec("INSERT INTO outside_labs (patient_id, value, collected_day, facility, phone, fax, "
               "entry_id) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {patient, value, collectedDay, facility, phone, fax, EntryOrNull(entry)});
}

} // namespace Clinical
