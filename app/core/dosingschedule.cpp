/*
 * Keeps the day fields for tablets and milligrams, their weekly totals and the pill strength in
 * step. An edit goes through ChangeDay, which tidies and stores the text and may warn; KeyReleased
 * then sums the edited kind and converts it into the other through WriteConverted, which uses
 * ChangeDay again. ChangeDay stores text only, so the numbers follow when a sum or conversion
 * runs. The two warning flags limit each warning to once until LeaveDay clears it, and no warning
 * is given unless FReady is set.
 */
#include "dosingschedule.h"

#include "kxfn.h"

#include <QLocale>
#include <cfloat>
#include <cmath>

namespace {

QChar DecimalPoint() {
    return QLocale().decimalPoint().front();
}

// A sum kept at single precision; beyond its range it is infinite rather than undefined.
float Single(long double value) {
    // Not-a-number becomes 0. The range is tested before the cast because converting a double too
    // large for a float is undefined.
    if (std::isnan(value)) return 0.0f;
    if (std::fabs(value) > FLT_MAX) return value > 0 ? INFINITY : -INFINITY;
    return float(value);
}

// Typed decimals other than none and one half ("0." followed by them is neither 0 nor 0.5).
bool IsUnreliableFraction(const QString& fraction) {
    bool ok = false;
    // The digits are read as a value, so "5" and "50" both pass as one half, while "25" is
    // unreliable. Digits that do not read raise no warning.
    const double part = QLocale::c().toDouble(QStringLiteral("0.") + fraction, &ok);
    return ok && part != 0 && part != 0.5;
}

// A strength as typed or as the strength choice lists it ("2.5" also under a decimal comma).
std::optional<double> StrengthValue(const QString& text) {
    // -1 stands for unreadable and leads to the second reading. A typed negative takes the same
    // path and comes back negative; LeaveStrength turns it away with everything below 1.
    double value = TextToNumberOr(text.trimmed(), -1);
    if (value < 0) {
        bool ok = false;
        value = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(value)) return std::nullopt;
    }
    // LeaveStrength casts the result to float, so a larger value must not get through.
    if (value > FLT_MAX) return std::nullopt;
    return value;
}

} // namespace

QString TDosingSchedule::ExcessiveDosageText() {
    return QStringLiteral("Dosage excedes daily maximum of ") +
           TScheduleDisplay::PlainText(double(DailyMaximumMg)) + QStringLiteral(" mg.") +
           QStringLiteral("\r\n") + QStringLiteral("You may wish to reconsider.");
}

TDosingSchedule::TDosingSchedule(const TScheduleFields& fields)
    : FFields(fields) {
    // Added up in long double and rounded to float once at the end, so the rounding of seven
    // partial sums does not pile up.
    long double weekTablets = 0, weekMg = 0;
    for (size_t d = 0; d < 7; ++d) {
        FDayTablets[d] = TScheduleDisplay::DayValue(FFields.DayTablets[d]);
        FDayMg[d] = TScheduleDisplay::DayValue(FFields.DayMg[d]);
        weekTablets += FDayTablets[d];
        weekMg += FDayMg[d];
    }
    FWeekTablets = Single(weekTablets);
    FWeekMg = Single(weekMg);
}

std::array<QString, 7>& TDosingSchedule::Texts(TDayKind kind) {
    return kind == TDayKind::Tablets ? FFields.DayTablets : FFields.DayMg;
}

const QString& TDosingSchedule::DayText(TDayKind kind, int day) const {
    // The function returns a reference, so a day out of range needs an empty text that outlives
    // the call.
    static const QString none;
    if (day < 0 || day > 6) return none;
    return kind == TDayKind::Tablets ? FFields.DayTablets[size_t(day)] : FFields.DayMg[size_t(day)];
}

float TDosingSchedule::DayTablets(int day) const {
    return day < 0 || day > 6 ? 0.0f : FDayTablets[size_t(day)];
}

float TDosingSchedule::DayMg(int day) const {
    return day < 0 || day > 6 ? 0.0f : FDayMg[size_t(day)];
}

