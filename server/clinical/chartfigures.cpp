// The chart figures: "KXPL1 PCGOAL" and "KXPL2 SHOWRATE", computed from the patient's completed
// flowsheet entries by the rules of chartrules.h.

#include "chartrules.h"
#include "clinicalrows.h"
#include "serverdate.h"

namespace Clinical {

namespace {

// Gives the patient's entries in id order. There is no date filter here; ChartRules applies the
// window.
std::vector<ChartRules::TEntryFacts> CompletedEntries(TStore& store, qint64 dfn) {
    std::vector<ChartRules::TEntryFacts> facts;
    for (const auto& r : store.Query(
             "SELECT inr_day, inr_date, inr, goal, complex, visit_code FROM flowsheet_entries "
             "WHERE patient_id = ? AND deleted = 0 AND status = 'COMPLETE' ORDER BY id",
             {dfn})) {
        ChartRules::TEntryFacts f;
        f.Date = ServerDate::ToDateTime(Piece(r[0])).date();
        // The date text is read only when the stored day gives no valid date. If neither does, the
        // entry stays in the list and InWindow drops it.
        if (!f.Date.isValid()) f.Date = ServerDate::ParseDateText(Piece(r[1]));
        f.Inr = Piece(r[2]);
        f.Goal = Piece(r[3]);
        f.Complex = r[4].toLongLong() == 1;
        f.VisitCode = Piece(r[5]);
        facts.push_back(f);
    }
    return facts;
}

// A second argument of "1" leaves out complex entries. Without an ac_records row the fallback goal
// is empty, so only entries with a readable goal of their own count. The reply is percent^count,
// such as "67^3" for 2 of 3, or "^0" when nothing counted.
QStringList PercentInGoal(TCallEnv& env) {
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    const bool stableOnly = env.Request.Literal(1).trimmed() == QLatin1String("1");
    const auto goal = env.Store.QueryOne("SELECT goal FROM ac_records WHERE patient_id = ?", {dfn});
    const auto figure = ChartRules::PercentInGoal(CompletedEntries(env.Store, dfn),
                                                  goal ? Piece((*goal)[0]) : QString(), stableOnly,
                                                  ServerDate::Now().date());
    return {Line({figure.Percent, QString::number(figure.Counted)})};
}

QStringList ShowRate(TCallEnv& env) {
    // Throws for a malformed or unknown number, so a "^0" reply means an existing patient with
    // nothing to count.
    const qint64 dfn = PatientNumber(env.Store, env.Request.Literal(0));
    const auto figure =
        ChartRules::ShowRate(CompletedEntries(env.Store, dfn), ServerDate::Now().date());
    return {Line({figure.Percent, QString::number(figure.Counted)})};
}

} // namespace

void RegisterChartFigureProcedures() {
    AddProcedure("KXPL1 PCGOAL", false, PercentInGoal);
    AddProcedure("KXPL2 SHOWRATE", false, ShowRate);
}

} // namespace Clinical
