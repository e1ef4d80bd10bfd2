#pragma once
// The starting weekly schedule as the "New Flow Sheet Entry" page shows it: the fourteen day
// fields (tablets and milligrams, Sunday first), the two totals, the strength text and the
// group caption, from what the last flowsheet entry handed over. The day fields keep their
// texts in the form the day-field change rule leaves them (two decimals at most, none when the
// first decimal is "0"); the converted side is computed at single precision, as the schedule
// keeps its values; totals show as many decimals as WeekTotalDecimals gives.
// Plain values; the user's locale gives the decimal separator.

#include "flowsheethandover.h"

#include <QString>
#include <array>

struct TScheduleFields {
    std::array<QString, 7> DayTablets, DayMg;
    QString WeekTabletsText, WeekMgText;
    QString Caption;
    QString StrengthText;
    float PillStrength = 5;
    float PrevPillStrength = 0;
    bool RecordWeeklyDose = true;
};

class TScheduleDisplay {
public:
    static TScheduleFields Start(const TScheduleStart& start);
    // The tablets follow the milligrams at the strength in force.
    static void MgToTablets(TScheduleFields& fields);
    // A new patient's clinic changed: unless a strength was chosen, the new clinic's default
    // becomes the strength and the tablets follow it.
    static void FollowClinicStrength(TScheduleFields& fields, double defaultPillStrength);

    // 0, 1 or 2: the decimals a weekly total shows with (35 -> 0, 17.5 -> 1, 17.25 -> 2,
    // 17.05 -> 2).
    static int WeekTotalDecimals(double total);
    // The total in number format (group separators) with WeekTotalDecimals decimals.
    static QString WeekTotalText(double total);
    // A value as plain decimal text with up to 15 significant digits.
    static QString PlainText(double value);
    // A day field's text after its change rule: empty becomes "0"; two or more decimals are
    // rewritten with six significant digits, without decimals when the first one is "0", else
    // with two.
    static QString DayFieldText(const QString& text);
    // A day field read as a number: a lone decimal separator or an unreadable text reads as 0.
    static float DayValue(const QString& text);
};
