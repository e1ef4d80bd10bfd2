// Laboratory results: "KXPL HCT", "KXPL INR", "KXPL1 OUTINR". Chart positions are day serial
// numbers (days since 30 Dec 1899, time as the fraction) so that the chart's time axis is
// linear in days.

#include "clinicalrows.h"
#include "serverdate.h"

#include <algorithm>
#include <cmath>

namespace Clinical {

namespace {

constexpr int InrChartDays = 365;
constexpr double DaysPerMonth = 30.4375;

QString ChartPosition(const QDateTime& when) {
    const double serial = double(QDate(1899, 12, 30).daysTo(when.date())) +
                          when.time().msecsSinceStartOfDay() / 86400000.0;
    QString text = QString::number(serial, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString SignFree(const QString& value) {
    QString v = value.trimmed();
    if (v.startsWith(QLatin1Char('>')) || v.startsWith(QLatin1Char('<'))) v = v.mid(1).trimmed();
    return v;
}

QStringList LastHgbOrHct(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    const auto r = env.Store.QueryOne("SELECT value, collected_dt, test FROM lab_results WHERE "
                                      "patient_id = ? AND test IN ('HGB', 'HCT') "
                                      "ORDER BY collected_dt DESC, id DESC LIMIT 1",
                                      {dfn});
    if (!r) return {QString()};
    const QString test = Piece((*r)[2]) == QLatin1String("HGB") ? QStringLiteral("HEMOGLOBIN")
                                                                : QStringLiteral("HEMATOCRIT");
    return {Line({Piece((*r)[0]),
                  ServerDate::DateText(ServerDate::ToDateTime(Piece((*r)[1])).date()), test})};
}

// The clinic's own INR results of the last year, latest first; the latest one always, however
// old, so that the last INR is known.
QStringList InrResults(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    const auto rows = env.Store.Query(
        "SELECT value, collected_dt FROM lab_results WHERE patient_id = ? AND test = 'INR' "
        "ORDER BY collected_dt DESC, id DESC",
        {dfn});
    const QDate today = ServerDate::Now().date();
    QStringList lines;
    for (const auto& r : rows) {
        const QDateTime when = ServerDate::ToDateTime(Piece(r[1]));
        if (!when.isValid()) continue;
        if (!lines.isEmpty() && when.date().daysTo(today) >= InrChartDays) break;
        lines << Line({Piece(r[0]), QStringLiteral("INR"), ServerDate::DateText(when.date()),
                       ChartPosition(when)});
    }
    return lines;
}

// Outside INR results for the chart: the recent outside results of the flowsheet that the
// workstation sends (a leading "^", then "^" INR "^" date for each result) plus those other
// facilities reported in the last six months for the chart the session holds, one per day and
// value, oldest first.
QStringList OutsideInrs(TCallEnv& env) {
    struct TPoint {
        QDate Day;
        QString Value;
    };
    std::vector<TPoint> points;
    const auto add = [&](const QDate& day, const QString& value) {
        if (!day.isValid() || value.trimmed().isEmpty()) return;
        for (const auto& p : points)
            if (p.Day == day && SignFree(p.Value) == SignFree(value)) return;
        points.push_back({day, value.trimmed()});
    };
    const QStringList sent = env.Request.Literal(0).split(QLatin1Char('^'));
    // "^^2.6^11/09/2026": the list's own "^" and the first result's make two empty pieces.
    for (qsizetype i = 2; i + 1 < sent.size(); i += 2)
        add(ServerDate::ParseDateText(sent[i + 1]), sent[i]);

    const QDate today = ServerDate::Now().date();
    // The request names no patient: reported results are those of the chart this session holds.
    const auto reported = env.Store.Query(
        "SELECT o.value, o.collected_day FROM outside_labs o WHERE o.patient_id = "
        "(SELECT patient_id FROM chart_locks WHERE session_id = ? ORDER BY locked_dt DESC LIMIT 1) "
        "ORDER BY o.collected_day, o.id",
        {env.Session.SessionId});
    for (const auto& r : reported) {
        const QDate day = ServerDate::ToDateTime(Piece(r[1])).date();
        if (day.isValid() && std::floor(std::abs(day.daysTo(today)) / DaysPerMonth) < 6)
            add(day, Piece(r[0]));
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const TPoint& a, const TPoint& b) { return a.Day < b.Day; });
    QStringList lines;
    for (const auto& p : points)
        lines << Line({p.Value, ChartPosition(QDateTime(p.Day, QTime(0, 0), Qt::UTC)),
                       ServerDate::DateText(p.Day)});
    return lines;
}

} // namespace

void RegisterLabProcedures() {
    AddProcedure("KXPL HCT", false, LastHgbOrHct);
    AddProcedure("KXPL INR", false, InrResults);
    AddProcedure("KXPL1 OUTINR", false, OutsideInrs);
}

} // namespace Clinical
