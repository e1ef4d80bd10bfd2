#pragma once
// The new weekly milligrams against the last filed weekly dose, as dosing protocols state a
// change: a signed whole percentage ("+10 % vs 35 mg last visit"). There is no basis for a new
// patient, nor when the last entry filed no weekly dose ("---", empty, not a number) or a dose of
// 0 mg, nor for a new total that is not a number; then nothing is shown.

#include <QString>
#include <optional>

class TFlowsheet;

struct TWeeklyChange {
    int Percent = 0;   // rounded half away from zero
    double LastMg = 0; // the last filed weekly dose
    // "+10 % vs 35 mg last visit", "-5 % vs ...", "0 % vs ..."
    QString Text() const;
};

// `lastWeeklyDose` is the last entry's weekly dose as filed (in number format, the user's
// decimal separator, or a plain point).
std::optional<TWeeklyChange> WeeklyChange(double newWeekMg, const QString& lastWeeklyDose,
                                          bool newPatient);

// The last filed entry's weekly dose as filed (its sixth piece); empty before any entry.
QString LastWeeklyDose(const TFlowsheet& flowsheet);

// The text beside the weekly totals; empty when there is no basis.
QString WeeklyChangeText(double newWeekMg, const QString& lastWeeklyDose, bool newPatient);
