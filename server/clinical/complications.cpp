// A complication filed on its own, between visits: "KXPL3 COMPENT". It is recorded as filed in
// `complication_reports` and its items join the complication lines of the patient's latest
// completed flowsheet entry, after the ones it has, so the flowsheet shows it where the clinic
// looks; the text's closing "entered: date -initials" item says when and by whom. The request is
// checked whole before anything is written.

#include "clinicalrows.h"
#include "flowsheetrows.h"
#include "serverdate.h"

#include <QRegularExpression>

namespace Clinical {

namespace {

[[noreturn]] void Malformed(const QString& why) {
    throw EServerError(QStringLiteral("The complication is malformed: %1").arg(why));
}

// 100 for a thrombotic event, 10 for a minor bleed, one for each of the six major bleed boxes.
int ComplicationCode(const QString& text) {
    thread_local const QRegularExpression form(QStringLiteral("^[01]?[01]?[0-6]$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch() || t.toInt() <= 0)
        Malformed(QStringLiteral("code \"%1\" is not a complication code.").arg(t.left(40)));
    return t.toInt();
}

// The items between the "^"s, blank ones left out, each kept as sent. The wire bounds a
// parameter to 999 characters, so the items are few and short.
QStringList Items(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(QLatin1Char('^')))
        if (!item.trimmed().isEmpty()) items << item;
    if (items.isEmpty()) Malformed(QStringLiteral("its text is empty."));
    return items;
}

// PatientId; UserId; code; text; date of the complication.
QStringList FileComplication(TCallEnv& env) {
    TStore& store = env.Store;
    const TRequest& request = env.Request;
    const qint64 dfn = PatientNumber(store, request.Literal(0));
    RequireChartFree(env, dfn);
    // Filed in the signed-on user's name only.
    const QString user = request.Literal(1).trimmed();
    if (ParseRecordNumber(user) != env.Session.Duz)
        throw EServerError(
            QStringLiteral("User \"%1\" is not the signed-on user.").arg(user.left(40)));
    const int code = ComplicationCode(request.Literal(2));
    const QString text = request.Literal(3);
    const QStringList items = Items(text);
    const QDate date = ServerDate::ParseDateText(request.Literal(4).trimmed());
    if (!date.isValid())
        Malformed(QStringLiteral("date \"%1\" is not a date.").arg(request.Literal(4).left(40)));
    if (!store.QueryOne("SELECT 1 FROM ac_records WHERE patient_id = ?", {dfn}))
        throw EServerError(QStringLiteral("Patient %1 is not in the clinic's database.").arg(dfn));
    const auto entry = store.QueryOne(
        "SELECT id FROM flowsheet_entries WHERE patient_id = ? AND status = 'COMPLETE' AND "
        "deleted = 0 ORDER BY id DESC LIMIT 1",
        {dfn});
    if (!entry)
        throw EServerError(
            QStringLiteral("Patient %1 has no completed flowsheet entry for the complication.")
                .arg(dfn));
    const qint64 entryId = (*entry)[0].toLongLong();

    const QString dateText = ServerDate::DateText(date);
    store.Exec("INSERT INTO complication_reports (patient_id, entry_id, code, complication_date, "
               "complication_day, text, entered_by, entered_dt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {dfn, entryId, code, dateText, ServerDate::FromDate(date), text, env.Session.Duz,
                ServerDate::FromDateTime(ServerDate::Now())});
    const auto last = store.QueryOne(
        "SELECT COALESCE(MAX(seq), 0) FROM flowsheet_complications WHERE entry_id = ?", {entryId});
    const qint64 first = (*last)[0].toLongLong() + 1;
    for (qsizetype i = 0; i < items.size(); ++i)
        InsertComplication(store, entryId, first + i, QString::number(code), dateText, items[i]);
    return {QStringLiteral("1")};
}

} // namespace

void RegisterComplicationProcedures() {
    AddProcedure("KXPL3 COMPENT", true, FileComplication);
}

} // namespace Clinical
