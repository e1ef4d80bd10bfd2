// The encounter package: "KXWEVX SCDIS", "KXWEVX SCSEL", "KXPLX EVXSET".
//
// The visit-related questions are asked per patient and encounter location: a question is asked
// when `visit_questions` holds a row for it that allows it. The encounter date is not used to
// decide. Filing keeps the encounter text exactly as sent next to what is read out of it (the
// providers, the visit type, the indication, one answer row per question, the diagnoses), so a
// filed encounter is never reduced to what this server understands of it.

#include "clinicalrows.h"
#include "serverdate.h"

#include <QHash>

namespace Clinical {

namespace {

// The questions in the order of every reply and of the answer text's keys.
const char* const kQuestions[] = {"SC", "AO", "IR", "EC", "MST", "HNC", "CV", "SHAD"};

const char* const kNoServiceConnection = "No service connection or rated disabilities on file.";

QStringList ServiceConnection(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    QStringList lines;
    for (const auto& r : env.Store.Query(
             "SELECT text FROM service_connection_lines WHERE patient_id = ? ORDER BY seq", {dfn}))
        lines << Piece(r[0]);
    if (lines.isEmpty()) lines << QString::fromLatin1(kNoServiceConnection);
    return lines;
}

// One line of eight "allow^default" fields in question order; a question without a row is
// "0^0".
QStringList QuestionConditions(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    const QString location = env.Request.Literal(2).trimmed();
    QHash<QString, QString> asked;
    for (const auto& r : env.Store.Query("SELECT question, allow, dflt FROM visit_questions "
                                         "WHERE patient_id = ? AND location = ?",
                                         {dfn, location}))
        asked.insert(r[0].toString(), QStringLiteral("%1^%2")
                                          .arg(int(r[1].toLongLong() == 1))
                                          .arg(int(r[2].toLongLong() == 1)));
    QStringList fields;
    for (const char* question : kQuestions)
        fields << asked.value(QString::fromLatin1(question), QStringLiteral("0^0"));
    return {fields.join(QLatin1Char(';'))};
}

// The answer of `key` in "^SC~1^AO~^…": -1 when it is missing or not 0 or 1.
int AnswerIn(const QString& answers, const QString& key) {
    for (const QString& segment : answers.split(QLatin1Char('^'), Qt::SkipEmptyParts)) {
        if (segment.section(QLatin1Char('~'), 0, 0) != key) continue;
        const QString value = segment.section(QLatin1Char('~'), 1);
        return value == u"0" ? 0 : value == u"1" ? 1 : -1;
    }
    return -1;
}

// Parameters: patient, "providers|extra|visit type|indication code|answers", location,
// date/time, service category, indication text, "primary code^text", "secondary code^text".
QStringList FileEncounter(TCallEnv& env) {
    TStore& store = env.Store;
    const TRequest& request = env.Request;
    const qint64 dfn = PatientNumber(store, request.Literal(0));
    RequireChartFree(env, dfn);
    const QString text = request.Literal(1);
    const QString indicationCode = text.section(QLatin1Char('|'), 3, 3).trimmed();
    const QString answers = text.section(QLatin1Char('|'), 4);
    const QString primary = request.Literal(6);
    const QString secondary = request.Literal(7);
    store.Exec("INSERT INTO encounters (patient_id, providers, extra, visit_type, location, "
               "visit_dt, service_category, filed_by, filed_dt, encounter_text, indication_code, "
               "indication_text, primary_diagnosis, secondary_diagnosis) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {dfn, text.section(QLatin1Char('|'), 0, 0), text.section(QLatin1Char('|'), 1, 1),
                text.section(QLatin1Char('|'), 2, 2), request.Literal(2), request.Literal(3),
                request.Literal(4), env.Session.Duz, ServerDate::FromDateTime(ServerDate::Now()),
                text, indicationCode, request.Literal(5), primary, secondary});
    const qint64 id = store.LastInsertId();
    for (const char* question : kQuestions) {
        const QString key = QString::fromLatin1(question);
        store.Exec(
            "INSERT INTO encounter_answers (encounter_id, question, answer) VALUES (?, ?, ?)",
            {id, key, AnswerIn(answers, key)});
    }
    // The visit's indication, then the clinic's automatic diagnoses, the primary one marked.
    const struct {
        QString Code, Text;
        bool Primary;
    } diagnoses[] = {
        {indicationCode, request.Literal(5), false},
        {primary.section(QLatin1Char('^'), 0, 0).trimmed(), primary.section(QLatin1Char('^'), 1),
         true},
        {secondary.section(QLatin1Char('^'), 0, 0).trimmed(),
         secondary.section(QLatin1Char('^'), 1), false},
    };
    int seq = 0;
    for (const auto& d : diagnoses) {
        if (d.Code.isEmpty()) continue;
        store.Exec("INSERT INTO encounter_diagnoses (encounter_id, seq, code, text, is_primary) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {id, ++seq, d.Code, d.Text, int(d.Primary)});
    }
    return {QStringLiteral("1^") + QString::number(id)};
}

} // namespace

void RegisterEncounterProcedures() {
    AddProcedure("KXWEVX SCDIS", false, ServiceConnection);
    AddProcedure("KXWEVX SCSEL", false, QuestionConditions);
    AddProcedure("KXPLX EVXSET", true, FileEncounter);
}

} // namespace Clinical
