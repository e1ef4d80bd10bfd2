// Progress notes: "NTQ DELETE RECORD". Only an unsigned note may be deleted, and only by its
// author: a signed note is part of the legal record. The workstation reads a first piece "1" as
// a refusal with its reason in the second piece, so a deletion answers "0".

#include "clinicalrows.h"

namespace Clinical {

namespace {

QStringList DeleteNote(TCallEnv& env) {
    const QString text = env.Request.Literal(0).trimmed();
    const qint64 id = ParseRecordNumber(text);
    const auto note =
        id > 0 ? env.Store.QueryOne("SELECT author, status FROM notes WHERE id = ?", {id})
               : std::nullopt;
    const auto refused = [](const QString& reason) {
        return QStringList{QStringLiteral("1^") + reason};
    };
    if (!note) return refused(QStringLiteral("Note %1 does not exist.").arg(text.left(20)));
    if (Piece((*note)[1]) != QLatin1String("UNSIGNED"))
        return refused(QStringLiteral("A signed note cannot be deleted."));
    if ((*note)[0].toLongLong() != env.Session.Duz)
        return refused(QStringLiteral("Only the author may delete an unsigned note."));
    env.Store.Exec("UPDATE consults SET note_id = NULL WHERE note_id = ?", {id});
    env.Store.Exec("DELETE FROM notes WHERE id = ?", {id});
    return {QStringLiteral("0")};
}

} // namespace

void RegisterNoteProcedures() {
    AddProcedure("NTQ DELETE RECORD", true, DeleteNote);
}

} // namespace Clinical