// Returns what the field must show, with the selection and any warning. For a day outside 0 to 6
// the answer is still worked out but nothing is stored.
TDayFieldChange TDosingSchedule::ChangeDay(TDayKind kind, int day, const QString& text,
                                           bool hasFocus) {
    TDayFieldChange c;
    if (text.isEmpty()) {
        c.Text = QStringLiteral("0");
        // The whole "0" is selected, so the next key typed replaces it.
        c.SelectionLength = int(c.Text.size());
    } else {
        const QChar point = DecimalPoint();
        const qsizetype at = text.indexOf(point);
        // Taken from the text as typed, before DayFieldText can rewrite it.
        const QString fraction = at < 0 ? QString() : text.mid(at + 1);
        c.Text = TScheduleDisplay::DayFieldText(text);
        c.SelectionStart = int(c.Text.size());
        if (kind == TDayKind::Tablets) {
            // Only a field being typed in warns about partial tablets; WriteConverted passes no
            // focus, so a converted 0.6 tablet stays quiet.
            if (hasFocus && !FTabCutWarn && FReady && IsUnreliableFraction(fraction)) {
                FTabCutWarn = true;
                c.Warning = TDosingWarning{PartialTabletText, PartialTabletTitle};
                // The fraction as it is left; a fraction rewritten away leaves the caret at the
                // end.
                const qsizetype shown = c.Text.indexOf(point);
                if (shown >= 0) {
                    c.SelectionStart = int(shown + 1);
                    // Limited to what is left after the point, since the tidied text may be
                    // shorter than the typed one. If "1.25" is kept as it is, the selection starts
                    // at 2 and covers "25".
                    c.SelectionLength = int(qMin(fraction.size(), c.Text.size() - shown - 1));
                }
            }
        } else if (!FDosageWarn && FReady && TScheduleDisplay::DayValue(c.Text) > DailyMaximumMg) {
            // Focus is not asked for here, so milligrams worked out from tablets warn as well. A
            // dose of exactly the maximum passes.
            FDosageWarn = true;
            c.Warning = TDosingWarning{ExcessiveDosageText(), ExcessiveDosageTitle};
            c.SelectionStart = 0;
            c.SelectionLength = int(c.Text.size());
        }
    }
    if (day >= 0 && day <= 6) Texts(kind)[size_t(day)] = c.Text;
    return c;
}

void TDosingSchedule::LeaveDay(TDayKind kind) {
    (kind == TDayKind::Tablets ? FTabCutWarn : FDosageWarn) = false;
}

// Reads the texts again, because ChangeDay leaves the numbers untouched.
void TDosingSchedule::SumTablets() {
    long double week = 0;
    for (size_t d = 0; d < 7; ++d) {
        FDayTablets[d] = TScheduleDisplay::DayValue(FFields.DayTablets[d]);
        week += FDayTablets[d];
    }
    FWeekTablets = Single(week);
    FFields.WeekTabletsText = TScheduleDisplay::WeekTotalText(double(FWeekTablets));
}

void TDosingSchedule::SumMg() {
    long double week = 0;
    for (size_t d = 0; d < 7; ++d) {
        FDayMg[d] = TScheduleDisplay::DayValue(FFields.DayMg[d]);
        week += FDayMg[d];
    }
    FWeekMg = Single(week);
    FFields.WeekMgText = TScheduleDisplay::WeekTotalText(double(FWeekMg));
}

// Works from the field texts, not the stored numbers: 1.5 tablets of 5 mg give 7.5 mg.
TConversionResult TDosingSchedule::TabletsToMg() {
    std::array<float, 7> mg{};
    for (size_t d = 0; d < 7; ++d)
        mg[d] = TScheduleDisplay::DayValue(FFields.DayTablets[d]) * FFields.PillStrength;
    return WriteConverted(TDayKind::Mg, mg);
}

// Without a positive strength every day becomes 0 tablets, which avoids a division by zero.
TConversionResult TDosingSchedule::MgToTablets() {
    std::array<float, 7> tablets{};
    for (size_t d = 0; d < 7; ++d)
        tablets[d] = FFields.PillStrength > 0
                         ? TScheduleDisplay::DayValue(FFields.DayMg[d]) / FFields.PillStrength
                         : 0.0f;
    return WriteConverted(TDayKind::Tablets, tablets);
}

