#pragma once
// The clinic's time in therapeutic range (Rosendaal): each patient's INR is taken to change
// linearly between consecutive results, and each day between them counts as in, below or above
// the patient's goal by that line (the limits are in range). Only results dated in the period
// (after `today` − period days, up to `today`) take part; a gap longer than the maximum is not
// interpolated; the days before a new patient's first INR + the skip days are not counted (the
// line still runs through them). The clinic's figure pools the days: days in range ÷ days
// observed over all patients. Pure rule, no store access; written out in README.md.

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace ClinicTtr {

struct TSettings {
    int MaxGapDays = 56;
    int SkipNewDays = 14;
};

struct TInr {
    QDate Day;
    double Value = 0;
    bool Greater = false; // filed as ">x": above x
};

// One patient's days in the period.
struct TDays {
    double In = 0, Below = 0, Above = 0, Observed = 0;
    int ValuesUsed = 0;
    double Percent() const { return Observed > 0 ? 100.0 * In / Observed : 0; }
};

// `values` in any order; days before `countFrom` are not counted (invalid: all count).
TDays PatientDays(std::vector<TInr> values, double low, double high, const QDate& from,
                  const QDate& to, int maxGapDays, const QDate& countFrom = {});

// An INR as filed: a number, or ">"/"<" and a number. False when it does not read.
bool ReadInr(const QString& text, TInr* inr);

struct TPatient {
    qint64 Dfn = 0;
    QString Name;
    QString Goal;             // "2.0-3.0"; a goal that does not read leaves the patient out
    std::vector<TInr> Values; // the whole history: the first one starts a new patient's count
};

struct TPatientFigure {
    qint64 Dfn = 0;
    QString Name;
    TDays Days;
};

// Bands of the patients' own figure: below 40, 40 to below 65, 65 to 75, above 75.
constexpr int BandCount = 4;
int Band(double percent);

struct TClinicFigure {
    double DaysIn = 0, DaysObserved = 0;
    int Values = 0, Above5 = 0, Above8 = 0;
    std::array<int, BandCount> Bands{};
    std::vector<TPatientFigure> Under65; // lowest first, then by name
    int Patients() const { return Bands[0] + Bands[1] + Bands[2] + Bands[3]; }
};

TClinicFigure ClinicFigure(const std::vector<TPatient>& patients, const QDate& today,
                           int periodDays, const TSettings& settings);

} // namespace ClinicTtr
