/*
 * Fills a store with a made-up anticoagulation history for one patient, walking visit by visit
 * from the plan's first date to its last. SeedHistory draws each visit from one seeded generator,
 * turns the INR into a dose change, and passes the row to InsertEntry, which has DailyMg spread
 * the weekly dose over the days. The running weekly dose and the next draw date carry over from
 * one visit to the next. Because the draws share one sequence, adding, removing or reordering one
 * changes the values that follow it for a given seed.
 */
#include "demohistory.h"

#include "chartrules.h"
#include "clinicalrows.h"
#include "flowsheetrows.h"
#include "serverdate.h"

#include <algorithm>
#include <random>

namespace {

// Ranges from the raw generator output, so the values do not depend on the standard
// library's distributions.
class TDice {
public:
    explicit TDice(quint32 seed)
        : FGen(seed) {}
    // Both ends are included, and low must not exceed high. Between(3, 6) takes the raw value
    // modulo 4 and adds 3, giving 3 to 6.
    int Between(int low, int high) { return low + int(FGen() % quint32(high - low + 1)); }
    // Zero or a negative n gives false without using up a draw.
    bool OneIn(int n) { return n > 0 && Between(1, n) == 1; }
    // Dividing by 2^32 keeps the result at 0 or above and strictly below 1.
    double Unit() { return double(FGen()) / 4294967296.0; }
    // Roughly normal, mean 0, deviation 1.
    double Normal() {
        // Twelve uniform draws have a mean sum of 6 and a variance of 12 * 1/12 = 1, so
        // subtracting 6 centres the result. It can't leave the range -6 to 6.
        double sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += Unit();
        return sum - 6;
    }
    // The list must not be empty. The reference points into the caller's vector, so it lasts only
    // as long as that does.
    template <typename T> const T& Pick(const std::vector<T>& from) {
        return from[size_t(Between(0, int(from.size()) - 1))];
    }

private:
    std::mt19937 FGen;
};

// The 'g' format drops trailing zeros, so 5.0 becomes "5" and 2.5 stays "2.5".
QString Mg(double mg) {
    return QString::number(mg, 'g', 6);
}

} // namespace

QString DemoInitials(TStore& store, qint64 duz) {
    const QString s = Clinical::ShortName(Clinical::UserName(store, duz));
    return s.isEmpty() ? QStringLiteral("AC") : s;
}

// Works in half tablets, rounding the weekly dose to the nearest one, and returns seven amounts
// joined by '|', Sunday first. For 32.5 mg with 5 mg tablets the unit is 2.5 mg and there are 13
// units: one for each day and 6 left over, giving 2.5|5|5|5|5|5|5. pillStrength must be above zero
// because it is the divisor.
QString DailyMg(double weeklyMg, double pillStrength) {
    const double unit = pillStrength / 2;
    const int units = int(weeklyMg / unit + 0.5);
    QStringList days;
    for (int d = 0; d < 7; ++d) {
        // Extra half tablets go to Monday first, then on through the week.
        const int order = (d + 6) % 7;
        days << Mg((units / 7 + (order < units % 7 ? 1 : 0)) * unit);
    }
    return days.join(QLatin1Char('|'));
}

// Derives both date fields from the same day and uses one timestamp for encounter and entry, so
// they can't disagree. The returned value is what SeedHistory uses to attach a complication to the
// row.
qint64 InsertEntry(TStore& store, qint64 patient, qint64 clinic, const QDate& day,
                   const QTime& time, const QString& inr, const QString& lab, double pillStrength,
                   double weeklyMg, const QString& notice, qint64 enteredBy,
                   const QString& indication, const QString& goal, int visitCode, bool complex,
                   const QString& status, const QStringList& comments) {
    const QString when = ServerDate::FromDateTime(QDateTime(day, time));
    Clinical::TFlowsheetRow row;
    row.Patient = patient;
    row.Clinic = clinic;
    row.InrDate = ServerDate::DateText(day);
    row.InrDay = ServerDate::FromDate(day);
    row.Inr = inr;
    row.Lab = lab;
    row.PillStrength = Mg(pillStrength);
    row.WeeklyDose = Mg(weeklyMg);
    row.DailyMg = DailyMg(weeklyMg, pillStrength);
    row.Notice = notice;
    row.EncounterDt = when;
    row.EnteredBy = enteredBy;
    row.Indication = indication;
    row.Goal = goal;
    row.VisitCode = QString::number(visitCode);
    row.Complex = complex;
    row.Status = status;
    row.EnteredDt = when;
    row.Comments = comments;
    return Clinical::InsertFlowsheetEntry(store, row);
}

