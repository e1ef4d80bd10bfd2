/*
 * Turns a week's doses into the texts of the schedule's fields, in milligrams and tablets, using
 * the default locale. The fields hold text, and MgToTablets reads the milligrams back through
 * DayValue, so the day texts and PillStrength must be set before it runs.
 */
#include "scheduledisplay.h"

#include <QLocale>
#include <cfloat>
#include <cmath>

namespace {

QChar DecimalPoint() {
    return QLocale().decimalPoint().front();
}

// Number format with `decimals` decimals, as the totals and rewritten day fields show.
QString NumberText(double value, int decimals) {
    return QLocale().toString(value, 'f', decimals);
}

} // namespace

int TScheduleDisplay::WeekTotalDecimals(double total) {
    // Rounded to two decimals first: 17.5 gives 50 and one decimal, 17.999 becomes 18.00 and shows
    // none. QString::number always writes a point, whatever the locale.
    const QString two = QString::number(total, 'f', 2);
    const int f = two.mid(two.indexOf(u'.') + 1, 2).toInt();
    // A second decimal other than 0 is shown: one decimal would show 17.05 as 17.1.
    if (f == 0) return 0;
    if (f % 10 == 0) return 1;
    return 2;
}

QString TScheduleDisplay::WeekTotalText(double total) {
    return NumberText(total, WeekTotalDecimals(total));
}

QString TScheduleDisplay::PlainText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString TScheduleDisplay::DayFieldText(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("0");
    const qsizetype point = text.indexOf(DecimalPoint());
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // At most one decimal stays as typed. Longer fractions are rewritten: 2.333333 becomes 2.33,
    // and a first decimal of 0 gives a whole number, so 5.04 becomes 5.
    if (fraction.size() < 2) return text;
    // Six significant digits first, then the decimals the rule keeps.
    const double value = QString::number(double(DayValue(text)), 'g', 6).toDouble();
    return NumberText(value, fraction.front() == u'0' ? 0 : 2);
}

float TScheduleDisplay::DayValue(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    // Beyond single precision's range the conversion is undefined; such a text is no dose.
    return ok && std::isfinite(value) && std::fabs(value) <= FLT_MAX ? float(value) : 0.0f;
}

TScheduleFields TScheduleDisplay::Start(const TScheduleStart& start) {
    TScheduleFields f;
    f.Caption = start.Caption();
    f.StrengthText = start.PillStrengthText;
    f.PillStrength = float(start.PillStrength);
    f.PrevPillStrength = float(start.PrevPillStrength);
    f.RecordWeeklyDose = start.RecordWeeklyDose;
    if (start.FromLastEntry) {
        // Milligrams as filed; the tablets follow at the strength in force.
        for (size_t d = 0; d < 7; ++d)
            f.DayMg[d] = DayFieldText(start.DayMg[d]);
        f.WeekMgText = PlainText(start.WeekMg());
        MgToTablets(f);
        return f;
    }
    // Without a last entry each day starts at one tablet: at strength 5 that is 5 mg a day, 7
    // tablets and 35 mg a week.
    long double weekMg = 0;
    for (size_t d = 0; d < 7; ++d) {
        f.DayTablets[d] = QStringLiteral("1");
        const float mg = 1.0f * f.PillStrength;
        f.DayMg[d] = DayFieldText(PlainText(double(mg)));
        weekMg += mg;
    }
    f.WeekTabletsText = WeekTotalText(7);
    f.WeekMgText = WeekTotalText(double(float(weekMg)));
    return f;
}

void TScheduleDisplay::MgToTablets(TScheduleFields& f) {
    long double weekTablets = 0;
    for (size_t d = 0; d < 7; ++d) {
        // A strength of 0 gives 0 tablets instead of a division by zero.
        const float tablets = f.PillStrength > 0 ? DayValue(f.DayMg[d]) / f.PillStrength : 0.0f;
        f.DayTablets[d] = DayFieldText(PlainText(double(tablets)));
        // Sums the unrounded tablets: 5 mg daily at strength 3 shows 1.67 a day but 11.67 a week,
        // not 11.69.
        weekTablets += tablets;
    }
    f.WeekTabletsText = WeekTotalText(double(float(weekTablets)));
}

void TScheduleDisplay::FollowClinicStrength(TScheduleFields& f, double defaultPillStrength) {
    // A previous strength above 0 wins over the clinic's default. Otherwise the milligrams stay
    // and only the tablets are worked out again.
    if (f.PrevPillStrength > 0) return;
    f.PillStrength = float(defaultPillStrength);
    f.StrengthText = PillStrengthText(defaultPillStrength);
    MgToTablets(f);
}
