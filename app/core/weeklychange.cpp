/*
 * Compares a new weekly total with the last filed one and words the result as a signed percentage.
 * WeeklyChange does the checks and arithmetic, and an empty optional from it becomes an empty text
 * in WeeklyChangeText.
 */
#include "weeklychange.h"

#include "flowsheet.h"
#include "kxfn.h"
#include "scheduledisplay.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// The filed dose carries group separators when it was shown with them ("1,050").
std::optional<double> FiledDose(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The user's locale goes first: where the comma is the decimal sign, "37,5" is read here, and
    // the C locale serves as the fallback.
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    // Zero must not pass, because the result is used as a divisor.
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

} // namespace

QString TWeeklyChange::Text() const {
    const QString sign = Percent > 0   ? QStringLiteral("+")
                         : Percent < 0 ? QStringLiteral("-")
                                       : QString();
    return sign + QString::number(std::abs(Percent)) + QStringLiteral(" % vs ") +
           TScheduleDisplay::WeekTotalText(LastMg) + QStringLiteral(" mg last visit");
}

std::optional<TWeeklyChange> WeeklyChange(double newWeekMg, const QString& lastWeeklyDose,
                                          bool newPatient) {
    // A new total of 0 is allowed and gives -100 %.
    if (newPatient || !std::isfinite(newWeekMg) || newWeekMg < 0) return std::nullopt;
    const std::optional<double> last = FiledDose(lastWeeklyDose);
    if (!last) return std::nullopt;
    // For 38.5 against 35: 3.5 * 100 / 35 = 10.
    const double percent = std::round((newWeekMg - *last) * 100 / *last);
    // A change too large for a whole number says nothing a protocol could use.
    if (!(std::fabs(percent) <= std::numeric_limits<int>::max())) return std::nullopt;
    return TWeeklyChange{int(percent), *last};
}

QString LastWeeklyDose(const TFlowsheet& flowsheet) {
    const int last = flowsheet.LastEntryIndex();
    return last < 0 ? QString() : PieceAt(flowsheet.FlowsheetEntries().value(last), u'^', 6);
}

QString WeeklyChangeText(double newWeekMg, const QString& lastWeeklyDose, bool newPatient) {
    const auto change = WeeklyChange(newWeekMg, lastWeeklyDose, newPatient);
    return change ? change->Text() : QString();
}