THistoryResult SeedHistory(TStore& store, const THistoryPlan& plan) {
    TDice dice(plan.Seed);
    // A goal that doesn't parse falls back to 2.0 to 3.0 for the calculations, while the rows
    // still store the plan's own text.
    const auto range = ChartRules::ParseGoal(plan.Goal).value_or(ChartRules::TGoalRange{2.0, 3.0});
    const std::pair<double, double> goal{range.Low, range.High};
    const auto initials = [&](qint64 duz) { return DemoInitials(store, duz); };
    const std::vector<QString> steady{
        QStringLiteral("Doing well, no bleeding or bruising."),
        QStringLiteral("No changes in medications or diet."),
        QStringLiteral("Tolerating dose well; continue same dose."),
        QStringLiteral("Reviewed diet: vitamin K intake consistent.")};
    const std::vector<QString> lowWhy{
        QStringLiteral("INR low; reports two missed doses."),
        QStringLiteral("INR low; ate more green vegetables this week."),
        QStringLiteral("INR low; no missed doses reported.")};
    const std::vector<QString> highWhy{
        QStringLiteral("INR high; started antibiotic last week."),
        QStringLiteral("INR high; reduced appetite with a cold."),
        QStringLiteral("INR high; took an extra tablet by mistake.")};
    const std::vector<std::pair<QString, QString>> complications{
        {QStringLiteral("1"), QStringLiteral("Minor bleeding: epistaxis, resolved with pressure.")},
        {QStringLiteral("2"), QStringLiteral("Bruising on forearms, no intervention.")},
        {QStringLiteral("3"), QStringLiteral("Gum bleeding after dental cleaning.")},
        {QStringLiteral("4"), QStringLiteral("Hematuria, one episode; urinalysis ordered.")}};

    THistoryResult result;
    double weekly = plan.StartWeeklyMg;
    QDate scheduled = plan.First;
    int visit = 0;
    for (;;) {
        const bool first = visit == 0;
        const bool missed = !first && plan.MissedVisits && dice.OneIn(25);
        // A missed visit stays on its scheduled day, as does the first, apart from the weekend
        // shift below. Others slip by one day about 1 time in 14, or else by two to five days 1
        // time in 25.
        QDate day = scheduled.addDays(
            missed || first ? 0 : (dice.OneIn(14) ? 1 : (dice.OneIn(25) ? dice.Between(2, 5) : 0)));
        while (day.dayOfWeek() > 5)
            day = day.addDays(1);
        // Visit code: 0 on the scheduled day, 1 a day late, 2 later, 3 missed.
        const int lateness = missed ? 3 : int(std::min<qint64>(scheduled.daysTo(day), 2));
        // Checked before anything is stored, so Until itself is still included and an invalid
        // first date yields an empty result.
        if (!day.isValid() || day > plan.Until) break;
        ++visit;
        const QTime time(8 + dice.Between(0, 7), dice.Between(0, 3) * 15);
        const qint64 by = dice.OneIn(6) ? plan.Colleague : plan.Clinician;
        const bool complex =
            plan.ComplexFrom.isValid() && day >= plan.ComplexFrom && day <= plan.ComplexUntil;
        // The count includes missed visits. If the visit due for an outside lab is missed, that
        // turn is skipped rather than moved.
        const bool outside = !missed && plan.OutsideEvery > 0 && visit % plan.OutsideEvery == 0;

        QString inr;
        QStringList comments;
        int nextIn = dice.Between(3, 6) * 7;
        if (!missed) {
            double value = (goal.first + goal.second) / 2 + 0.45 * dice.Normal();
            if (dice.OneIn(12)) value += dice.OneIn(2) ? 1.3 : -0.9;
            value = std::clamp(value, 1.1, 6.8);
            // Rounds to the stored text and reads it back, so the dose decision agrees with the
            // INR shown. With a goal of 2.0 to 3.0, 3.04 is stored as 3.0 and counts as in range.
            inr = QString::number(value, 'f', 1);
            value = inr.toDouble();
            if (value < goal.first) {
                comments << dice.Pick(lowWhy);
                // With a lower limit of 2.0, an INR of 1.4 adds 5 mg and 1.5 adds 2.5 mg. The new
                // dose is set before the row is inserted, so the entry carries the changed dose.
                const double step = value < goal.first - 0.5 ? 5 : 2.5;
                weekly = std::min(weekly + step, 60.0);
                comments << QStringLiteral("Increased weekly dose by %1 mg to %2 mg.")
                                .arg(Mg(step), Mg(weekly));
                // Out-of-range results replace the usual three to six weeks with one or two.
                nextIn = dice.Between(1, 2) * 7;
            } else if (value > goal.second) {
                comments << dice.Pick(highWhy);
                const double step = value > goal.second + 1 ? 5 : 2.5;
                weekly = std::max(weekly - step, 15.0);
                comments << QStringLiteral("Decreased weekly dose by %1 mg to %2 mg.")
                                .arg(Mg(step), Mg(weekly));
                nextIn = dice.Between(1, 2) * 7;
            } else {
                comments << dice.Pick(steady);
            }
        }
        QDate next = day.addDays(missed ? 7 : nextIn);
        while (next.dayOfWeek() > 5)
            next = next.addDays(1);
        if (complex) comments << QStringLiteral("COMPLEX PATIENT");
        comments << (missed ? QStringLiteral("Missed Appt; return: ")
                            : QStringLiteral("Next draw: ")) +
                        ServerDate::DateText(next) + QStringLiteral(" -") + initials(by);

        const QString lab = outside
                                ? QStringLiteral("NORTHFIELD MEDICAL LAB|207-555-0142|207-555-0143")
                                : (missed ? QString() : QStringLiteral("VOZA"));
        const QString notice =
            missed ? QStringLiteral("Letter")
                   : (dice.OneIn(3) ? QStringLiteral("In person") : QStringLiteral("Phone"));
        const qint64 entry =
            InsertEntry(store, plan.Patient, plan.Clinic, day, time, inr, lab, plan.PillStrength,
                        weekly, notice, by, plan.Indication, plan.Goal, lateness, complex,
                        QStringLiteral("COMPLETE"), comments);
        if (!missed && plan.ComplicationEvery > 0 && visit % plan.ComplicationEvery == 0) {
            const auto& [code, text] = dice.Pick(complications);
            Clinical::InsertComplication(store, entry, 1, code,
                                         ServerDate::DateText(day.addDays(-dice.Between(1, 6))),
                                         text);
        }
        const QString when = ServerDate::FromDateTime(QDateTime(day, time));
        // Outside results appear only in the flowsheet row, not as a lab result.
        if (!missed && !outside)
            Clinical::InsertLabResult(store, plan.Patient, QStringLiteral("INR"), inr, when,
                                      QStringLiteral("VOZA"));
        // Visits 1, 9, 17 and so on also get a hemoglobin between 12.4 and 14.4, unless missed.
        if (!missed && visit % 8 == 1)
            Clinical::InsertLabResult(store, plan.Patient, QStringLiteral("HGB"),
                                      QString::number(12.4 + dice.Between(0, 20) / 10.0, 'f', 1),
                                      when, QStringLiteral("VOZA"));
        store.Exec("INSERT INTO appointments (patient_id, clinic_id, appointment_dt, status) "
                   "VALUES (?, ?, ?, ?)",
                   {plan.Patient, plan.Clinic, when,
                    missed ? QStringLiteral("NO-SHOW") : QStringLiteral("KEPT")});
        ++result.Entries;
        result.LastVisit = day;
        result.NextDraw = next;
        // The next visit is scheduled from the day this one took place, so a late visit moves the
        // later ones too. The date is already a weekday.
        scheduled = next;
    }
    return result;
}
