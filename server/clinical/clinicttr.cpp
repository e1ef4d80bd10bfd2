/*
 * Works out time in therapeutic range from INR results held in memory. ReadInr turns filed text
 * into a value; ClinicFigure then goes through the patients, has PatientDays split the days
 * between neighbouring results into below, in and above the goal, and pools them into the clinic's
 * totals, bands and list of low patients. Nothing is kept between calls, and values may come in
 * any order because PatientDays sorts its own copy.
 */
#include "clinicttr.h"

#include "chartrules.h"

#include <algorithm>

namespace ClinicTtr {

namespace {

// The share of the straight line from a to b that lies under `limit`.
double ShareUnder(double a, double b, double limit) {
    if (a >= limit && b >= limit) return 0;
    if (a < limit && b < limit) return 1;
    // Exactly one end is under the limit here, so b - a is not zero. From 1.8 to 2.6 with limit
    // 2.0, cross is 0.2 / 0.8 = 0.25.
    const double cross = (limit - a) / (b - a);
    return a < limit ? cross : 1 - cross;
}

bool Above(const TInr& inr, double limit) {
    // ">8" is held as 8 with Greater set and counts as above 8; a plain 8 does not.
    return inr.Value > limit || (inr.Greater && inr.Value >= limit);
}

} // namespace

bool ReadInr(const QString& text, TInr* inr) {
    QString t = text.trimmed();
    inr->Greater = t.startsWith(QLatin1Char('>'));
    // "<" leaves no flag: "<1" is taken as 1.
    if (inr->Greater || t.startsWith(QLatin1Char('<'))) t = t.mid(1).trimmed();
    bool ok = false;
    inr->Value = t.toDouble(&ok);
    return ok && !t.isEmpty() && inr->Value >= 0;
}

TDays PatientDays(std::vector<TInr> values, double low, double high, const QDate& from,
                  const QDate& to, int maxGapDays, const QDate& countFrom) {
    std::erase_if(values,
                  [&](const TInr& v) { return !v.Day.isValid() || v.Day <= from || v.Day > to; });
    std::stable_sort(values.begin(), values.end(),
                     [](const TInr& a, const TInr& b) { return a.Day < b.Day; });
    TDays days;
    days.ValuesUsed = int(values.size());
    for (size_t i = 1; i < values.size(); ++i) {
        const TInr& a = values[i - 1];
        const TInr& b = values[i];
        const qint64 gap = a.Day.daysTo(b.Day);
        // Results of the same day span no time, and a gap over the maximum adds no days at all.
        if (gap <= 0 || gap > maxGapDays) continue;
        double start = a.Value;
        qint64 counted = gap;
        if (countFrom.isValid() && countFrom > a.Day) {
            counted = countFrom.daysTo(b.Day);
            if (counted <= 0) continue;
            // Moves the start along the line: 2.0 to 3.0 over 10 days, counted from day 4, leaves
            // 6 days starting at 2.4.
            start = a.Value + (b.Value - a.Value) * double(gap - counted) / double(gap);
        }
        const double below = ShareUnder(start, b.Value, low);
        // Negating all three turns "over high" into "under", and a value equal to the limit stays
        // in range.
        const double above = ShareUnder(-start, -b.Value, -high);
        days.Below += below * double(counted);
        days.Above += above * double(counted);
        days.In += (1 - below - above) * double(counted);
        days.Observed += double(counted);
    }
    return days;
}

int Band(double percent) {
    if (percent < 40) return 0;
    if (percent < 65) return 1;
    if (percent <= 75) return 2;
    return 3;
}

TClinicFigure ClinicFigure(const std::vector<TPatient>& patients, const QDate& today,
                           int periodDays, const TSettings& settings) {
    TClinicFigure clinic;
    const QDate from = today.addDays(-periodDays);
    for (const TPatient& p : patients) {
        const auto goal = ChartRules::ParseGoal(p.Goal);
        if (!goal) continue;
        QDate first;
        for (const TInr& v : p.Values) {
            // Looks at the whole history, not only the period, so a long-standing patient is not
            // taken for a new one.
            if (v.Day.isValid() && (!first.isValid() || v.Day < first)) first = v.Day;
            if (v.Day > from && v.Day <= today) {
                ++clinic.Values;
                if (Above(v, 5)) ++clinic.Above5;
                if (Above(v, 8)) ++clinic.Above8;
            }
        }
        const QDate countFrom = first.isValid() ? first.addDays(settings.SkipNewDays) : QDate();
        const TDays days = PatientDays(p.Values, goal->Low, goal->High, from, today,
                                       settings.MaxGapDays, countFrom);
        // Leaves the patient out of the bands, though the results were already counted above.
        if (days.Observed <= 0) continue;
        clinic.DaysIn += days.In;
        clinic.DaysObserved += days.Observed;
        ++clinic.Bands[size_t(Band(days.Percent()))];
        if (days.Percent() < 65) clinic.Under65.push_back({p.Dfn, p.Name, days});
    }
    std::sort(clinic.Under65.begin(), clinic.Under65.end(),
              [](const TPatientFigure& a, const TPatientFigure& b) {
                  if (a.Days.Percent() != b.Days.Percent())
                      return a.Days.Percent() < b.Days.Percent();
                  return a.Name < b.Name;
              });
    return clinic;
}

} // namespace ClinicTtr
