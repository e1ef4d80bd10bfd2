#pragma once
// The dosing calendar of the completed-visit letter: one cell a day from the letter's date to the
// next draw, each with that weekday's dose from the weekly schedule as the letter's table prints
// it ("1½ tablets", "= 7.5 mg"), the hold days "NO warfarin", the adjustment dose on the day it
// is taken, and the draw day marked. CalendarFault says whether every cell's tablets at the
// strength make its milligrams; a calendar that fails it is not printed. Plain functions.

#include <QDate>
#include <QList>
#include <QString>
#include <array>

struct TCalendarInput {
    QDate From, To;                           // the letter's date and the next draw
    std::array<QString, 7> DayTablets, DayMg; // as the day fields show them, Sunday first
    double Strength = 5;
    int HoldDays = 0;    // hold from the letter's date for that many days; 0: no hold
    QString TakeTablets; // the adjustment dose taken on the letter's date; empty: none
};

struct TCalendarCell {
    QDate Day;
    QString TabletsText; // as the letter prints it ("1½", "0")
    double Tablets = 0;
    QString MgText;
    bool Hold = false; // no warfarin on this day (held, or a day of the schedule without any)
    bool DrawDay = false;

    QString FirstText() const;  // "1½ tablets", "1 tablet", "NO warfarin"
    QString SecondText() const; // "= 7.5 mg", or empty
};

namespace CalendarText {
inline const QString NoWarfarin = QStringLiteral("NO warfarin");
inline const QString DrawTag = QStringLiteral("INR test");
// A dosing calendar longer than this is not printed (the next draw is months away).
inline constexpr int MostDays = 120;
} // namespace CalendarText

// Empty when the draw is not after the letter's date or too far off.
QList<TCalendarCell> BuildDosingCalendar(const TCalendarInput& input);
// Empty when every cell is right: a dose cell's tablets times the strength give its milligrams
// (to the rounding of the printed tablets) and no cell gives milligrams without tablets or
// tablets without milligrams. Otherwise the first cell that is wrong, and why.
QString CalendarFault(const QList<TCalendarCell>& cells, double strength);
// The report's calendar lines, the tablets drawn in `colour` (#rrggbb).
QString CalendarLines(const QList<TCalendarCell>& cells, const QString& colour);
// A figure as the letter prints it: up to two decimals, none when whole ("7.5", "10").
QString CalendarNumber(double value);
