// Corrections of filed flowsheet entries: "KXPL1 LOG" edits, deletes or removes the
// complications of one entry of one patient, and "KXPL1 VERSIONS" answers every version the
// entry has had.
//
// Nothing is ever overwritten without a copy: before a correction changes an entry, the entry as
// it stands (its values, comment and complication lines, who made it and when) is kept as its
// next earlier version. Deleting marks the entry deleted; the flowsheet leaves it out, its
// versions stay. The list is checked whole before anything is written.

#include "clinicalrows.h"
#include "serverdate.h"

#include <QRegularExpression>
#include <map>

namespace Clinical {

namespace {

// The list's fixed elements before the comment lines.
constexpr qint64 FixedElements = 8;
constexpr qint64 MaxCommentLines = 5000;
// Counted in QString's UTF-16 units, and applied to the notice as well as to each comment line.
constexpr qsizetype MaxLineLength = 1000;

// The marker that tells a deletion from an edit: ReadCorrection looks for it, case-sensitively, at
// the start of the last comment line.
const QString DeletedPrefix = QStringLiteral("Entry deleted by: ");

// Being noreturn, it lets the checks below go straight on to use the value they have just tested,
// and lets the lookup in ReadCorrection end without a return for a missing element.
[[noreturn]] void Malformed(const QString& why) {
    throw EServerError(QStringLiteral("The correction list is malformed: %1").arg(why));
}

// Zero and negative results of ParseRecordNumber are both refused, so a returned number is at
// least 1.
qint64 Number(const QString& text, const char* what) {
    const qint64 n = ParseRecordNumber(text);
    if (n <= 0)
        Malformed(
            QStringLiteral("%1 \"%2\" is not a number.").arg(QLatin1String(what), Clip(text)));
    return n;
}

// The values of an entry a correction can change, and its lines.
struct TEntryState {
    // InrDate is the date text as it was sent, InrDay the same day in the server's own form,
    // derived from it. The two must be set together.
    QString InrDate, InrDay, Inr, Notice, WeeklyDose;
    QStringList Comments;
    // Three parallel lists: index i in each belongs to the same complication. Code that fills one
    // must fill all three, since KeepVersion and VersionLines index them together by the size of
    // the texts.
    QStringList ComplicationCodes, ComplicationDates, ComplicationTexts;
    bool Deleted = false;
};

struct TCorrection {
    qint64 Patient = 0;
    qint64 Entry = 0;
    TEntryState To;
    bool RemoveComplications = false;
    bool Delete = false;
};

// Elements 0 to 7 are patient, entry, date, INR, notice, weekly dose, user and comment count; the
// comment lines start at element 8. Everything is checked here without a write, and the first
// fault throws, so LogCorrection gets either a complete correction or none.
TCorrection ReadCorrection(TCallEnv& env) {
    TStore& store = env.Store;
    auto elements = NumberedElements(env.Request.List(0), QStringLiteral("correction list"));
    // Returns a reference into the elements, which stays valid because they are not changed while
    // this method runs.
    const auto at = [&](qint64 i) -> const QString& {
        const auto it = elements.find(i);
        if (it == elements.end()) Malformed(QStringLiteral("element %1 is missing.").arg(i));
        return it->second;
    };
    TCorrection c;
    c.Patient = PatientNumber(store, at(0));
    c.Entry = Number(at(1), "The entry number");
    TEntryState& to = c.To;
    to.InrDate = at(2).trimmed();
    const QDate day = ServerDate::ParseDateText(to.InrDate);
    if (!day.isValid())
        Malformed(QStringLiteral("date \"%1\" is not a date.").arg(Clip(to.InrDate)));
    to.InrDay = ServerDate::FromDate(day);
    to.Inr = at(3).trimmed();
    if (!IsInr(to.Inr)) Malformed(QStringLiteral("INR \"%1\" is not a value.").arg(Clip(to.Inr)));
    to.Notice = at(4).trimmed();
    if (to.Notice.size() > MaxLineLength) Malformed(QStringLiteral("the notice is too long."));
    to.WeeklyDose = at(5).trimmed();
    // Three forms are accepted: empty, the placeholder "---" and a decimal number.
    if (!to.WeeklyDose.isEmpty() && to.WeeklyDose != QLatin1String("---") &&
        !IsDecimal(to.WeeklyDose))
        Malformed(QStringLiteral("weekly dose \"%1\" is not a dose.").arg(Clip(to.WeeklyDose)));
    // The correction is the signed-on user's, whatever a workstation claims.
    if (ParseRecordNumber(at(6)) != env.Session.Duz)
        Malformed(QStringLiteral("user \"%1\" is not the signed-on user.").arg(Clip(at(6))));
    bool ok = false;
    const qint64 n = at(7).trimmed().toLongLong(&ok);
    // The upper limit is tested before the count is used in the sum and the loop below.
    if (!ok || n < 0 || n > MaxCommentLines)
        Malformed(QStringLiteral("comment count \"%1\" is not a count.").arg(Clip(at(7))));
    // Together with the lookups by index this leaves neither gaps nor extra elements: with a count
    // of 3 there must be exactly 11, numbered 0 to 10.
    if (qint64(elements.size()) != FixedElements + n)
        Malformed(QStringLiteral("it has %1 elements, the count gives %2.")
                      .arg(elements.size())
                      .arg(FixedElements + n));
    for (qint64 i = 0; i < n; ++i) {
        const QString& line = at(FixedElements + i);
        if (line.size() > MaxLineLength)
            Malformed(QStringLiteral("comment line %1 is too long.").arg(i + 1));
        // Comment lines are kept untrimmed, unlike the values above. They are the entry's complete
        // new comment, not an addition to the old one.
        to.Comments << line;
    }
    const QString remove = env.Request.Literal(1).trimmed();
    if (!remove.isEmpty() && remove != QLatin1String("0"))
        Malformed(QStringLiteral("the second parameter \"%1\" is neither \"0\" nor empty.")
                      .arg(Clip(remove)));
    // "0" asks for the complications to be removed; an empty parameter keeps them.
    c.RemoveComplications = remove == QLatin1String("0");
    // A deletion ends with its signed line and empties the values; an edit always ends with its
    // own signed line or the disposition after it.
    c.Delete = !to.Comments.isEmpty() && to.Comments.last().startsWith(DeletedPrefix);
    // An edit whose last line happens to start with the deletion prefix is taken for a deletion
    // too, so it is refused here as long as it carries any value.
    if (c.Delete && !(to.Inr.isEmpty() && to.Notice.isEmpty() && to.WeeklyDose.isEmpty()))
        Malformed(QStringLiteral("a deletion files an empty INR, notice and weekly dose."));
    return c;
}

// The entry as its tables hold it now. MadeBy, MadeDt, Change and ChangedFields describe the step
// that produced this state, not a correction still to come, and they move with it into the version
// that KeepVersion writes.
struct TLiveEntry {
    TEntryState State;
    qint64 MadeBy = 0;
    QString MadeDt, Change, ChangedFields;
    QString Status;
};

// The patient's entry; another patient's entry or an unknown one is the same error, so that a
// request learns nothing about entries it may not see.
TLiveEntry LiveEntry(TStore& store, qint64 patient, qint64 entry) {
    // The maker is the last corrector, or whoever entered the entry if it was never corrected. An
    // entry filed by 101 and later edited by 103 gives 103 with the time of that edit, while an
    // empty correction selects the time of entry.
    const auto r = store.QueryOne("SELECT inr_date, inr_day, inr, notice, weekly_dose, deleted, "
                                  "COALESCE(changed_by, entered_by, 0), "
                                  "CASE WHEN correction = '' THEN entered_dt ELSE changed_dt END, "
                                  "correction, changed_fields, "
                                  "status "
                                  "FROM flowsheet_entries WHERE id = ? AND patient_id = ?",
                                  {entry, patient});
    if (!r)
        throw EServerError(
            QStringLiteral("Patient %1 has no flowsheet entry %2.").arg(patient).arg(entry));
    TLiveEntry e;
    TEntryState& s = e.State;
    s.InrDate = (*r)[0].toString();
    s.InrDay = (*r)[1].toString();
    s.Inr = (*r)[2].toString();
    s.Notice = (*r)[3].toString();
    s.WeeklyDose = (*r)[4].toString();
    s.Deleted = (*r)[5].toLongLong() != 0;
    e.MadeBy = (*r)[6].toLongLong();
    e.MadeDt = (*r)[7].toString();
    e.Change = (*r)[8].toString();
    e.ChangedFields = (*r)[9].toString();
    e.Status = (*r)[10].toString();
    for (const auto& line : store.Query(
             "SELECT text FROM flowsheet_comments WHERE entry_id = ? ORDER BY seq", {entry}))
        s.Comments << line[0].toString();
    for (const auto& line : store.Query("SELECT code, complication_date, text FROM "
                                        "flowsheet_complications WHERE entry_id = ? ORDER BY seq",
                                        {entry})) {
        s.ComplicationCodes << line[0].toString();
        s.ComplicationDates << line[1].toString();
        s.ComplicationTexts << line[2].toString();
    }
    return e;
}

// What a correction changed, in the order the grid shows the values.
QString ChangedFields(const TEntryState& from, const TEntryState& to) {
    // INR 2.1 changed to 2.4 with a new comment line gives "INR,COMMENTS". The date is compared as
    // text, so the same day written in another form counts as a change. A deletion is not named
    // here; the correction column tells it.
    QStringList changed;
    if (from.InrDate != to.InrDate) changed << QStringLiteral("DATE");
    if (from.Inr != to.Inr) changed << QStringLiteral("INR");
    if (from.Notice != to.Notice) changed << QStringLiteral("NOTICE");
    if (from.WeeklyDose != to.WeeklyDose) changed << QStringLiteral("TWD");
    if (from.Comments != to.Comments) changed << QStringLiteral("COMMENTS");
    // Comparing the texts is enough, because LogCorrection either copies all three complication
    // lists from the live entry or leaves all three empty.
    if (from.ComplicationTexts != to.ComplicationTexts) changed << QStringLiteral("COMPLICATIONS");
    return changed.join(QLatin1Char(','));
}

// The entry as it stands becomes its next earlier version.
void KeepVersion(TStore& store, qint64 entry, const TLiveEntry& live) {
    // Versions are numbered from 1 by counting the rows already kept, so the numbering holds only
    // as long as no version row is ever deleted. The first correction stores the entry as it was
    // filed, as version 1.
    const auto count =
        store.QueryOne("SELECT COUNT(*) FROM flowsheet_entry_versions WHERE entry_id = ?", {entry});
    const qint64 version = (count ? (*count)[0].toLongLong() : 0) + 1;
    const TEntryState& s = live.State;
    store.Exec(
        "INSERT INTO flowsheet_entry_versions (entry_id, version, inr_date, inr_day, inr, notice, "
        "weekly_dose, deleted, made_by, made_dt, correction, changed_fields) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {entry, version, s.InrDate, s.InrDay, s.Inr, s.Notice, s.WeeklyDose, s.Deleted ? 1 : 0,
         live.MadeBy > 0 ? QVariant(live.MadeBy) : QVariant(), live.MadeDt, live.Change,
         live.ChangedFields});
    // Must be read before the inserts below, which would replace the last inserted id with their
    // own.
    const qint64 id = store.LastInsertId();
    for (qsizetype i = 0; i < s.Comments.size(); ++i)
        store.Exec(
            "INSERT INTO flowsheet_version_comments (version_id, seq, text) VALUES (?, ?, ?)",
            {id, qint64(i + 1), s.Comments[i]});
    for (qsizetype i = 0; i < s.ComplicationTexts.size(); ++i)
        store.Exec("INSERT INTO flowsheet_version_complications (version_id, seq, code, "
                   "complication_date, text) VALUES (?, ?, ?, ?, ?)",
                   {id, qint64(i + 1), s.ComplicationCodes[i], s.ComplicationDates[i],
                    s.ComplicationTexts[i]});
}

// The order matters: the list is checked, then the chart, then the entry's owner and state, and
// only then is anything written. The live entry has to be loaded before the update, because both
// the kept version and the list of changed fields are made from its old values.
QStringList LogCorrection(TCallEnv& env) {
    TStore& store = env.Store;
    const TCorrection c = ReadCorrection(env);
    RequireChartFree(env, c.Patient);
    const TLiveEntry live = LiveEntry(store, c.Patient, c.Entry);
    // A deletion is final for this procedure: a deleted entry can be neither edited nor deleted
    // again.
    if (live.State.Deleted)
        throw EServerError(QStringLiteral("Flowsheet entry %1 was deleted.").arg(c.Entry));
    if (live.Status != QLatin1String("COMPLETE"))
        throw EServerError(
            QStringLiteral("Flowsheet entry %1 is in progress; complete the visit first.")
                .arg(c.Entry));

    TEntryState to = c.To;
    // Carrying the old complications over keeps them out of the changed fields; their rows are not
    // touched. This holds for a deletion too: unless the second parameter is "0", the deleted
    // entry keeps its complication rows.
    if (!c.RemoveComplications) {
        to.ComplicationCodes = live.State.ComplicationCodes;
        to.ComplicationDates = live.State.ComplicationDates;
        to.ComplicationTexts = live.State.ComplicationTexts;
    }
    to.Deleted = c.Delete;
    KeepVersion(store, c.Entry, live);

    // The id alone is enough in the WHERE clause because LiveEntry has already matched the entry
    // to the patient. The entered_by and entered_dt columns are left alone, so the original filing
    // stays on record beside the latest change.
    store.Exec("UPDATE flowsheet_entries SET inr_date = ?, inr_day = ?, inr = ?, notice = ?, "
               "weekly_dose = ?, deleted = ?, changed_by = ?, changed_dt = ?, correction = ?, "
               "changed_fields = ? WHERE id = ?",
               {to.InrDate, to.InrDay, to.Inr, to.Notice, to.WeeklyDose, c.Delete ? 1 : 0,
                env.Session.Duz, ServerDate::FromDateTime(ServerDate::Now()),
                c.Delete ? QStringLiteral("DELETED") : QStringLiteral("EDITED"),
                ChangedFields(live.State, to), c.Entry});
    // The comment is replaced as a whole and numbered again from 1; the old lines are already in
    // the version tables by now.
    store.Exec("DELETE FROM flowsheet_comments WHERE entry_id = ?", {c.Entry});
    for (qsizetype i = 0; i < to.Comments.size(); ++i)
        store.Exec("INSERT INTO flowsheet_comments (entry_id, seq, text) VALUES (?, ?, ?)",
                   {c.Entry, qint64(i + 1), to.Comments[i]});
    if (c.RemoveComplications)
        store.Exec("DELETE FROM flowsheet_complications WHERE entry_id = ?", {c.Entry});
    return {QStringLiteral("1")};
}

// One version: its line, then its comment and complication lines as the flowsheet shows them.
QStringList VersionLines(TStore& store, qint64 version, const TEntryState& s, qint64 madeBy,
                         const QString& madeDt, const QString& change,
                         const QString& changedFields) {
    QStringList complications;
    // A complication with a date reads "date - text"; one without a date is its text alone.
    for (qsizetype i = 0; i < s.ComplicationTexts.size(); ++i)
        complications << (s.ComplicationDates[i].isEmpty()
                              ? Piece(s.ComplicationTexts[i])
                              : Piece(s.ComplicationDates[i]) + QStringLiteral(" - ") +
                                    Piece(s.ComplicationTexts[i]));
    QStringList comments;
    for (const QString& line : s.Comments)
        comments << Piece(line);
    // The first field starts with the two line counts, so a reader can split what follows: "2,1|"
    // and the date announce two comment lines and then one complication line. An empty change
    // means that this version is the entry as first filed, shown as "FILED".
    QStringList lines{
        Line({QStringLiteral("%1,%2|%3")
                  .arg(comments.size())
                  .arg(complications.size())
                  .arg(Piece(s.InrDate)),
              QString::number(version), Piece(s.Inr), Piece(s.Notice), Piece(s.WeeklyDose),
              Piece(madeDt), UserName(store, madeBy),
              change.isEmpty() ? QStringLiteral("FILED") : Piece(change), Piece(changedFields)})};
    return lines << comments << complications;
}

// Answers the oldest version first and the current state last. Unlike LogCorrection it refuses
// neither deleted entries nor those in progress, so the history of a deleted entry can still be
// read.
QStringList Versions(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 patient = PatientNumber(store, env.Request.Literal(0));
    const qint64 entry = ParseRecordNumber(env.Request.Literal(1));
    if (entry <= 0)
        throw EServerError(
            QStringLiteral("Invalid entry number \"%1\".").arg(Clip(env.Request.Literal(1))));
    // Loaded first because it also checks that the entry belongs to the patient; the version
    // tables are queried by entry number alone.
    const TLiveEntry live = LiveEntry(store, patient, entry);
    QStringList lines;
    const auto versions =
        store.Query("SELECT id, version, inr_date, inr_day, inr, notice, weekly_dose, deleted, "
                    "COALESCE(made_by, 0), made_dt, correction, changed_fields "
                    "FROM flowsheet_entry_versions WHERE entry_id = ? ORDER BY version",
                    {entry});
    for (const auto& v : versions) {
        const qint64 id = v[0].toLongLong();
        TEntryState s;
        s.InrDate = v[2].toString();
        s.InrDay = v[3].toString();
        s.Inr = v[4].toString();
        s.Notice = v[5].toString();
        s.WeeklyDose = v[6].toString();
        s.Deleted = v[7].toLongLong() != 0;
        for (const auto& c : store.Query(
                 "SELECT text FROM flowsheet_version_comments WHERE version_id = ? ORDER BY seq",
                 {id}))
            s.Comments << c[0].toString();
        for (const auto& c :
             store.Query("SELECT code, complication_date, text FROM "
                         "flowsheet_version_complications WHERE version_id = ? ORDER BY seq",
                         {id})) {
            s.ComplicationCodes << c[0].toString();
            s.ComplicationDates << c[1].toString();
            s.ComplicationTexts << c[2].toString();
        }
        lines << VersionLines(store, v[1].toLongLong(), s, v[8].toLongLong(), v[9].toString(),
                              v[10].toString(), v[11].toString());
    }
    // The live entry has no version row yet, so it gets the next number, the one KeepVersion would
    // give it at the next correction. After one edit, version 1 is the filed entry from the
    // version table and version 2 the edited one from here; an entry never corrected answers
    // version 1 alone.
    lines << VersionLines(store, qint64(versions.size()) + 1, live.State, live.MadeBy, live.MadeDt,
                          live.Change, live.ChangedFields);
    return lines;
}

} // namespace

// The flag is true for the procedure that files and false for the one that only reads.
void RegisterEntryLogProcedures() {
    AddProcedure("KXPL1 LOG", true, LogCorrection);
    AddProcedure("KXPL1 VERSIONS", false, Versions);
}

} // namespace Clinical