TConversionResult TDosingSchedule::WriteConverted(TDayKind kind,
                                                  const std::array<float, 7>& values) {
    TConversionResult r;
    auto& stored = kind == TDayKind::Tablets ? FDayTablets : FDayMg;
    long double week = 0;
    for (size_t d = 0; d < 7; ++d) {
        // A product beyond single precision's range is no dose to show.
        const float value = std::isfinite(values[d]) ? values[d] : 0.0f;
        const TDayFieldChange c =
            ChangeDay(kind, int(d), TScheduleDisplay::PlainText(double(value)), false);
        // The first warning is kept together with its day and field state, so the caller can point
        // at the field that caused it.
        if (c.Warning && !r.Warning) {
            r.Warning = c.Warning;
            r.WarnedDay = int(d);
            r.WarnedField = c;
        }
        // The converted number itself is stored and summed, not one read back from the text.
        stored[d] = value;
        week += value;
    }
    const float total = Single(week);
    if (kind == TDayKind::Tablets) {
        FWeekTablets = total;
        FFields.WeekTabletsText = TScheduleDisplay::WeekTotalText(double(total));
    } else {
        FWeekMg = total;
        FFields.WeekMgText = TScheduleDisplay::WeekTotalText(double(total));
    }
    return r;
}

// The edited kind is the source and its text is left alone; only the other kind is overwritten, so
// typing is not disturbed by a round trip.
TConversionResult TDosingSchedule::KeyReleased(TDayKind kind) {
    if (kind == TDayKind::Tablets) {
        SumTablets();
        return TabletsToMg();
    }
    SumMg();
    return MgToTablets();
}

std::optional<TDosingWarning> TDosingSchedule::LeaveStrength(const QString& text, bool newPatient) {
    // Returns before anything changes, so the strength in force and the previous one both stay.
    if (newPatient && text.trimmed().isEmpty())
        return TDosingWarning{StrengthRequiredText, StrengthRequiredTitle};
    // Happens before the new text is judged, so a strength that is then ignored still makes the
    // current one the previous.
    FFields.PrevPillStrength = FFields.PillStrength;
    const std::optional<double> strength = StrengthValue(text);
    if (!strength || *strength < 1) return std::nullopt;
    FFields.PillStrength = float(*strength);
    FFields.StrengthText = text;
    // The milligrams stay and the tablets follow: 7.5 mg goes from 1.5 tablets at 5 mg to 3 at 2.5
    // mg. The result can be dropped because converted tablets give no warning.
    MgToTablets();
    return std::nullopt;
}

void TDosingSchedule::Cancel(const TScheduleStart& start, float defaultPillStrength,
                             bool newPatient) {
    // Saved first, since the assignment below replaces the whole object.
    const float inForce = FFields.PillStrength, previous = FFields.PrevPillStrength;
    const bool ready = FReady, tabCutWarn = FTabCutWarn, dosageWarn = FDosageWarn;
    *this = TDosingSchedule(TScheduleDisplay::Start(start));
    FTabCutWarn = tabCutWarn;
    FDosageWarn = dosageWarn;
    float strength = defaultPillStrength;
    // A new patient gets the default strength. Otherwise a previous strength of -1 also means the
    // default, a positive one is put back, and any other value keeps the strength in force.
    if (!newPatient) {
        if (previous == -1.0f)
            strength = defaultPillStrength;
        else if (previous > 0)
            strength = previous;
        else
            strength = inForce;
    }
    // Must be set before the conversions below, which multiply or divide by it.
    FFields.PillStrength = strength;
    FFields.PrevPillStrength = previous;
    FFields.StrengthText = TScheduleDisplay::PlainText(double(strength));
    // The restored values are the visit's own: they are not warned about again.
    if (start.FromLastEntry)
        MgToTablets();
    else
        TabletsToMg();
    // Put back last: ChangeDay warns only while this is set, and the conversions above go through
    // it.
    FReady = ready;
}
