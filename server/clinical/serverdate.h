#pragma once
// The server's date forms. A server date is a number whose integer part is year − 1700, month
// and day (7 digits) and whose fraction is the time as HHMMSS with trailing zeros dropped
// ("3261221.143" is 21 Dec 2026 14:30). Date texts are the clinic's short dates "MM/DD/YYYY";
// texts coming from workstations are read leniently (see ParseDateText).

#include <QDateTime>
#include <QString>

namespace ServerDate {

QString FromDate(const QDate& date);
QString FromDateTime(const QDateTime& when);
// An invalid QDateTime when the text is not in server date form (time part optional).
QDateTime ToDateTime(const QString& text);
// "MM/DD/YYYY".
QString DateText(const QDate& date);
// Reads a date as workstations and the demo send it: a server date, "M/D/YYYY", "M/D/YY"
// (years 00-49 are 20xx, 50-99 19xx), or "YYYY-MM-DD"; anything after "@" or a space (a time)
// is ignored. Invalid QDate when none of these fits.
QDate ParseDateText(const QString& text);
// Today and now as the server sees them: the host's local wall clock, labelled UTC like every
// server date so that no time-zone lookup is needed.
QDateTime Now();

} // namespace ServerDate
