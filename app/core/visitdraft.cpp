/*
 * Turns a visit draft into compact JSON and back, and works out which flowsheet entries were filed
 * after the draft's visit began. WriteVisitDraft groups the values into nested objects, and
 * ReadVisitDraft takes the same members out again through one TObjectReader per object. The
 * readers share one error text that keeps the first failure, so after the format check the reading
 * runs straight through on default values and is judged at the end. A member added on one side
 * must be added on the other, since missing and unknown members are both refused. FingerprintOf
 * notes where the flowsheet ends, and EntriesFiledSince compares entry numbers with that note.
 */
#include "visitdraft.h"

#include "flowsheet.h"
#include "kxfn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Compared before any other member, so foreign JSON is refused as "not a draft" and not for the
// first member it happens to lack. Changing it makes drafts already stored unreadable.
const QString FormatName = u"pellinor-visit-draft"_s;

// An unset date is stored as empty text, which TObjectReader::Date turns back into an invalid
// QDate; 5 March 2024 becomes "2024-03-05".
QString DateText(const QDate& d) {
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// The format must match the one in TObjectReader::Time. Midnight is a valid time stored as
// "00:00:00", so it stays distinct from an unset time, stored as empty text.
QString TimeText(const QTime& t) {
    return t.isValid() ? t.toString(u"HH:mm:ss"_s) : QString();
}

// Generic because it serves both the fixed array of day doses and the QStringList of letter
// instructions.
QJsonArray Strings(const auto& list) {
    QJsonArray a;
    for (const QString& s : list)
        a.append(s);
    return a;
}

// ReadVisitDraft compares with these same words, so a new kind needs a branch there too. Without a
// default label, a compiler can warn about an enumerator left out here.
QString NoteName(TDraftNote note) {
    switch (note) {
    case TDraftNote::Intake:
        return u"intake"_s;
    case TDraftNote::Interim:
        return u"interim"_s;
    case TDraftNote::None:
        break;
    }
    return u"none"_s;
}

// Reads one object's members, each exactly once and of its type; what is left over or wrong
// makes the whole reading fail with the first reason.
class TObjectReader {
public:
    // The object is copied, so a reader can be built from a temporary. `error` is held by
    // reference and must outlive the reader and its children.
    TObjectReader(const QJsonObject& object, QString path, QString& error)
        : FObject(object)
        , FPath(std::move(path))
        , FError(error) {}

    // Speaks for the whole reading, not for this object alone: a failure in another reader on the
    // same error text makes it false too.
    bool Ok() const { return FError.isEmpty(); }

    // The value is returned even after a failure. Qt's conversions then give an empty, zero or
    // false default, so the typed readers below need no early exit. A JSON null is present and so
    // fails as a wrong type, not as missing.
    QJsonValue Take(const QString& key, QJsonValue::Type type) {
        FSeen.insert(key);
        const QJsonValue v = FObject.value(key);
        if (v.isUndefined())
            Fail(u"missing "_s + key);
        else if (v.type() != type)
            Fail(u"wrong type of "_s + key);
        return v;
    }
    QString String(const QString& key) { return Take(key, QJsonValue::String).toString(); }
    bool Bool(const QString& key) { return Take(key, QJsonValue::Bool).toBool(); }
    int Int(const QString& key) {
        const double d = Take(key, QJsonValue::Double).toDouble();
        // JSON numbers arrive as doubles: 2.5 is cut to 2, compares unequal and is refused, while
        // 3.0 passes as 3.
        if (d != double(int(d))) Fail(u"not a whole number: "_s + key);
        return int(d);
    }
    QDate Date(const QString& key) {
        const QString s = String(key);
        // Empty text is how the writer stores an unset date, so it is no failure; the same holds
        // for Time.
        if (s.isEmpty()) return {};
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid()) Fail(u"bad date in "_s + key);
        return d;
    }
    QTime Time(const QString& key) {
        const QString s = String(key);
        if (s.isEmpty()) return {};
        const QTime t = QTime::fromString(s, u"HH:mm:ss"_s);
        if (!t.isValid()) Fail(u"bad time in "_s + key);
        return t;
    }
    QStringList StringList(const QString& key) {
        QStringList list;
        for (const QJsonValue& v : Take(key, QJsonValue::Array).toArray()) {
            // A wrong element still adds an empty string, so the list keeps its length and the
            // reason given is the type, not the length.
            if (!v.isString()) Fail(u"not a text in "_s + key);
            list << v.toString();
        }
        return list;
    }
    template <size_t N> std::array<QString, N> Strings(const QString& key) {
        const QStringList list = StringList(key);
        std::array<QString, N> a;
        if (Ok() && size_t(list.size()) != N) Fail(u"wrong length of "_s + key);
        // Bounded by both lengths because a failure does not stop the reading: five texts for N =
        // 7 record the reason, fill a[0] to a[4] and leave the last two empty.
        for (size_t i = 0; i < N && i < size_t(list.size()); ++i)
            a[i] = list[qsizetype(i)];
        return a;
    }
    template <size_t N> std::array<bool, N> Bools(const QString& key) {
        const QJsonArray list = Take(key, QJsonValue::Array).toArray();
        // The braces set each tick to false; without them a list shorter than N would leave the
        // remaining bools indeterminate.
        std::array<bool, N> a{};
        if (Ok() && size_t(list.size()) != N) Fail(u"wrong length of "_s + key);
        for (size_t i = 0; i < N && i < size_t(list.size()); ++i) {
            if (!list[qsizetype(i)].isBool()) Fail(u"not a tick in "_s + key);
            a[i] = list[qsizetype(i)].toBool();
        }
        return a;
    }
    TObjectReader Object(const QString& key) {
        // A missing section becomes an empty object. Its members then fail as well, but the
        // missing section remains the reported reason. The key serves as the child's path, giving
        // reasons such as "entry: missing comments".
        return TObjectReader(Take(key, QJsonValue::Object).toObject(), key, FError);
    }
    // Every member was read.
    void Finish() {
        // Must run after the last Take on this object, or a member still to be read would be
        // reported as unknown.
        for (auto it = FObject.begin(); it != FObject.end(); ++it)
            if (!FSeen.contains(it.key())) Fail(u"unknown member "_s + it.key());
    }
    void Fail(const QString& reason) {
        // Later failures often only follow from the first, so the first reason is kept.
        if (FError.isEmpty()) FError = FPath.isEmpty() ? reason : FPath + u": "_s + reason;
    }

private:
    QJsonObject FObject;
    QString FPath;
    QString& FError;
    QSet<QString> FSeen;
};

} // namespace

