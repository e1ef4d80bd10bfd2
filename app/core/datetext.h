#pragma once
// The date texts the server sends and the window shows: "12/21/26", "12/21/2026", optionally
// followed by "@" and a time ("12/21/26@08:00"). Month first, as the server writes them; a
// two-digit year 00-49 is 20xx, 50-99 is 19xx. Texts in another form are read with the locale's
// short date format. Pure functions; an unreadable text gives an invalid QDate, never a throw.

#include <QDate>
#include <QString>
#include <QStringView>

QDate ReadDateText(QStringView text);

// 2 when `x` falls on a later calendar day than `y`, else 1 (also when either is invalid).
int CompareDay(const QDate& x, const QDate& y);

// Whole months of 30.4375 days between the two days, in either direction.
int WholeMonthsApart(const QDate& a, const QDate& b);
