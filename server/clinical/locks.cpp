// Chart locks: "KXPL1 LOCK", "KXPL1 UNLOCK", and their enforcement for every procedure that
// writes to a chart. A lock belongs to the session that took it, so it ends with that session
// however the session ends; the server start clears them all, since no session survives a
// restart.

#include "clinicalrows.h"
#include "server.h"
#include "serverdate.h"

namespace Clinical {

namespace {

// "PatientId^UserId". The holder is the signed-on user of the session, whatever the second piece
// says: a workstation cannot lock a chart in someone else's name. The same user may hold a chart
// from several sessions; another user's lock is never taken over ("0^" + holder's name).
QStringList Lock(TCallEnv& env) {
    const qint64 dfn =
        PatientNumber(env.Store, env.Request.Literal(0).section(QLatin1Char('^'), 0, 0));
    const auto other =
        env.Store.QueryOne("SELECT COALESCE(u.name, 'USER ' || l.duz) FROM chart_locks l LEFT JOIN "
                           "users u ON u.duz = l.duz "
                           "WHERE l.patient_id = ? AND l.duz <> ? ORDER BY l.locked_dt LIMIT 1",
                           {dfn, env.Session.Duz});
    if (other) return {Line({QStringLiteral("0"), Piece((*other)[0])})};
    env.Store.Exec(
        "INSERT INTO chart_locks (patient_id, session_id, duz, locked_dt) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(patient_id, session_id) DO UPDATE SET duz = excluded.duz, locked_dt = "
        "excluded.locked_dt",
        {dfn, qint64(env.Session.SessionId), env.Session.Duz,
         ServerDate::FromDateTime(ServerDate::Now())});
    return {QStringLiteral("1")};
}

// Releases the chart whoever holds it: this is also the utility that frees a stale lock. Freeing
// another user's lock is journaled with who freed whose.
QStringList Unlock(TCallEnv& env) {
    const qint64 dfn =
        PatientNumber(env.Store, env.Request.Literal(0).section(QLatin1Char('^'), 0, 0));
    QStringList freed;
    for (const TRow& r : env.Store.Query(
             "SELECT l.duz, COALESCE(u.name, 'USER ' || l.duz), l.session_id FROM chart_locks l "
             "LEFT JOIN users u ON u.duz = l.duz WHERE l.patient_id = ? AND l.duz <> ? "
             "ORDER BY l.locked_dt",
             {dfn, env.Session.Duz}))
        freed << QStringLiteral("%1 (%2, session %3)").arg(Piece(r[1]), Piece(r[0]), Piece(r[2]));
    env.Store.Exec("DELETE FROM chart_locks WHERE patient_id = ?", {dfn});
    if (!freed.isEmpty())
        env.Session.JournalNote = QStringLiteral("%1 (%2) freed the lock of %3 on patient %4")
                                      .arg(env.Session.UserName)
                                      .arg(env.Session.Duz)
                                      .arg(freed.join(QStringLiteral(", ")))
                                      .arg(dfn);
    return {QStringLiteral("1")};
}

} // namespace

void RequireChartFree(TCallEnv& env, qint64 dfn) {
    // A session that holds the chart itself may write, whoever else holds it too (the same user
    // may hold a chart from several workstations).
    const auto rows = env.Store.Query(
        "SELECT l.session_id, COALESCE(u.name, 'USER ' || l.duz) FROM chart_locks l LEFT JOIN "
        "users u ON u.duz = l.duz WHERE l.patient_id = ? ORDER BY l.locked_dt",
        {dfn});
    QString holder;
    for (const TRow& r : rows) {
        const int session = int(r[0].toLongLong());
        if (session == env.Session.SessionId) return;
        // A row of a session that has ended (its end hook could not run) locks nothing.
        if (holder.isEmpty() && env.Server.IsSessionActive(session)) holder = Piece(r[1]);
    }
    if (!holder.isEmpty())
        throw EServerError(QStringLiteral("The chart of patient %1 is locked by %2 at another "
                                          "workstation; nothing was written.")
                               .arg(dfn)
                               .arg(holder));
}

void RequireNoteChartFree(TCallEnv& env, qint64 noteId) {
    if (const auto row = env.Store.QueryOne("SELECT patient_id FROM notes WHERE id = ?", {noteId}))
        RequireChartFree(env, (*row)[0].toLongLong());
}

void RegisterLockProcedures() {
    AddProcedure("KXPL1 LOCK", true, Lock);
    AddProcedure("KXPL1 UNLOCK", true, Unlock);
    RegisterSessionEndHook([](TStore& store, const TSessionState& session) {
        store.Write([&] {
            store.Exec("DELETE FROM chart_locks WHERE session_id = ?", {qint64(session.SessionId)});
        });
    });
    RegisterStartupHook(
        [](TStore& store) { store.Write([&] { store.Exec("DELETE FROM chart_locks"); }); });
}

} // namespace Clinical
