// Filing a visit: "KXPL1 COMPTEST" files the flowsheet entry, "KXPL1 PTENTER" adds a patient to
// the clinic's database, "KXPL1 TERASE" erases the follow-ups a completed visit replaces.
//
// The filing list is checked whole before anything is written: a list that does not read is a
// server error and leaves the store as it was. An entry saved temporarily is the patient's entry
// in progress; filing again (temporarily or for good) replaces it under the same entry number,
// together with the results it filed.

#include "clinicalrows.h"
#include "flowsheetrows.h"
#include "serverdate.h"

#include <QRegularExpression>
#include <map>

namespace Clinical {

namespace {

// Counts every piece between "^" signs, empty ones too, as split keeps them: a line with blank
// trailing fields must still carry its twelve "^".
constexpr int EntryFields = 13;

// Must stay [[noreturn]]: the checks below go on as if the bad value were gone, and the element
// lookup in ReadFiling dereferences its iterator right after calling this.
[[noreturn]] void Malformed(const QString& why) {
    throw EServerError(QStringLiteral("The filing list is malformed: %1").arg(why));
}

// Blank text, "2.5" and "-1" all fail here, so callers may use the result as a loop bound without
// checking its sign.
qint64 Count(const QString& text, const char* what) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        Malformed(QStringLiteral("%1 \"%2\" is not a count.").arg(QLatin1String(what), Clip(text)));
    return n;
}

QDate Date(const QString& text, const char* what) {
    const QDate d = ServerDate::ParseDateText(text);
    if (!d.isValid())
        Malformed(QStringLiteral("%1 \"%2\" is not a date.").arg(QLatin1String(what), Clip(text)));
    return d;
}

struct THct {
    QString Value, CollectedDt, Location;
};

// Date is a date text or empty. Items holds at least one text once ReadComplication has filled it,
// since FileEntry writes one row per item.
struct TComplication {
    QString Code, Date;
    QStringList Items;
};

// A filing as parsed, before anything is stored. Row's Clinic, Complex, EnteredBy, EnteredDt and
// Status keep their defaults until FileEntry sets them from the patient's record and the session.
// An empty optional means no row is written for that part.
struct TFiling {
    TFlowsheetRow Row;
    bool Temporary = false;
    QString NoDrawDays;
    QString ClinicLocation;
    std::optional<THct> Hct;
    std::optional<TComplication> Complication;
    QStringList Letter;
};

// The fields stand in the order of a "KXPL1 FLOWTT" entry line after its counts. Fields 2 and 10,
// there the entry number and the name of the user, are not read: FileEntry determines both itself.
void ReadEntryLine(const QString& line, TFiling& f) {
    const QStringList p = line.split(QLatin1Char('^'));
    if (p.size() != EntryFields)
        Malformed(
            QStringLiteral("the entry line has %1 fields, not %2.").arg(p.size()).arg(EntryFields));
    const auto field = [&](int n) { return p[n - 1].trimmed(); };
    TFlowsheetRow& r = f.Row;
    r.InrDate = field(1);
    // The day is kept twice: InrDate as typed for display, InrDay as a server date for the result
    // rows. "11/09/2026" gives 3261109.
    r.InrDay = ServerDate::FromDate(Date(field(1), "The INR date"));
    r.Inr = field(3);
    if (!IsInr(r.Inr)) Malformed(QStringLiteral("INR \"%1\" is not a value.").arg(Clip(r.Inr)));
    r.Lab = field(4);
    // Two bars at most make three parts; a lab without any bar, such as "VOZA", passes too.
    if (r.Lab.count(QLatin1Char('|')) > 2)
        Malformed(QStringLiteral("the lab is not location|phone|fax."));
    r.PillStrength = field(5);
    if (!IsDecimal(r.PillStrength) || r.PillStrength.toDouble() <= 0)
        Malformed(QStringLiteral("pill strength \"%1\" is not a strength.").arg(Clip(field(5))));
    r.WeeklyDose = field(6);
    if (r.WeeklyDose != QLatin1String("---") && !IsDecimal(r.WeeklyDose))
        Malformed(QStringLiteral("weekly dose \"%1\" is not a dose.").arg(Clip(field(6))));
    // A day without a dose is an empty piece, not a missing one: "5|5|2.5|5|5|5|" has six bars and
    // so seven days, the last one blank.
    const QStringList days = field(7).split(QLatin1Char('|'));
    if (days.size() != 7) Malformed(QStringLiteral("the daily doses are not seven."));
    for (const QString& d : days)
        if (!d.trimmed().isEmpty() && !IsDecimal(d.trimmed()))
            Malformed(QStringLiteral("daily dose \"%1\" is not a dose.").arg(Clip(d)));
    r.DailyMg = field(7);
    r.Notice = field(8);
    r.EncounterDt = field(9);
    if (!ServerDate::ToDateTime(r.EncounterDt).isValid())
        Malformed(
            QStringLiteral("encounter date \"%1\" is not a server date.").arg(Clip(r.EncounterDt)));
    r.Indication = field(11);
    r.Goal = field(12);
    r.VisitCode = field(13);
    thread_local const QRegularExpression visitCode(QStringLiteral("^[0-3]$"));
    if (!visitCode.match(r.VisitCode).hasMatch())
        Malformed(QStringLiteral("visit code \"%1\" is not 0 to 3.").arg(Clip(r.VisitCode)));
}

// NoDrawDays ^ location number ^^ HCT|date|location.
void ReadClinicElement(const QString& element, TFiling& f) {
    // Missing trailing pieces read as empty through value(), so a short or blank element is
    // accepted and simply carries no clinic and no HCT. The third piece is ignored.
    const QStringList p = element.split(QLatin1Char('^'));
    f.NoDrawDays = p.value(0).trimmed();
    thread_local const QRegularExpression weekdays(QStringLiteral("^[1-5]*$"));
    if (!weekdays.match(f.NoDrawDays).hasMatch())
        Malformed(
            QStringLiteral("no-draw days \"%1\" are not weekdays 1 to 5.").arg(Clip(f.NoDrawDays)));
    f.ClinicLocation = p.value(1).trimmed();
    const QString hct = p.value(3).trimmed();
    if (hct.isEmpty()) return;
    const QStringList h = hct.split(QLatin1Char('|'));
    const QString value = h.value(0).trimmed();
    if (!IsDecimal(value)) Malformed(QStringLiteral("HCT \"%1\" is not a value.").arg(Clip(value)));
    // Everything after the second bar is the location, its own bars put back:
    // "41|11/09/2026|Lab|East" gives the location "Lab|East".
    f.Hct = THct{value, ServerDate::FromDate(Date(h.value(1), "The HCT date")),
                 h.mid(2).join(QLatin1Char('|')).trimmed()};
}

// Code|date ^ the complication text, whose items are separated by "^" themselves.
void ReadComplication(const QString& element, TFiling& f) {
    if (element.trimmed().isEmpty()) return;
    // For "12|11/09/2026^bleeding^bruise" the head is "12|11/09/2026", giving code 12 and its
    // date; "bleeding" and "bruise" become two items.
    const QString head = element.section(QLatin1Char('^'), 0, 0);
    TComplication c;
    c.Code = head.section(QLatin1Char('|'), 0, 0).trimmed();
    thread_local const QRegularExpression code(QStringLiteral("^\\d{1,6}$"));
    // Six digits at most keep toInt in range; the second test turns away "0" and "000", which the
    // pattern lets through.
    if (!code.match(c.Code).hasMatch() || c.Code.toInt() <= 0)
        Malformed(QStringLiteral("complication code \"%1\" is not a code.").arg(Clip(c.Code)));
    const QString date = head.section(QLatin1Char('|'), 1).trimmed();
    if (!date.isEmpty()) c.Date = ServerDate::DateText(Date(date, "The complication date"));
    for (const QString& item : element.section(QLatin1Char('^'), 1).split(QLatin1Char('^')))
        if (!item.trimmed().isEmpty()) c.Items << item.trimmed();
    // A code without text still needs one item, or FileEntry's loop would write no row and the
    // code would be lost.
    if (c.Items.isEmpty()) c.Items << QString();
    f.Complication = c;
}

// Elements 0 to 4 are patient, entry line, save mode, clinic and complication; then come a count
// with its comment lines and a count with its instruction lines. Nothing is written here, so an
// exception at any point leaves the store untouched.
TFiling ReadFiling(TCallEnv& env, const std::vector<std::pair<QString, QString>>& pairs) {
    TStore& store = env.Store;
    auto elements = NumberedElements(pairs, QStringLiteral("filing list"));
    const auto at = [&](qint64 i) -> const QString& {
        const auto it = elements.find(i);
        if (it == elements.end()) Malformed(QStringLiteral("element %1 is missing.").arg(i));
        return it->second;
    };
    TFiling f;
    f.Row.Patient = PatientNumber(store, at(0));
    RequireChartFree(env, f.Row.Patient);
    ReadEntryLine(at(1), f);
    const QString mode = at(2).trimmed();
    if (mode != QLatin1String("SAVE") && mode != QLatin1String("TEMPSAVE"))
        Malformed(QStringLiteral("save mode \"%1\" is neither SAVE nor TEMPSAVE.").arg(Clip(mode)));
    f.Temporary = mode == QLatin1String("TEMPSAVE");
    ReadClinicElement(at(3), f);
    ReadComplication(at(4), f);
    const qint64 comments = Count(at(5), "The comment count");
    // Bounds the count before it is used in index sums and the loop, so a huge number is refused
    // at once instead of overflowing 6 + comments.
    if (comments > qint64(elements.size()))
        Malformed(QStringLiteral("it has fewer comment lines than %1.").arg(comments));
    for (qint64 i = 0; i < comments; ++i)
        f.Row.Comments << at(6 + i);
    const qint64 letter = Count(at(6 + comments), "The instruction count");
    if (letter > qint64(elements.size()))
        Malformed(QStringLiteral("it has fewer instruction lines than %1.").arg(letter));
    for (qint64 i = 0; i < letter; ++i)
        f.Letter << at(7 + comments + i);
    // By now each expected element has been found, so a different size means extra ones. With 2
    // comments and 3 instructions: 0 to 5 fixed, comments at 6 and 7, the second count at 8,
    // instructions at 9 to 11, 12 in all.
    if (qint64(elements.size()) != 7 + comments + letter)
        Malformed(QStringLiteral("it has %1 elements, the counts give %2.")
                      .arg(elements.size())
                      .arg(7 + comments + letter));
    return f;
}

// An empty lab counts as the clinic's own. The whole text is compared, so FileEntry treats any
// other text as an outside facility.
bool OwnLab(const QString& lab) {
    return lab.isEmpty() || lab == QLatin1String("VOZA") || lab == QLatin1String("PQZMC");
}

// The INR was drawn on its date; at the encounter's time when that is the same day.
QString DrawnAt(const TFlowsheetRow& r) {
    // InrDay has no time. With InrDay 3261109 and the encounter at 3261109.143 the result is
    // 3261109.143; with InrDay 3261107 it stays 3261107.
    const QDateTime encounter = ServerDate::ToDateTime(r.EncounterDt);
    const QDate drawn = ServerDate::ToDateTime(r.InrDay).date();
    return encounter.date() == drawn ? r.EncounterDt : r.InrDay;
}

// The next draw the record holds, as filed with the header just before ("01/15/2027@10:30 AM").
QDateTime NextDraw(TStore& store, qint64 dfn) {
    const auto r = store.QueryOne(
        "SELECT next_appointment, next_appointment_day FROM ac_records WHERE patient_id = ?",
        {dfn});
    // No record, or no readable day, gives an invalid QDateTime, which UpdateAppointments takes as
    // nothing to book.
    if (!r) return {};
    const QDate day = ServerDate::ToDateTime(Piece((*r)[1])).date();
    if (!day.isValid()) return {};
    // The day comes from the server date column, the clock only from the text; without a usable
    // clock the draw stands at midnight.
    QTime time(0, 0);
    thread_local const QRegularExpression clock(
        QStringLiteral("@\\s*(\\d{1,2}):(\\d{2})\\s*(AM|PM)?"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = clock.match(Piece((*r)[0])); m.hasMatch()) {
        int hour = m.captured(1).toInt();
        const QString half = m.captured(3).toUpper();
        // Twelve-hour to 24-hour: 2:15 PM becomes 14:15, 12:30 PM stays 12:30 and 12:05 AM becomes
        // 0:05.
        if (half == QLatin1String("PM") && hour < 12) hour += 12;
        if (half == QLatin1String("AM") && hour == 12) hour = 0;
        if (const QTime t(hour, m.captured(2).toInt()); t.isValid()) time = t;
    }
    return QDateTime(day, time, Qt::UTC);
}

// A completed visit keeps (or misses) the appointment it was matched to and books the next
// draw, unless the clinic already has one that day.
void UpdateAppointments(TStore& store, const TFiling& f) {
    const TFlowsheetRow& r = f.Row;
    // Matches the appointment by its exact date and time; when none is scheduled then, no row
    // changes. Visit code 3 marks it missed, 0 to 2 kept.
    store.Exec(
        "UPDATE appointments SET status = ? WHERE patient_id = ? AND clinic_id = ? AND "
        "appointment_dt = ? AND status = 'SCHEDULED'",
        {r.VisitCode == QLatin1String("3") ? QStringLiteral("NO-SHOW") : QStringLiteral("KEPT"),
         r.Patient, r.Clinic, r.EncounterDt});
    const QDateTime next = NextDraw(store, r.Patient);
    if (!next.isValid() || next.date() <= ServerDate::Now().date()) return;
    const QString day = ServerDate::FromDate(next.date());
    // Compares a half-open range so that appointments at any time of the day are found: 3270115 up
    // to but not including 3270116. After a month's last day the end, such as 3270132, is no real
    // date but still sorts above that day's times.
    if (store.QueryOne("SELECT 1 FROM appointments WHERE patient_id = ? AND clinic_id = ? AND "
                       "status <> 'CANCELLED' AND appointment_dt >= ? AND appointment_dt < ?",
                       {r.Patient, r.Clinic, day, QString::number(day.toLongLong() + 1)}))
        return;
    store.Exec("INSERT INTO appointments (patient_id, clinic_id, appointment_dt, status) VALUES "
               "(?, ?, ?, 'SCHEDULED')",
               {r.Patient, r.Clinic, ServerDate::FromDateTime(next)});
}

// The list, the record and the clinic are all checked before the DELETE, the first write. What
// follows depends on the entry number: the entry goes in first, then the rows that refer to it.
QStringList FileEntry(TCallEnv& env) {
    TStore& store = env.Store;
    TFiling f = ReadFiling(env, env.Request.List(0));
    TFlowsheetRow& r = f.Row;
    const auto record = store.QueryOne(
        "SELECT clinic_id, complexity FROM ac_records WHERE patient_id = ?", {r.Patient});
    if (!record)
        throw EServerError(
            QStringLiteral("Patient %1 is not in the clinic's database.").arg(r.Patient));
    // A record without a clinic reads as 0, meaning none; a location in the filing takes
    // precedence over the record's clinic.
    r.Clinic = (*record)[0].toLongLong();
    if (!f.ClinicLocation.isEmpty()) {
        r.Clinic = ClinicByKey(store, f.ClinicLocation);
        if (r.Clinic == 0)
            throw EServerError(
                QStringLiteral("Unknown clinic \"%1\".").arg(Clip(f.ClinicLocation)));
    }
    r.Complex = (*record)[1].toLongLong() == 1;
    r.EnteredBy = env.Session.Duz;
    r.EnteredDt = ServerDate::FromDateTime(ServerDate::Now());
    r.Status = f.Temporary ? QStringLiteral("TEMPSAVE") : QStringLiteral("COMPLETE");

    // The entry in progress is replaced, under its entry number; its results go with it.
    qint64 number = 0;
    if (const auto open = store.QueryOne("SELECT id FROM flowsheet_entries WHERE patient_id = ? "
                                         "AND status = 'TEMPSAVE' AND deleted = 0",
                                         {r.Patient})) {
        number = (*open)[0].toLongLong();
        // The old row has to go before the insert, because the new one takes the same id. Without
        // an open entry the number stays 0 and a new one is assigned.
        store.Exec("DELETE FROM flowsheet_entries WHERE id = ?", {number});
    }
    const qint64 entry = InsertFlowsheetEntry(store, r, number);
    if (f.Complication)
        for (qsizetype i = 0; i < f.Complication->Items.size(); ++i)
            InsertComplication(store, entry, qint64(i + 1), f.Complication->Code,
                               f.Complication->Date, f.Complication->Items[i]);
    for (qsizetype i = 0; i < f.Letter.size(); ++i)
        store.Exec("INSERT INTO flowsheet_letter_lines (entry_id, seq, text) VALUES (?, ?, ?)",
                   {entry, qint64(i + 1), f.Letter[i]});
    // An entry may be filed without an INR; it then leaves no INR result, while an HCT is still
    // stored below.
    if (!r.Inr.isEmpty()) {
        if (OwnLab(r.Lab)) {
            InsertLabResult(store, r.Patient, QStringLiteral("INR"), r.Inr, DrawnAt(r),
                            QStringLiteral("VOZA"), entry);
        } else {
            const QStringList lab = r.Lab.split(QLatin1Char('|'));
            InsertOutsideLab(store, r.Patient, r.Inr, r.InrDay, lab.value(0).trimmed(),
                             lab.value(1).trimmed(), lab.value(2).trimmed(), entry);
        }
    }
    if (f.Hct)
        InsertLabResult(store, r.Patient, QStringLiteral("HCT"), f.Hct->Value, f.Hct->CollectedDt,
                        f.Hct->Location, entry);
    // Also makes the clinic chosen for this filing the record's clinic, which the next filing uses
    // when it names none. A completed entry clears the in-progress mark.
    store.Exec("UPDATE ac_records SET entry_status = ?, no_draw_days = ?, clinic_id = ?, "
               "updated_by = ?, updated_dt = ? WHERE patient_id = ?",
               {f.Temporary ? QStringLiteral("TEMPSAVE") : QString(), f.NoDrawDays,
                r.Clinic > 0 ? QVariant(r.Clinic) : QVariant(), r.EnteredBy, r.EnteredDt,
                r.Patient});
    // A temporary save leaves appointments alone, since the visit may still be filed again.
    if (!f.Temporary && r.Clinic > 0) UpdateAppointments(store, f);
    return {QStringLiteral("1")};
}

// A patient already in the database stays as they are: completing again after a failure must
// not fail on this step.
QStringList EnterPatient(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    RequireChartFree(env, dfn);
    // On a conflict even updated_by and updated_dt keep their old values.
    env.Store.Exec("INSERT INTO ac_records (patient_id, updated_by, updated_dt) VALUES (?, ?, ?) "
                   "ON CONFLICT(patient_id) DO NOTHING",
                   {dfn, env.Session.Duz, ServerDate::FromDateTime(ServerDate::Now())});
    return {QStringLiteral("1")};
}

// Cancels the patient's scheduled appointments at the clinic from tomorrow through the clinic's
// erase window: the visit being completed books the next draw instead.
QStringList ErasePending(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    RequireChartFree(env, dfn);
    const QString name = env.Request.Literal(1).trimmed();
    const auto clinic = env.Store.QueryOne(
        "SELECT id, name, erase_days FROM clinics WHERE active = 1 AND upper(name) = upper(?)",
        {name});
    if (!clinic)
        return {Line({QStringLiteral("0"), QStringLiteral("Unknown clinic ") + Piece(name)})};
    // Without a positive window nothing is cancelled; the caller gets a line starting with "0" and
    // the reason, not an exception.
    if ((*clinic)[2].isNull() || (*clinic)[2].toLongLong() <= 0)
        return {
            Line({QStringLiteral("0"),
                  QStringLiteral("No erase parameter defined for clinic ") + Piece((*clinic)[1])})};
    const QDate today = ServerDate::Now().date();
    // The end is exclusive, one day past the window, so its last day counts with all its times.
    // With 7 days on 3261109 it cancels from 3261110 up to, not including, 3261117. Today's
    // appointment is untouched.
    env.Store.Exec("UPDATE appointments SET status = 'CANCELLED' WHERE patient_id = ? AND "
                   "clinic_id = ? AND status = 'SCHEDULED' AND appointment_dt >= ? AND "
                   "appointment_dt < ?",
                   {dfn, (*clinic)[0], ServerDate::FromDate(today.addDays(1)),
                    ServerDate::FromDate(today.addDays((*clinic)[2].toLongLong() + 1))});
    return {QStringLiteral("1")};
}

} // namespace

// PTENTER has to precede COMPTEST, which refuses a patient without a record. TERASE belongs before
// COMPTEST too: run afterwards, it could cancel the draw just booked.
void RegisterFilingProcedures() {
    AddProcedure("KXPL1 COMPTEST", true, FileEntry);
    AddProcedure("KXPL1 PTENTER", true, EnterPatient);
    AddProcedure("KXPL1 TERASE", true, ErasePending);
}

} // namespace Clinical
