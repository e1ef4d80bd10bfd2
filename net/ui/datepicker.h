#pragma once
// The window's date pickers show a day as its other date fields do: month, day and a two-digit
// year ("03/02/26"), the short form of 8 characters, whatever the user's locale would show.
// User-interface thread.

#include <QString>

class QDateEdit;

// "MM/dd/yy".
QString WindowDateFormat();
void UseWindowDateFormat(QDateEdit& picker);
