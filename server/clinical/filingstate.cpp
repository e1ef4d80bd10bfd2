// "KXPL1 FILINGSTATE": what a visit's filing has left on the server, so that a workstation whose
// filing was cut off (its answer never arrived) can tell which steps took effect before it files
// them again. Reads only.

#include "clinicalrows.h"

namespace Clinical {

namespace {

QString Value(TStore& store, const char* sql, const QVariant& bind) {
    const auto row = store.QueryOne(sql, {bind});
    return row && !(*row)[0].isNull() ? (*row)[0].toString() : QString();
}

// Patient, note number (may be empty): record ("1"/"0") ^ number of orders ^ last encounter ^
// last flowsheet entry ("0" when none) ^ the note's status (empty when there is no such note
// of the patient).
QStringList FilingState(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 dfn = PatientNumber(store, env.Request.Literal(0));
    const auto last = [&](const char* sql) {
        const QString id = Value(store, sql, dfn);
        return id.isEmpty() ? QStringLiteral("0") : id;
    };
    const bool record =
        store.QueryOne("SELECT 1 FROM ac_records WHERE patient_id = ?", {dfn}).has_value();
    QString status;
    const QString note = env.Request.Literal(1).trimmed();
    if (!note.isEmpty())
        if (const auto row = store.QueryOne(
                "SELECT status FROM notes WHERE id = ? AND patient_id = ?", {note, dfn}))
            status = (*row)[0].toString();
    return {Line({record ? QStringLiteral("1") : QStringLiteral("0"),
                  last("SELECT COUNT(*) FROM orders WHERE patient_id = ?"),
                  last("SELECT MAX(id) FROM encounters WHERE patient_id = ?"),
                  last("SELECT MAX(id) FROM flowsheet_entries WHERE patient_id = ?"), status})};
}

} // namespace

void RegisterFilingStateProcedures() {
    AddProcedure("KXPL1 FILINGSTATE", false, FilingState);
}

} // namespace Clinical
