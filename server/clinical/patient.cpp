// Patient identification and contact data: "KXPL PATIENT", "KXPL1 PTCHECK", "KXPL PROVIDER",
// "KXPL3 PTADR", "KXPL3 PTFONE", "KXPL1 GETPT", "KXPL APPTMTCH".

#include "clinicalrows.h"
#include "serverdate.h"

namespace Clinical {

namespace {

// The encounter date-time of a visit today: the patient's appointment today at the clinic when
// there is one (the earliest not cancelled), else now to the minute.
QString EncounterDateTime(TStore& store, qint64 dfn, qint64 clinicId) {
    // The clock is read once, so the day searched and the fallback minute come from the same
    // instant even around midnight.
    const QDateTime now = ServerDate::Now();
    // A clinic id of zero means no clinic is known. PatientLine passes zero when its id is null,
    // and the answer is then the current minute.
    if (clinicId > 0) {
        // The search range is half open: from today's day number up to, but not including, that
        // number plus one, so appointments of the following day stay out.
        const QString today = ServerDate::FromDate(now.date());
        const auto row = store.QueryOne(
            "SELECT appointment_dt FROM appointments WHERE patient_id = ? AND clinic_id = ? "
            "AND status <> 'CANCELLED' AND appointment_dt >= ? AND appointment_dt < ? "
            "ORDER BY appointment_dt LIMIT 1",
            {dfn, clinicId, today, QString::number(today.toLongLong() + 1)});
        if (row) return Piece((*row)[0]);
    }
    // Building the time from hour and minute alone drops seconds and milliseconds: 14:37:52
    // becomes 14:37:00.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    return ServerDate::FromDateTime(minute);
}

// Completed years on the given day, or -1 when the birth date is invalid. Born 15 June 1950, a
// person is 73 on 14 June 2024 and 74 one day later. A birth date in a later year than the day
// also gives a negative number, so callers test for below zero rather than for -1.
int AgeOn(const QDate& born, const QDate& day) {
    if (!born.isValid()) return -1;
    int age = day.year() - born.year();
    if (day.month() < born.month() || (day.month() == born.month() && day.day() < born.day()))
        --age;
    return age;
}

// Answers one line of ten pieces for the patient, or a lone "0" when none is found. The positions
// are fixed, so a value that is not known is sent as an empty piece instead of being left out.
QStringList PatientLine(TCallEnv& env) {
    QString id = env.Request.Literal(0).trimmed();
    // Without a patient argument the selection stored on the signed-on user's row is used. If that
    // is empty too, the lookup below finds nobody and the answer is "0".
    if (id.isEmpty()) {
        const auto sel = env.Store.QueryOne("SELECT selected_patient FROM users WHERE duz = ?",
                                            {env.Session.Duz});
        if (sel) id = Piece((*sel)[0]).trimmed();
    }
    // Only a positive number reaches the database. The LEFT JOINs keep a patient who has no record
    // or whose record names no clinic; the clinic columns are then null.
    const qint64 dfn = ParseRecordNumber(id);
    const auto p =
        dfn > 0
            ? env.Store.QueryOne("SELECT p.name, p.sex, p.dob_day, p.ssn, c.id, c.clinic_key "
                                 "FROM patients p LEFT JOIN ac_records r ON r.patient_id = p.dfn "
                                 "LEFT JOIN clinics c ON c.id = r.clinic_id WHERE p.dfn = ?",
                                 {dfn})
            : std::nullopt;
    if (!p) return {QStringLiteral("0")};
    // A patient new to the clinic follows no clinic yet: they start in the main clinic (the
    // first active one), so the workstation can load a configuration for the intake.
    QVariant clinicId = (*p)[4];
    // The id and the key must change together: the key is sent to the workstation while the id
    // steers the appointment search, and both have to mean the same clinic. With no active clinic
    // at all, both stay empty.
    QString clinicKey = Piece((*p)[5]);
    if (clinicKey.isEmpty()) {
        if (const auto main = env.Store.QueryOne(
                "SELECT id, clinic_key FROM clinics WHERE active = 1 ORDER BY id LIMIT 1")) {
            clinicId = (*main)[0];
            clinicKey = Piece((*main)[1]);
        }
    }
    const auto user =
        env.Store.QueryOne("SELECT timeout_seconds FROM users WHERE duz = ?", {env.Session.Duz});
    const QDateTime now = ServerDate::Now();
    const QDate born = ServerDate::ToDateTime(Piece((*p)[2])).date();
    // A negative age is sent as an empty piece below, so an unreadable birth date never shows up
    // as a number.
    const int age = AgeOn(born, now.date());
    return {Line({QString::number(dfn), Piece((*p)[0]), Piece((*p)[1]), ServerDate::DateText(born),
                  age >= 0 ? QString::number(age) : QString(), Piece((*p)[3]),
                  now.toString(QStringLiteral("MM/dd/yy@HH:mm")), clinicKey,
                  user ? Piece((*user)[0]) : QString(),
                  EncounterDateTime(env.Store, dfn, clinicId.toLongLong())})};
}

// 99 when no clinic is configured, 1 when the patient has no anticoagulation record, else 0.
QStringList PatientCheck(TCallEnv& env) {
    // The order of the tests decides the answer: with no usable clinic the result is 99 even for a
    // patient who also lacks a record. A clinic counts when it is active and has a letter heading;
    // a null heading fails the comparison just as an empty one does.
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    if (!env.Store.QueryOne("SELECT 1 FROM clinics WHERE active = 1 AND letter_heading <> ''"))
        return {QStringLiteral("99")};
    if (!env.Store.QueryOne("SELECT 1 FROM ac_records WHERE patient_id = ?", {dfn}))
        return {QStringLiteral("1")};
    return {QStringLiteral("0")};
}

// Describes the signed-on user from the session and reads no argument: number, full name, and the
// form ShortName derives from it.
QStringList Provider(TCallEnv& env) {
    const QString name = UserName(env.Store, env.Session.Duz);
    return {Line({QString::number(env.Session.Duz), name, ShortName(name)})};
}

// Sends six address pieces, the bad-address flag and a marker telling which address was chosen:
// ".121" for the temporary one, ".111" for the permanent one.
QStringList Address(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    // The code below reads columns by position: 0 to 5 are the permanent address, 6 the
    // bad-address flag, 7 to 12 the temporary address, 13 and 14 its first and last day. Changing
    // the column list means changing those indexes. The direct dereference needs dfn to name an
    // existing patient.
    const auto p = *env.Store.QueryOne("SELECT street1, street2, street3, city, state, zip, "
                                       "bad_address, temp_street1, temp_street2, "
                                       "temp_street3, temp_city, temp_state, temp_zip, "
                                       "temp_start_day, temp_end_day FROM patients WHERE dfn = ?",
                                       {dfn});
    const QString today = ServerDate::FromDate(ServerDate::Now().date());
    const QString start = Piece(p[13]), end = Piece(p[14]);
    // The temporary address applies only with a first street line and a start day. Both end days
    // are included, and an empty end day leaves the period open.
    const bool temporary = !Piece(p[7]).isEmpty() && !start.isEmpty() &&
                           start.toLongLong() <= today.toLongLong() &&
                           (end.isEmpty() || today.toLongLong() <= end.toLongLong());
    // Both addresses keep their six parts in the same order, so shifting the start from 0 to 7 is
    // enough to switch between them.
    const int first = temporary ? 7 : 0;
    QStringList pieces;
    for (int i = 0; i < 6; ++i)
        pieces << Piece(p[size_t(first + i)]);
    pieces << (p[6].toLongLong() == 1 ? QStringLiteral("1") : QStringLiteral("0"))
           << (temporary ? QStringLiteral(".121") : QStringLiteral(".111"));
    return {Line(pieces)};
}

QStringList Phones(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    const auto p =
        *env.Store.QueryOne("SELECT home_phone, work_phone FROM patients WHERE dfn = ?", {dfn});
    return {Line({Piece(p[0]), Piece(p[1])})};
}

// The clinic's patients for the unlock utility: number ^ name ^ last 4 of the SSN ^ the name
// of a user holding the chart (empty when not locked).
QStringList ClinicPatients(TCallEnv& env) {
    // The holder comes from a subquery limited to the oldest lock, so a patient with several locks
    // still gives one line. The inner join leaves out patients who have no anticoagulation record.
    const auto rows = env.Store.Query(
        "SELECT p.dfn, p.name, substr(p.ssn, -4), "
        "(SELECT u.name FROM chart_locks l LEFT JOIN users u ON u.duz = l.duz WHERE l.patient_id = "
        "p.dfn "
        " ORDER BY l.locked_dt LIMIT 1) "
        "FROM patients p JOIN ac_records r ON r.patient_id = p.dfn ORDER BY p.name, p.dfn");
    QStringList lines;
    for (const auto& r : rows)
        lines << Line({Piece(r[0]), Piece(r[1]), Piece(r[2]), Piece(r[3])});
    return lines;
}

// A clinic key that resolves to zero is not an error here: EncounterDateTime then skips the
// appointments and gives the current minute.
QStringList AppointmentMatch(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    return {EncounterDateTime(env.Store, dfn, ClinicByKey(env.Store, env.Request.Literal(1)))};
}

} // namespace

// These handlers only read, and they pass false as the second argument; the procedures that store
// data pass true.
void RegisterPatientProcedures() {
    AddProcedure("KXPL PATIENT", false, PatientLine);
    AddProcedure("KXPL1 PTCHECK", false, PatientCheck);
    AddProcedure("KXPL PROVIDER", false, Provider);
    AddProcedure("KXPL3 PTADR", false, Address);
    AddProcedure("KXPL3 PTFONE", false, Phones);
    AddProcedure("KXPL1 GETPT", false, ClinicPatients);
    AddProcedure("KXPL APPTMTCH", false, AppointmentMatch);
}

} // namespace Clinical
