// The anticoagulation record: "KXPL1 ACDATA" reads it, "KXPL1 ADDTOP" writes it back.
//
// The write-back carries memo lists only when the workstation changed them; an empty list
// element therefore keeps what is stored, and so do the expiration dates the workstation never
// sends. Memo lines are stored without empty lines, because a reader stops at the first empty
// piece.

#include "clinicalrows.h"
#include "serverdate.h"

#include <map>

namespace Clinical {

namespace {

// The kind is the key ReplaceMemo stores under, so both sides must spell it alike: a kind without
// rows simply gives an empty list.
QStringList MemoLines(TStore& store, qint64 dfn, const char* kind) {
    QStringList lines;
    for (const auto& r :
         store.Query("SELECT text FROM record_lines WHERE patient_id = ? AND kind = ? ORDER BY seq",
                     {dfn, QString::fromLatin1(kind)}))
        lines << Piece(r[0]);
    return lines;
}

// The count goes first: two lines "a" and "b" become the pieces 2, a, b, and an empty list becomes
// a lone 0.
QString CountedLine(const QStringList& lines) {
    return Line(QStringList{QString::number(lines.size())} + lines);
}

// "1|" + name of another user holding the chart, else "0".
QString LockState(TStore& store, qint64 dfn, qint64 duz) {
    // The caller's own lock is excluded, so a user never sees the chart as held by themselves. Of
    // several other holders the one with the oldest lock is named, and a holder without a user
    // name appears as, for example, "USER 17".
    const auto holder =
        store.QueryOne("SELECT COALESCE(u.name, 'USER ' || l.duz) FROM chart_locks l LEFT JOIN "
                       "users u ON u.duz = l.duz "
                       "WHERE l.patient_id = ? AND l.duz <> ? ORDER BY l.locked_dt LIMIT 1",
                       {dfn, duz});
    if (!holder) return QStringLiteral("0");
    QString name = Piece((*holder)[0]);
    // The bar separates the flag from the name, so one inside the name would be misread as a
    // separator.
    name.replace(QLatin1Char('|'), QLatin1Char(' '));
    return QStringLiteral("1|") + name;
}

// Answers six lines in a fixed order: instructions, risks, people, the main line, reminder,
// bridging. A patient without a record gets the same layout with blank fields, so the reader needs
// no special case.
QStringList RecordData(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 dfn = PatientNumber(store, env.Request.Literal(0));
    const auto r = store.QueryOne(
        "SELECT r.goal, r.indication, r.next_appointment, r.start_date, r.stop_date, r.duration, "
        "r.signed_agreement, r.orientation_date, r.complexity, r.message_permission, "
        "r.morning_meds, "
        "r.entry_status, r.fee_basis, r.fee_expiration, c.clinic_key, r.standing_order_expiration, "
        "m.due_date, r.next_day_callback, r.no_draw_days, r.bridging "
        "FROM ac_records r LEFT JOIN clinics c ON c.id = r.clinic_id "
        "LEFT JOIN reminders m ON m.patient_id = r.patient_id WHERE r.patient_id = ?",
        {dfn});
    // The patient number is piece 1, so column i of the query lands in piece i + 2: goal in piece
    // 2, the reminder's due date (column 16) in piece 18. The lock state takes piece 19, which
    // moves the last two fields to 20 and 21. WriteRecord reads the same numbering, so a column
    // added in the middle would shift both directions.
    QStringList main{QString::number(dfn)};
    QStringList reminder, bridging;
    QString bridgingFlag = QStringLiteral("0");
    if (r) {
        for (int i = 0; i < 17; ++i)
            main << Piece((*r)[size_t(i)]);
        main << LockState(store, dfn, env.Session.Duz) << Piece((*r)[17]) << Piece((*r)[18]);
        // Anything but a stored 1, null included, is sent as "0".
        bridgingFlag = (*r)[19].toLongLong() == 1 ? QStringLiteral("1") : QStringLiteral("0");
        for (const auto& l : store.Query(
                 "SELECT text FROM reminder_lines WHERE patient_id = ? ORDER BY seq", {dfn}))
            reminder << Piece(l[0]);
        bridging = MemoLines(store, dfn, "bridging");
    } else {
        // Seventeen blanks stand in for the missing columns and keep the lock state in piece 19.
        for (int i = 0; i < 17; ++i)
            main << QString();
        main << LockState(store, dfn, env.Session.Duz) << QString() << QString();
    }
    // The last line differs from the other memo lines: it opens with the bridging flag where they
    // have their count.
    return {CountedLine(MemoLines(store, dfn, "instructions")),
            CountedLine(MemoLines(store, dfn, "risks")),
            CountedLine(MemoLines(store, dfn, "people")),
            Line(main),
            CountedLine(reminder),
            Line(QStringList{bridgingFlag} + bridging)};
}

// Blank text counts as 0, while "3.5", letters or a number too large for 64 bits raise an error
// that names the field.
qint64 WholeNumber(const QString& text, const char* what) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        throw EServerError(QStringLiteral("%1 must be a whole number, not \"%2\".")
                               .arg(QLatin1String(what), t.left(20)));
    return v;
}

// Blank parts are dropped, but the kept lines are not trimmed: "a^^ b" gives "a" and " b". Text
// made only of separators gives an empty list.
QStringList SplitMemo(const QString& joined) {
    QStringList lines;
    for (const QString& l : joined.split(QLatin1Char('^')))
        if (!l.trimmed().isEmpty()) lines << l;
    return lines;
}

// The old lines are deleted first, so a shorter list leaves no tail of the former one behind.
// Numbering restarts at 1, and an empty list clears the memo.
void ReplaceMemo(TStore& store, qint64 dfn, const char* kind, const QStringList& lines) {
    const QString k = QString::fromLatin1(kind);
    store.Exec("DELETE FROM record_lines WHERE patient_id = ? AND kind = ?", {dfn, k});
    for (qsizetype i = 0; i < lines.size(); ++i)
        store.Exec("INSERT INTO record_lines (patient_id, kind, seq, text) VALUES (?, ?, ?, ?)",
                   {dfn, k, qint64(i + 1), lines[i]});
}

// The reminder's date, and its lines when there are any (none keep the stored ones).
void StoreReminder(TCallEnv& env, qint64 dfn, const QString& dateText, const QStringList& lines) {
    TStore& store = env.Store;
    // The date is checked before anything is written. It is then stored twice: as the text that
    // was sent, which RecordData returns, and as a day value derived from it.
    const QDate due = ServerDate::ParseDateText(dateText);
    if (!due.isValid())
        throw EServerError(QStringLiteral("Invalid reminder date \"%1\".").arg(dateText.left(20)));
    // A patient has one reminder: a second one overwrites the date, the author and the entry time
    // of the first.
    store.Exec(
        "INSERT INTO reminders (patient_id, due_date, due_day, entered_by, entered_dt) "
        "VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(patient_id) DO UPDATE SET due_date = excluded.due_date, due_day = "
        "excluded.due_day, entered_by = excluded.entered_by, entered_dt = excluded.entered_dt",
        {dfn, dateText, ServerDate::FromDate(due), env.Session.Duz,
         ServerDate::FromDateTime(ServerDate::Now())});
    if (lines.isEmpty()) return;
    store.Exec("DELETE FROM reminder_lines WHERE patient_id = ?", {dfn});
    for (qsizetype i = 0; i < lines.size(); ++i)
        store.Exec("INSERT INTO reminder_lines (patient_id, seq, text) VALUES (?, ?, ?)",
                   {dfn, qint64(i + 1), lines[i]});
}

// "KXPL2 REMIND": patient, date, the lines joined by "^"; a reminder needs its text.
QStringList WriteReminder(TCallEnv& env) {
    // The text is checked here because StoreReminder takes an empty list as "keep the stored
    // lines" and would accept a reminder without text.
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    RequireChartFree(env, dfn);
    const QStringList lines = SplitMemo(env.Request.Literal(2));
    if (lines.isEmpty()) throw EServerError(QStringLiteral("A reminder needs its text."));
    StoreReminder(env, dfn, env.Request.Literal(1).trimmed(), lines);
    return {QStringLiteral("1")};
}

// Takes a list of numbered elements: 0 is the patient, 1 the main line, 2 to 4 the instructions,
// risks and people, 5 the reminder lines, 6 and 7 the bridging flag and lines, 8 the clinic key.
// The chart must be free for this user before anything is stored.
QStringList WriteRecord(TCallEnv& env) {
    TStore& store = env.Store;
    // Subscripts are trimmed before use as keys; if one is sent twice, the later value wins.
    std::map<QString, QString> element;
    for (const auto& [subscript, value] : env.Request.List(0))
        element[subscript.trimmed()] = value;
    const auto has = [&](const char* s) { return element.count(QString::fromLatin1(s)) > 0; };
    // The test with has() matters: indexing a map inserts the missing key, and a later has() would
    // then report an element that was never sent.
    const auto at = [&](const char* s) {
        return has(s) ? element[QString::fromLatin1(s)] : QString();
    };

    const qint64 dfn = PatientNumber(store, at("0"));
    RequireChartFree(env, dfn);
    const QStringList p = at("1").split(QLatin1Char('^'));
    // Pieces count from 1, as in the main line RecordData builds. A line that ends early yields
    // empty pieces instead of reading past the list.
    const auto piece = [&](int n) { return n <= p.size() ? p[n - 1].trimmed() : QString(); };
    // An empty first piece is accepted; a filled one must match element 0, so one patient's fields
    // cannot land on another's record.
    if (!piece(1).isEmpty() && ParseRecordNumber(piece(1)) != dfn)
        throw EServerError(QStringLiteral("The record line is for another patient."));
    // Zero stands for "no clinic sent" and is bound as null below, where COALESCE keeps the stored
    // clinic. A key that was sent but is unknown stops the call.
    qint64 clinic = 0;
    if (!at("8").trimmed().isEmpty()) {
        clinic = ClinicByKey(store, at("8"));
        if (clinic == 0)
            throw EServerError(QStringLiteral("Unknown clinic \"%1\".").arg(at("8").left(40)));
    }
    // Lower case is accepted and stored as upper case; blank is allowed and means no answer.
    const QString signedAgreement = piece(8).toUpper();
    if (!signedAgreement.isEmpty() && signedAgreement != QLatin1String("Y") &&
        signedAgreement != QLatin1String("N"))
        throw EServerError(QStringLiteral("Signed agreement must be Y or N."));
    const QString now = ServerDate::FromDateTime(ServerDate::Now());

    // Makes sure a row exists, since the UPDATE would silently change nothing for a patient's
    // first record. An existing row is left as it is.
    store.Exec("INSERT INTO ac_records (patient_id) VALUES (?) ON CONFLICT(patient_id) DO NOTHING",
               {dfn});
    // Values bind by position, so the list must follow the placeholders exactly. Pieces 15 and 17
    // appear twice because each CASE uses its value once for the test and once for the assignment.
    // Apart from those two dates and the clinic, an empty piece overwrites what is stored, with
    // blank text or, for the whole-number fields, with 0.
    store.Exec(
        "UPDATE ac_records SET goal = ?, indication = ?, next_appointment = ?, "
        "next_appointment_day = ?, "
        "start_date = ?, stop_date = ?, duration = ?, signed_agreement = ?, orientation_date = ?, "
        "complexity = ?, "
        "message_permission = ?, morning_meds = ?, entry_status = ?, fee_basis = ?, "
        "fee_expiration = CASE WHEN ? = '' THEN fee_expiration ELSE ? END, "
        "standing_order_expiration = CASE WHEN ? = '' THEN standing_order_expiration ELSE ? END, "
        "next_day_callback = ?, clinic_id = COALESCE(?, clinic_id), updated_by = ?, updated_dt = ? "
        "WHERE patient_id = ?",
        {piece(2),
         piece(3),
         piece(4),
         ServerDate::FromDate(ServerDate::ParseDateText(piece(4))),
         piece(5),
         piece(6),
         piece(7),
         signedAgreement,
         piece(9),
         WholeNumber(piece(10), "Complexity"),
         WholeNumber(piece(11), "Message permission"),
         WholeNumber(piece(12), "Morning medication"),
         piece(13),
         WholeNumber(piece(14), "Fee basis"),
         piece(15),
         piece(15),
         piece(17),
         piece(17),
         WholeNumber(piece(20), "Next day callback"),
         clinic > 0 ? QVariant(clinic) : QVariant(),
         env.Session.Duz,
         now,
         dfn});

    // For these three lists an empty element keeps the stored lines. A lone "^" is not empty but
    // splits into no lines, so it clears the list.
    if (!at("2").isEmpty()) ReplaceMemo(store, dfn, "instructions", SplitMemo(at("2")));
    if (!at("3").isEmpty()) ReplaceMemo(store, dfn, "risks", SplitMemo(at("3")));
    if (!at("4").isEmpty()) ReplaceMemo(store, dfn, "people", SplitMemo(at("4")));
    // Bridging goes by presence, not content: an element 6 that was sent with anything but "1"
    // switches the flag off, and one that was not sent leaves it alone.
    if (has("6"))
        store.Exec("UPDATE ac_records SET bridging = ? WHERE patient_id = ?",
                   {at("6").trimmed() == QLatin1String("1") ? 1 : 0, dfn});
    // Here an element that was sent empty does clear the lines, unlike elements 2 to 4.
    if (has("7")) ReplaceMemo(store, dfn, "bridging", SplitMemo(at("7")));

    // The workstation sends the date of every reminder it keeps: none means it was cleared.
    if (piece(18).isEmpty())
        store.Exec("DELETE FROM reminders WHERE patient_id = ?", {dfn});
    else
        StoreReminder(env, dfn, piece(18), SplitMemo(at("5")));
    return {QStringLiteral("1")};
}

} // namespace

// ADDTOP and REMIND both store reminders through StoreReminder, so a change there affects both.
// REMIND insists on text, while ADDTOP may move the date alone and keep the lines.
void RegisterRecordProcedures() {
    AddProcedure("KXPL1 ACDATA", false, RecordData);
    AddProcedure("KXPL1 ADDTOP", true, WriteRecord);
    AddProcedure("KXPL2 REMIND", true, WriteReminder);
}

} // namespace Clinical
