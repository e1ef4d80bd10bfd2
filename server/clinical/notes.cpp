// Progress notes and the consults they resolve: "KXPL SIGCHECK", "NTQ CREATE RECORD",
// "NTQ REQUIRES COSIGNATURE", "NTQ UPDATE RECORD", "NTQ SIGN RECORD", "NTQ DELETE RECORD",
// "KXPLX CONSULT", "KXPL CONCOMP".
//
// A note is created unsigned by its author, may get an expected co-signer and its location, and
// is then signed with the author's electronic signature code. A signed note is part of the legal
// record: nothing changes or deletes it. Only the author works on an unsigned note.
//
// Answers the workstation reads as refusals ("0^reason", or "1^reason" for the deletion) are
// returned before anything is written; malformed requests are server errors. Signature codes are
// only compared with the stored hash, and the journal masks them (journal.cpp); a user's
// invalid codes are throttled like invalid access codes.

#include "clinicalrows.h"
#include "scrambler.h"
#include "server.h"
#include "serverdate.h"
#include "signonthrottle.h"
#include "users.h"

#include <QRegularExpression>
#include <map>

namespace Clinical {

namespace {

const QString ProviderKey = QStringLiteral("PROVIDER");
const QString Unsigned = QStringLiteral("UNSIGNED");
constexpr int MaxNoteLines = 5000;
constexpr int MaxLineLength = 1000;

QStringList Refused(const QString& why) {
    return {Line({QStringLiteral("0"), Piece(why)})};
}

// Checks the signed-on user's signature code. Codes are guessed no faster than access codes:
// each user's invalid ones count in the server's sign-on throttle under a key of the user's
// own (not the peer address, which a whole clinic may share). While the throttle says wait,
// or the user is locked out, the answer is `refusal` at once: a note's write transaction never
// waits out a delay.
enum class TSignature { Valid, Invalid, Refused };
TSignature CheckSignature(TCallEnv& env, const QString& code, QString* refusal) {
    using TThrottle = TSignOnThrottle;
    TThrottle& throttle = env.Server.SignOnThrottle();
    const QString key = QStringLiteral("signature code of %1").arg(env.Session.Duz);
    const TThrottle::TDecision d = throttle.TryBegin(key, key, TThrottle::Clock::now());
    if (d.Kind != TThrottle::TKind::Admitted) {
        const auto wait =
            std::chrono::ceil<std::chrono::seconds>(d.Until - TThrottle::Clock::now());
        *refusal = QStringLiteral("Too many invalid signature codes: try again in %1 seconds.")
                       .arg(std::max<qint64>(1, wait.count()));
        return TSignature::Refused;
    }
    bool valid = false;
    try {
        valid = CheckSignatureCode(env.Store, env.Session.Duz, code);
    } catch (...) {
        throttle.Abandon(key, key);
        throw;
    }
    if (throttle.Finish(key, key, !valid, TThrottle::Clock::now()).Account)
        std::fprintf(stderr,
                     "halden-server: user %lld's signature code is locked out for %d s after %d "
                     "invalid codes\n",
                     env.Session.Duz, env.Server.Options().SignOnLockoutSeconds,
                     env.Server.Options().SignOnLockoutFailures);
    return valid ? TSignature::Valid : TSignature::Invalid;
}

// The note a request names: digits, else a server error. Empty when there is no such note.
struct TNote {
    qint64 Id = 0;
    qint64 Patient = 0;
    QString Title;
    qint64 Author = 0;
    qint64 Cosigner = 0;
    QString Status;
};

qint64 NoteNumber(const QString& text) {
    const qint64 id = ParseRecordNumber(text);
    if (id <= 0)
        throw EServerError(QStringLiteral("Invalid note number \"%1\".").arg(text.left(20)));
    return id;
}

std::optional<TNote> FindNote(TStore& store, qint64 id) {
    const auto row = store.QueryOne(
        "SELECT patient_id, title, author, COALESCE(cosigner, 0), status FROM notes WHERE id = ?",
        {id});
    if (!row) return std::nullopt;
    return TNote{id,
                 (*row)[0].toLongLong(),
                 (*row)[1].toString(),
                 (*row)[2].toLongLong(),
                 (*row)[3].toLongLong(),
                 (*row)[4].toString()};
}

// Why the calling user may not change the note; empty when they may.
QString ChangeProblem(const std::optional<TNote>& note, qint64 id, qint64 user) {
    if (!note) return QStringLiteral("Note %1 does not exist.").arg(id);
    if (note->Status != Unsigned) return QStringLiteral("A signed note cannot be changed.");
    if (note->Author != user) return QStringLiteral("Only the author may change an unsigned note.");
    return {};
}

bool IsNoteTitle(TStore& store, const QString& title) {
    return store
        .QueryOne("SELECT 1 FROM clinics WHERE active = 1 AND ? <> '' AND ? IN "
                  "(intake_note_title, interim_note_title, discharge_note_title)",
                  {title, title})
        .has_value();
}

bool NeedsCosigner(TStore& store, const QString& title, qint64 duz) {
    return store
        .QueryOne("SELECT 1 FROM cosign_requirements WHERE title = ? AND duz = ?", {title, duz})
        .has_value();
}

// Parameter: the code as typed. "1" valid, "0" not.
QStringList SignatureCheck(TCallEnv& env) {
    QString refusal;
    const TSignature check = CheckSignature(env, env.Request.Literal(0), &refusal);
    if (check == TSignature::Refused) throw EServerError(refusal);
    return {check == TSignature::Valid ? QStringLiteral("1") : QStringLiteral("0")};
}

// The text list: subscripts "TEXT",i,0 for lines 1..n, each exactly once.
QStringList NoteLines(const std::vector<std::pair<QString, QString>>& list) {
    thread_local const QRegularExpression subscript(QStringLiteral("^\"TEXT\",(\\d{1,6}),0$"));
    std::map<int, QString> lines;
    for (const auto& [sub, value] : list) {
        const auto m = subscript.match(sub);
        if (!m.hasMatch())
            throw EServerError(
                QStringLiteral("\"%1\" is not a line of the note text.").arg(sub.left(40)));
        const int i = m.captured(1).toInt();
        if (value.size() > MaxLineLength)
            throw EServerError(QStringLiteral("Line %1 of the note is longer than %2 characters.")
                                   .arg(i)
                                   .arg(MaxLineLength));
        if (!lines.emplace(i, value).second)
            throw EServerError(QStringLiteral("Line %1 of the note is given twice.").arg(i));
    }
    if (lines.empty()) throw EServerError(QStringLiteral("The note has no text."));
    if (lines.size() > size_t(MaxNoteLines))
        throw EServerError(QStringLiteral("The note has more than %1 lines.").arg(MaxNoteLines));
    QStringList text;
    for (const auto& [i, value] : lines) {
        if (i != text.size() + 1)
            throw EServerError(
                QStringLiteral("Line %1 of the note is missing.").arg(text.size() + 1));
        text << value;
    }
    return text;
}

// Parameters: patient, title, three empty texts, the text list, "location;date/time;category".
// Answers the new note's number.
QStringList CreateNote(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 dfn = PatientNumber(store, env.Request.Literal(0));
    RequireChartFree(env, dfn);
    const QString title = env.Request.Literal(1).trimmed();
    if (!IsNoteTitle(store, title))
        throw EServerError(QStringLiteral("\"%1\" is not a note title.").arg(title.left(60)));
    const QStringList text = NoteLines(env.Request.List(5));
    const QString visit = env.Request.Literal(6);
    const QStringList parts = visit.split(QLatin1Char(';'));
    if (parts.size() != 3)
        throw EServerError(QStringLiteral("The visit \"%1\" is not location;date/time;category.")
                               .arg(visit.left(60)));
    const QString visitDt = parts[1].trimmed();
    if (!ServerDate::ToDateTime(visitDt).isValid())
        throw EServerError(
            QStringLiteral("The visit time \"%1\" is not a server date.").arg(visitDt.left(30)));

    store.Exec("INSERT INTO notes (patient_id, title, author, status, visit_dt, location, "
               "created_dt, service_category) VALUES (?, ?, ?, 'UNSIGNED', ?, ?, ?, ?)",
               {dfn, title, env.Session.Duz, visitDt, parts[0].trimmed(),
                ServerDate::FromDateTime(ServerDate::Now()), parts[2].trimmed()});
    const qint64 id = store.LastInsertId();
    for (qsizetype i = 0; i < text.size(); ++i)
        store.Exec("INSERT INTO note_lines (note_id, seq, text) VALUES (?, ?, ?)",
                   {id, qint64(i + 1), text[i]});
    return {QString::number(id)};
}

// Parameters: title, 0 (no note yet), user. "1" when that user's notes of the title need a
// co-signer.
QStringList RequiresCosignature(TCallEnv& env) {
    const QString title = env.Request.Literal(0).trimmed();
    if (!IsNoteTitle(env.Store, title))
        throw EServerError(QStringLiteral("\"%1\" is not a note title.").arg(title.left(60)));
    if (env.Request.Literal(1).trimmed() != u"0")
        throw EServerError(QStringLiteral("The second parameter must be 0."));
    const QString userText = env.Request.Literal(2).trimmed();
    const qint64 duz = ParseRecordNumber(userText);
    if (duz <= 0 || !FindUser(env.Store, duz))
        throw EServerError(QStringLiteral("Unknown user \"%1\".").arg(userText.left(20)));
    return {NeedsCosigner(env.Store, title, duz) ? QStringLiteral("1") : QStringLiteral("0")};
}

// Parameters: note, a list of fields: "(1202)" author, "(1208)" expected co-signer, "(1205)" and
// "(1211)" location. Answers the note number, or "0^reason".
QStringList UpdateNote(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 id = NoteNumber(env.Request.Literal(0));
    RequireNoteChartFree(env, id);
    std::map<QString, QString> fields;
    for (const auto& [sub, value] : env.Request.List(1)) {
        const QString key = sub.trimmed();
        if (key != u"(1202)" && key != u"(1208)" && key != u"(1205)" && key != u"(1211)")
            throw EServerError(
                QStringLiteral("\"%1\" is not a field a note update sets.").arg(key.left(20)));
        fields[key] = value.trimmed();
    }
    if (fields.empty()) throw EServerError(QStringLiteral("The update names no field."));

    const auto note = FindNote(store, id);
    if (const QString problem = ChangeProblem(note, id, env.Session.Duz); !problem.isEmpty())
        return Refused(problem);
    if (fields.contains(QStringLiteral("(1202)")) &&
        ParseRecordNumber(fields[QStringLiteral("(1202)")]) != note->Author)
        return Refused(QStringLiteral("The author of a note cannot be changed."));
    qint64 cosigner = note->Cosigner;
    if (fields.contains(QStringLiteral("(1208)"))) {
        const QString text = fields[QStringLiteral("(1208)")];
        cosigner = ParseRecordNumber(text);
        const auto user = cosigner > 0 ? FindUser(store, cosigner) : std::nullopt;
        if (!user) return Refused(QStringLiteral("Unknown co-signer \"%1\".").arg(text.left(20)));
        if (cosigner == note->Author)
            return Refused(QStringLiteral("The author cannot co-sign their own note."));
        if (!HasKey(store, cosigner, ProviderKey))
            return Refused(QStringLiteral("%1 is not a provider who may co-sign.").arg(user->Name));
    }
    const bool hasLocation =
        fields.contains(QStringLiteral("(1205)")) || fields.contains(QStringLiteral("(1211)"));
    const QString location = fields.contains(QStringLiteral("(1205)"))
                                 ? fields[QStringLiteral("(1205)")]
                                 : fields[QStringLiteral("(1211)")];
    if (hasLocation) {
        if (fields.contains(QStringLiteral("(1205)")) &&
            fields.contains(QStringLiteral("(1211)")) &&
            fields[QStringLiteral("(1205)")] != fields[QStringLiteral("(1211)")])
            throw EServerError(QStringLiteral("The note's two location fields differ."));
        if (location.isEmpty() || location.size() > 60)
            throw EServerError(
                QStringLiteral("The location \"%1\" is not a location.").arg(location.left(60)));
    }

    store.Exec("UPDATE notes SET cosigner = ? WHERE id = ?",
               {cosigner > 0 ? QVariant(cosigner) : QVariant(), id});
    if (hasLocation) store.Exec("UPDATE notes SET location = ? WHERE id = ?", {location, id});
    return {QString::number(id)};
}

// Parameters: note, the scrambled signature code. "1" when signed, else "0^reason". A note with
// an expected co-signer becomes UNCOSIGNED, waiting for that provider.
QStringList SignNote(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 id = NoteNumber(env.Request.Literal(0));
    RequireNoteChartFree(env, id);
    QString code;
    if (!TryUnscrambleText(env.Request.Literal(1), &code))
        throw EServerError(QStringLiteral("The signature code is not scrambled."));

    const auto note = FindNote(store, id);
    if (note && note->Status != Unsigned)
        return Refused(QStringLiteral("The note is already signed."));
    if (const QString problem = ChangeProblem(note, id, env.Session.Duz); !problem.isEmpty())
        return Refused(problem);
    if (code.isEmpty())
        return Refused(QStringLiteral("No signature code was given; the note stays unsigned."));
    QString refusal;
    switch (CheckSignature(env, code, &refusal)) {
    case TSignature::Valid:
        break;
    case TSignature::Invalid:
        return Refused(QStringLiteral("The signature code is not valid."));
    case TSignature::Refused:
        return Refused(refusal);
    }
    if (note->Cosigner == 0 && NeedsCosigner(store, note->Title, note->Author))
        return Refused(QStringLiteral("The note needs an expected co-signer before signing."));

    store.Exec("UPDATE notes SET status = ?, signed_dt = ?, signed_by = ? WHERE id = ?",
               {note->Cosigner > 0 ? QStringLiteral("UNCOSIGNED") : QStringLiteral("SIGNED"),
                ServerDate::FromDateTime(ServerDate::Now()), env.Session.Duz, id});
    return {QStringLiteral("1")};
}

// The workstation reads a first piece "1" as a refusal with its reason in the second piece, so a
// deletion answers "0". Consults the note resolved are pending again.
QStringList DeleteNote(TCallEnv& env) {
    const QString text = env.Request.Literal(0).trimmed();
    const qint64 id = ParseRecordNumber(text);
    RequireNoteChartFree(env, id);
    const auto note =
        id > 0 ? env.Store.QueryOne("SELECT author, status FROM notes WHERE id = ?", {id})
               : std::nullopt;
    const auto refused = [](const QString& reason) {
        return QStringList{QStringLiteral("1^") + reason};
    };
    if (!note) return refused(QStringLiteral("Note %1 does not exist.").arg(text.left(20)));
    if (Piece((*note)[1]) != Unsigned)
        return refused(QStringLiteral("A signed note cannot be deleted."));
    if ((*note)[0].toLongLong() != env.Session.Duz)
        return refused(QStringLiteral("Only the author may delete an unsigned note."));
    env.Store.Exec("UPDATE consults SET note_id = NULL, status = 'PENDING', completed_by = NULL, "
                   "completed_dt = '' WHERE note_id = ?",
                   {id});
    env.Store.Exec("DELETE FROM notes WHERE id = ?", {id});
    return {QStringLiteral("0")};
}

// Parameters: patient, consult service. Pending consults of that service, oldest first:
// requested date ^ consult number ^ service ^ text; the one line "0" when there is none.
QStringList PendingConsults(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    const QString service = env.Request.Literal(1).trimmed();
    if (service.isEmpty()) throw EServerError(QStringLiteral("No consult service was given."));
    const auto rows = env.Store.Query(
        "SELECT id, requested_dt, service, text FROM consults WHERE patient_id = ? AND "
        "status = 'PENDING' AND upper(service) = upper(?) ORDER BY requested_dt, id",
        {dfn, service});
    if (rows.empty()) return {QStringLiteral("0")};
    QStringList lines;
    for (const auto& r : rows) {
        const QDateTime requested = ServerDate::ToDateTime(r[1].toString());
        lines << Line({requested.isValid() ? ServerDate::DateText(requested.date()) : QString(),
                       Piece(r[0]), Piece(r[2]), Piece(r[3])});
    }
    return lines;
}

// Parameters: consult, note, user. "1" when the pending consult is now completed by the user's
// note of the same patient, else "0^reason".
QStringList CompleteConsult(TCallEnv& env) {
    TStore& store = env.Store;
    const QString consultText = env.Request.Literal(0).trimmed();
    const qint64 consultId = ParseRecordNumber(consultText);
    if (consultId <= 0)
        throw EServerError(
            QStringLiteral("Invalid consult number \"%1\".").arg(consultText.left(20)));
    const qint64 noteId = NoteNumber(env.Request.Literal(1));
    const QString userText = env.Request.Literal(2).trimmed();
    if (ParseRecordNumber(userText) != env.Session.Duz)
        return Refused(QStringLiteral("A consult is completed in the signed-on user's name only."));

    const auto consult =
        store.QueryOne("SELECT patient_id, status FROM consults WHERE id = ?", {consultId});
    if (!consult) return Refused(QStringLiteral("Consult %1 does not exist.").arg(consultId));
    RequireChartFree(env, (*consult)[0].toLongLong());
    if ((*consult)[1].toString() != u"PENDING")
        return Refused(QStringLiteral("Consult %1 is not pending.").arg(consultId));
    const auto note = FindNote(store, noteId);
    if (!note) return Refused(QStringLiteral("Note %1 does not exist.").arg(noteId));
    if (note->Patient != (*consult)[0].toLongLong())
        return Refused(QStringLiteral("The note is of another patient than the consult."));
    if (note->Author != env.Session.Duz)
        return Refused(QStringLiteral("Only the note's author may complete a consult with it."));

    store.Exec("UPDATE consults SET status = 'COMPLETE', note_id = ?, completed_by = ?, "
               "completed_dt = ? WHERE id = ?",
               {noteId, env.Session.Duz, ServerDate::FromDateTime(ServerDate::Now()), consultId});
    return {QStringLiteral("1")};
}

} // namespace

void RegisterNoteProcedures() {
    AddProcedure("KXPL SIGCHECK", false, SignatureCheck);
    AddProcedure("NTQ CREATE RECORD", true, CreateNote);
    AddProcedure("NTQ REQUIRES COSIGNATURE", false, RequiresCosignature);
    AddProcedure("NTQ UPDATE RECORD", true, UpdateNote);
    AddProcedure("NTQ SIGN RECORD", true, SignNote);
    AddProcedure("NTQ DELETE RECORD", true, DeleteNote);
    AddProcedure("KXPLX CONSULT", false, PendingConsults);
    AddProcedure("KXPL CONCOMP", true, CompleteConsult);
}

} // namespace Clinical