// Writes without checking. A draft with an empty owner part, or with an invalid start moment,
// which becomes empty text, is written here but refused by ReadVisitDraft.
QByteArray WriteVisitDraft(const TVisitDraft& d) {
    QJsonObject owner{
        {u"server"_s, d.Owner.Server}, {u"user"_s, d.Owner.User}, {u"patient"_s, d.Owner.Patient}};
    QJsonObject record{{u"lastEntry"_s, d.Record.LastEntryNumber},
                       {u"entryCount"_s, d.Record.EntryCount}};
    QJsonObject entry{{u"comments"_s, d.Comments},
                      {u"patientNotice"_s, d.PatientNotice},
                      {u"newInr"_s, d.NewInr},
                      {u"newHct"_s, d.NewHct},
                      {u"labLocation"_s, d.LabLocation},
                      {u"labPhone"_s, d.LabPhone},
                      {u"labFax"_s, d.LabFax},
                      {u"dateDrawn"_s, DateText(d.DateDrawn)},
                      {u"outsideLabAccepted"_s, d.OutsideLabAccepted}};
    // The seven day texts are written even when the schedule was not changed, because the reader
    // demands exactly seven.
    QJsonObject schedule{{u"changed"_s, d.ScheduleChanged},
                         {u"dayMg"_s, Strings(d.DayMg)},
                         {u"strength"_s, d.StrengthText},
                         {u"recordWeeklyDose"_s, d.RecordWeeklyDose}};
    QJsonObject exit{{u"nextDraw"_s, DateText(d.NextDraw)},
                     {u"appointmentTime"_s, TimeText(d.AppointmentTime)},
                     {u"nextDayCallback"_s, d.NextDayCallback},
                     {u"inrOrder"_s, d.InrOrder},
                     {u"cbcOrder"_s, d.CbcOrder},
                     {u"visitType"_s, d.VisitType},
                     {u"doNotFile"_s, d.DoNotFile},
                     {u"icd"_s, d.IcdField}};
    QJsonObject letters{{u"open"_s, d.LetterOpen},
                        {u"medicationChange"_s, d.MedicationChange},
                        {u"noMedicationChange"_s, d.NoMedicationChange},
                        {u"hold"_s, d.Hold},
                        {u"holdDays"_s, d.HoldDays},
                        {u"take"_s, d.Take},
                        {u"takeTablets"_s, d.TakeTablets},
                        {u"weeklySchedule"_s, d.WeeklySchedule},
                        {u"comment"_s, d.LetterComment},
                        {u"includeCompleted"_s, d.IncludeCompletedInstructions},
                        {u"missedText"_s, d.MissedLetterText},
                        {u"includeMissed"_s, d.IncludeMissedInstructions},
                        {u"instructions"_s, Strings(d.LetterInstructions)}};
    // The ticks are stored by position, without names. Reordering the boxes would shift the ticks
    // of stored drafts, and another ComplicationBoxCount makes the reader refuse them for their
    // length.
    QJsonArray ticked;
    for (bool t : d.ComplicationTicked)
        ticked.append(t);
    QJsonObject complication{{u"ticked"_s, ticked},
                             {u"date"_s, DateText(d.ComplicationDate)},
                             {u"commentTicked"_s, d.ComplicationCommentTicked},
                             {u"comment"_s, d.ComplicationComment},
                             {u"minor"_s, d.MinorComment}};
    QJsonObject note{{u"kind"_s, NoteName(d.Note)}, {u"text"_s, d.NoteText}};
    // The start is converted to UTC and written with its zone mark, so it reads back as the same
    // moment, to the millisecond, on a machine in another time zone.
    QJsonObject root{
        {u"format"_s, FormatName}, {u"version"_s, TVisitDraft::Version},
        {u"owner"_s, owner},       {u"started"_s, d.Started.toUTC().toString(Qt::ISODateWithMs)},
        {u"record"_s, record},     {u"entry"_s, entry},
        {u"schedule"_s, schedule}, {u"exit"_s, exit},
        {u"letters"_s, letters},   {u"complication"_s, complication},
        {u"note"_s, note}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

TDraftReading ReadVisitDraft(const QByteArray& text) {
    TDraftReading reading;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        reading.Error = u"not JSON: "_s + parse.errorString();
        return reading;
    }
    // Well-formed JSON may also be an array, such as "[]", which has no members to read.
    if (!doc.isObject()) {
        reading.Error = u"not a draft"_s;
        return reading;
    }
    QString error;
    TObjectReader root(doc.object(), {}, error);
    if (root.String(u"format"_s) != FormatName || !root.Ok()) {
        reading.Error = u"not a draft"_s;
        return reading;
    }
    // Tested before the sections are read, so a draft of another version is refused for its
    // version and not for a member that differs.
    if (const int version = root.Int(u"version"_s); root.Ok() && version != TVisitDraft::Version)
        root.Fail(u"unknown version "_s + QString::number(version));

    TVisitDraft d;
    TObjectReader owner = root.Object(u"owner"_s);
    d.Owner.Server = owner.String(u"server"_s);
    d.Owner.User = owner.String(u"user"_s);
    d.Owner.Patient = owner.String(u"patient"_s);
    owner.Finish();
    d.Started = QDateTime::fromString(root.String(u"started"_s), Qt::ISODateWithMs);
    // Unlike the other dates, the start may not be empty: empty text parses to an invalid moment
    // and is refused.
    if (root.Ok() && !d.Started.isValid()) root.Fail(u"bad start moment"_s);
    TObjectReader record = root.Object(u"record"_s);
    d.Record.LastEntryNumber = record.String(u"lastEntry"_s);
    d.Record.EntryCount = record.Int(u"entryCount"_s);
    record.Finish();

    TObjectReader entry = root.Object(u"entry"_s);
    d.Comments = entry.String(u"comments"_s);
    d.PatientNotice = entry.String(u"patientNotice"_s);
    d.NewInr = entry.String(u"newInr"_s);
    d.NewHct = entry.String(u"newHct"_s);
    d.LabLocation = entry.String(u"labLocation"_s);
    d.LabPhone = entry.String(u"labPhone"_s);
    d.LabFax = entry.String(u"labFax"_s);
    d.DateDrawn = entry.Date(u"dateDrawn"_s);
    d.OutsideLabAccepted = entry.Bool(u"outsideLabAccepted"_s);
    entry.Finish();

    TObjectReader schedule = root.Object(u"schedule"_s);
    d.ScheduleChanged = schedule.Bool(u"changed"_s);
    d.DayMg = schedule.Strings<7>(u"dayMg"_s);
    d.StrengthText = schedule.String(u"strength"_s);
    d.RecordWeeklyDose = schedule.Bool(u"recordWeeklyDose"_s);
    schedule.Finish();

    TObjectReader exit = root.Object(u"exit"_s);
    d.NextDraw = exit.Date(u"nextDraw"_s);
    d.AppointmentTime = exit.Time(u"appointmentTime"_s);
    d.NextDayCallback = exit.Bool(u"nextDayCallback"_s);
    d.InrOrder = exit.Bool(u"inrOrder"_s);
    d.CbcOrder = exit.Bool(u"cbcOrder"_s);
    d.VisitType = exit.Int(u"visitType"_s);
    d.DoNotFile = exit.Bool(u"doNotFile"_s);
    d.IcdField = exit.String(u"icd"_s);
    exit.Finish();

    TObjectReader letters = root.Object(u"letters"_s);
    d.LetterOpen = letters.Bool(u"open"_s);
    d.MedicationChange = letters.Bool(u"medicationChange"_s);
    d.NoMedicationChange = letters.Bool(u"noMedicationChange"_s);
    d.Hold = letters.Bool(u"hold"_s);
    d.HoldDays = letters.String(u"holdDays"_s);
    d.Take = letters.Bool(u"take"_s);
    d.TakeTablets = letters.String(u"takeTablets"_s);
    d.WeeklySchedule = letters.Bool(u"weeklySchedule"_s);
    d.LetterComment = letters.String(u"comment"_s);
    d.IncludeCompletedInstructions = letters.Bool(u"includeCompleted"_s);
    d.MissedLetterText = letters.String(u"missedText"_s);
    d.IncludeMissedInstructions = letters.Bool(u"includeMissed"_s);
    d.LetterInstructions = letters.StringList(u"instructions"_s);
    letters.Finish();

    TObjectReader complication = root.Object(u"complication"_s);
    d.ComplicationTicked = complication.Bools<ComplicationBoxCount>(u"ticked"_s);
    d.ComplicationDate = complication.Date(u"date"_s);
    d.ComplicationCommentTicked = complication.Bool(u"commentTicked"_s);
    d.ComplicationComment = complication.String(u"comment"_s);
    d.MinorComment = complication.String(u"minor"_s);
    complication.Finish();

    TObjectReader note = root.Object(u"note"_s);
    const QString kind = note.String(u"kind"_s);
    // "none" needs no assignment, since a new TVisitDraft already holds TDraftNote::None; only an
    // unknown word fails.
    if (kind == u"intake"_s)
        d.Note = TDraftNote::Intake;
    else if (kind == u"interim"_s)
        d.Note = TDraftNote::Interim;
    else if (kind != u"none"_s && note.Ok())
        note.Fail(u"unknown kind "_s + kind);
    d.NoteText = note.String(u"text"_s);
    note.Finish();
    root.Finish();

    // Wherever a member failed, `d` holds a default value, so it must not be handed out before
    // this test.
    if (!error.isEmpty()) {
        reading.Error = error;
        return reading;
    }
    // Empty texts pass the reader, being strings, so the owner's three parts are tested
    // separately.
    if (d.Owner.Server.isEmpty() || d.Owner.User.isEmpty() || d.Owner.Patient.isEmpty()) {
        reading.Error = u"owner incomplete"_s;
        return reading;
    }
    reading.Draft = std::move(d);
    return reading;
}

// EntriesFiledSince uses only the number; the count matters when two fingerprints are compared
// with ==.
TRecordFingerprint FingerprintOf(const TFlowsheet& flowsheet) {
    return {flowsheet.HighestEntryNumber(), flowsheet.EntryCount()};
}

// With `since` at "12" and entries 14, 11, 12 and 13 in the flowsheet, the result holds the lines
// of 13 and 14, in that order.
QStringList EntriesFiledSince(const TFlowsheet& flowsheet, const TRecordFingerprint& since) {
    bool known = false;
    // An empty number, from a record that had no entries, does not parse; `known` stays false and
    // every numbered entry counts as filed since.
    const qint64 last = since.LastEntryNumber.toLongLong(&known);
    QList<std::pair<qint64, QString>> filed;
    for (const QString& line : flowsheet.FlowsheetEntries()) {
        bool numbered = false;
        const qint64 number = PieceAt(line, u'^', 2).toLongLong(&numbered);
        if (!numbered || (known && number <= last)) continue;
        // QString::section counts from 0, so this is the text between the first and second bar:
        // "a|03/05/24|b" gives "03/05/24", and a piece without a bar gives an empty date.
        const QString date = PieceAt(line, u'^', 1).section(u'|', 1, 1);
        const QString inr = PieceAt(line, u'^', 3);
        filed.append({number, inr.isEmpty() ? date : date + u"  INR "_s + inr});
    }
    // Pairs sort by number first. Kept as integers, 9 comes before 10, which text order would
    // reverse.
    std::sort(filed.begin(), filed.end());
    QStringList lines;
    for (const auto& [number, text] : filed)
        lines << text;
    return lines;
}
