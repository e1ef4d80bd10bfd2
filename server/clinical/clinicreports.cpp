// The clinic-wide reports of the Utilities page: "KXPL2 ALLGOAL", "KXPL2 PTAPPT", "KXPL2 NOACT"
// and the clinic's time in therapeutic range, "KXPL3 CLINTTR". Read-only; the rules are written
// out in README.md.

#include "chartrules.h"
#include "clinicalrows.h"
#include "clinicttr.h"
#include "serverdate.h"

#include <QRegularExpression>

namespace Clinical {

namespace {

// Days of appointments shown by the clinic load, today included: the last one is today + 44.
constexpr int LoadDays = 45;

// Accepts one to three digits, so 0 to 999; the bound also means toInt cannot overflow. A sign, a
// blank or "0030" is refused with a server error.
int DaysParameter(const QString& text) {
    thread_local const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        throw EServerError(QStringLiteral("Invalid number of days \"%1\".").arg(text.left(40)));
    return t.toInt();
}

// The reports refuse an unknown clinic, so an empty report does mean that there was nothing to
// list.
qint64 ClinicParameter(TStore& store, const QString& key) {
    const qint64 clinic = ClinicByKey(store, key);
    if (clinic <= 0) throw EServerError(QStringLiteral("Unknown clinic \"%1\".").arg(key.left(40)));
    return clinic;
}

// The server date of a day, as the first seven digits of a stored date-time compare.
QString Day(const QDate& d) {
    return ServerDate::FromDate(d);
}

// Turns a stored seven-digit day back into the date text shown to the user.
QString DayText(const QVariant& serverDay) {
    return ServerDate::DateText(ServerDate::ToDateTime(Piece(serverDay)).date());
}

// With nothing to divide by the answer is empty rather than "0.0", so "no data" and "none in
// range" stay apart.
QString Percent(double part, double whole) {
    return whole > 0 ? QString::number(100.0 * part / whole, 'f', 1) : QString();
}

// The first line is the percentage, the others are the patients not at goal. The window leaves out
// its first day: 30 days back from the 31st means the 2nd to the 31st. A patient without a
// completed entry in it drops out through the inner join and counts neither for nor against.
QStringList PercentInGoal(TCallEnv& env) {
    const int days = DaysParameter(env.Request.Literal(0));
    const qint64 clinic = ClinicParameter(env.Store, env.Request.Literal(1));
    const QDate today = ServerDate::Now().date();
    // Each active patient's last completed entry within the days, by encounter date.
    const auto rows = env.Store.Query(
        "SELECT p.name, r.goal, e.goal, e.inr, substr(e.encounter_dt, 1, 7) FROM ac_records r "
        "JOIN patients p ON p.dfn = r.patient_id "
        "JOIN flowsheet_entries e ON e.patient_id = r.patient_id AND e.id = ("
        "  SELECT l.id FROM flowsheet_entries l WHERE l.patient_id = r.patient_id "
        "  AND l.deleted = 0 AND l.status = 'COMPLETE' "
        "  AND substr(l.encounter_dt, 1, 7) > ? AND substr(l.encounter_dt, 1, 7) <= ? "
        "  ORDER BY l.encounter_dt DESC, l.id DESC LIMIT 1) "
        "WHERE r.clinic_id = ? AND r.stop_date <> 'Inactive' ORDER BY p.name, r.patient_id",
        {Day(today.addDays(-days)), Day(today), clinic});
    int inGoal = 0;
    QStringList notAtGoal;
    for (const auto& r : rows) {
        // The goal filed with the entry wins over the one now on the record, so a later change of
        // goal does not alter how that visit is judged.
        const QString goal = Piece(r[2]).isEmpty() ? Piece(r[1]) : Piece(r[2]);
        const QString inr = Piece(r[3]).trimmed();
        const auto range = ChartRules::ParseGoal(goal);
        // A goal that does not parse, or an INR that is missing or out of range, falls through to
        // the list; such a patient still counts in the divisor.
        if (range && ChartRules::InGoal(inr, *range) == ChartRules::TInGoal::In) {
            ++inGoal;
            continue;
        }
        const QString day = DayText(r[4]);
        notAtGoal << (inr.isEmpty() ? QStringLiteral("%1   no INR   %2").arg(Piece(r[0]), day)
                                    : QStringLiteral("%1   INR %2 (goal %3)   %4")
                                          .arg(Piece(r[0]), inr, goal, day));
    }
    // Adding 0.5 before the cut rounds to the nearest whole: 2 of 3 gives 66.67, then 67.17, then
    // "67". No rows give an empty first line.
    const QString percent =
        rows.empty() ? QString() : QString::number(int(100.0 * inGoal / double(rows.size()) + 0.5));
    return QStringList{percent} + notAtGoal;
}

// Counts patients and not appointments, so someone booked twice on one day counts once. Days
// without a booking have no line.
QStringList ClinicLoad(TCallEnv& env) {
    const qint64 clinic = ClinicParameter(env.Store, env.Request.Literal(0));
    const QDate today = ServerDate::Now().date();
    QStringList lines;
    for (const auto& r :
         env.Store.Query("SELECT substr(appointment_dt, 1, 7) AS day, count(DISTINCT patient_id) "
                         "FROM appointments WHERE clinic_id = ? AND status = 'SCHEDULED' "
                         "AND appointment_dt >= ? AND appointment_dt < ? GROUP BY day ORDER BY day",
                         {clinic, Day(today), Day(today.addDays(LoadDays))}))
        lines << QStringLiteral("%1   %2").arg(DayText(r[0]), Piece(r[1]));
    return lines;
}

// Lists active patients whose newest entry is at least the given number of days old, or who have
// none. The "deleted = 0" test has to stay in the LEFT JOIN's condition: in the WHERE it would
// drop the patients without entries. Entries of any status count here, one saved temporarily
// included.
QStringList LostToFollowUp(TCallEnv& env) {
    const int days = DaysParameter(env.Request.Literal(0));
    const qint64 clinic = ClinicParameter(env.Store, env.Request.Literal(1));
    const QDate today = ServerDate::Now().date();
    QStringList lines;
    for (const auto& r : env.Store.Query(
             "SELECT p.name, substr(p.ssn, -4), max(substr(e.encounter_dt, 1, 7)) AS last "
             "FROM ac_records r JOIN patients p ON p.dfn = r.patient_id "
             "LEFT JOIN flowsheet_entries e ON e.patient_id = r.patient_id AND e.deleted = 0 "
             "WHERE r.clinic_id = ? AND r.stop_date <> 'Inactive' GROUP BY r.patient_id "
             "HAVING last IS NULL OR last <= ? ORDER BY p.name, r.patient_id",
             {clinic, Day(today.addDays(-days))})) {
        const QString last = Piece(r[2]);
        lines << QStringLiteral("%1 (%2)   %3")
                     .arg(Piece(r[0]), Piece(r[1]),
                          last.isEmpty() ? QStringLiteral("no flowsheet entries")
                                         : QStringLiteral("last entry ") + DayText(r[2]));
    }
    return lines;
}

// Collects each active patient's INR history and leaves the reckoning to ClinicTtr. The query sets
// no date limit on purpose: the first INR ever decides from when a new patient's days count, even
// when it lies before the period.
QStringList ClinicTimeInRange(TCallEnv& env) {
    const int days = DaysParameter(env.Request.Literal(0));
    const qint64 clinic = ClinicParameter(env.Store, env.Request.Literal(1));
    const QDate today = ServerDate::Now().date();
    // Starts with the defaults of TSettings; the clinic's own row, when found, replaces both.
    ClinicTtr::TSettings settings;
    if (const auto row = env.Store.QueryOne(
            "SELECT ttr_max_gap_days, ttr_skip_new_days FROM clinics WHERE id = ?", {clinic})) {
        settings.MaxGapDays = int((*row)[0].toLongLong());
        settings.SkipNewDays = int((*row)[1].toLongLong());
    }
    std::vector<ClinicTtr::TPatient> patients;
    for (const auto& r :
         env.Store.Query("SELECT r.patient_id, p.name, r.goal, e.inr_day, e.inr FROM ac_records r "
                         "JOIN patients p ON p.dfn = r.patient_id "
                         "JOIN flowsheet_entries e ON e.patient_id = r.patient_id "
                         "WHERE r.clinic_id = ? AND r.stop_date <> 'Inactive' AND e.deleted = 0 "
                         "AND e.status = 'COMPLETE' AND e.inr <> '' ORDER BY r.patient_id",
                         {clinic})) {
        const qint64 dfn = r[0].toLongLong();
        // Rows of one patient must be adjacent for this grouping, which is why the query orders by
        // patient_id. The goal is the record's present one, applied to the whole period.
        if (patients.empty() || patients.back().Dfn != dfn)
            patients.push_back({dfn, Piece(r[1]), Piece(r[2]), {}});
        ClinicTtr::TInr inr;
        inr.Day = ServerDate::ToDateTime(Piece(r[3])).date();
        // A value that does not read is dropped alone; the patient and the other values stay.
        if (ClinicTtr::ReadInr(Piece(r[4]), &inr)) patients.back().Values.push_back(inr);
    }
    const auto figure = ClinicTtr::ClinicFigure(patients, today, days, settings);
    // Days are summed as fractions and rounded only here. The shares above 5 and above 8 are taken
    // of the results, not of the patients; the settings close the line so that the reader can tell
    // which rules the figure used.
    QStringList lines{
        Line({Percent(figure.DaysIn, figure.DaysObserved), QString::number(qRound64(figure.DaysIn)),
              QString::number(qRound64(figure.DaysObserved)), QString::number(figure.Patients()),
              QString::number(figure.Values), Percent(figure.Above5, figure.Values),
              Percent(figure.Above8, figure.Values), QString::number(settings.MaxGapDays),
              QString::number(settings.SkipNewDays)}),
        Line({QString::number(figure.Bands[0]), QString::number(figure.Bands[1]),
              QString::number(figure.Bands[2]), QString::number(figure.Bands[3])})};
    // Already sorted by ClinicFigure, lowest percentage first.
    for (const auto& p : figure.Under65)
        lines << Line({QString::number(p.Dfn), p.Name, QString::number(p.Days.Percent(), 'f', 1),
                       QString::number(p.Days.ValuesUsed),
                       QString::number(qRound64(p.Days.Observed))});
    return lines;
}

} // namespace

// All four are registered as reading only.
void RegisterClinicReportProcedures() {
    AddProcedure("KXPL2 ALLGOAL", false, PercentInGoal);
    AddProcedure("KXPL2 PTAPPT", false, ClinicLoad);
    AddProcedure("KXPL2 NOACT", false, LostToFollowUp);
    AddProcedure("KXPL3 CLINTTR", false, ClinicTimeInRange);
}

} // namespace Clinical
