#pragma once
// The key filters of the visit entry's fields: each takes the typed character (backspace is
// '\b', Enter '\r') and tells whether the field accepts it. Digits are the ASCII ones, the decimal
// separator is the user's, and characters with codes above 127 are refused by every filter.

#include <QChar>
#include <QString>

// The field a key goes into: its text and the selection the key replaces (length 0: the caret).
struct TKeyTarget {
    QString Text;
    int SelectionStart = 0, SelectionLength = 0;
    // The text after the key replaced the selection at the caret.
    QString WithKey(QChar key) const;
};

namespace NumericKeys {
inline constexpr QChar Backspace = u'\b';
inline constexpr QChar Enter = u'\r';

// A tablet or milligram day: digits and one decimal separator in the field.
bool DayFieldKey(const TKeyTarget& field, QChar key);
// The new INR (2 decimals) and the new HCT (1 decimal): a digit or the separator passes when the
// resulting text reads as a number (a lone separator reads as 0) with at most `decimals` after
// its separator.
bool NumericKeyFilter(const TKeyTarget& field, QChar key, int decimals);
// The outside lab's location: letters, digits, space and comma.
bool LabLocationKey(QChar key);
// The location as it is kept: a line feed becomes a space, a carriage return is dropped.
QString LabLocationText(const QString& text);
// The outside lab's phone and fax: digits, "(", ")", "-", "X" and "x".
bool LabPhoneKey(QChar key);
// The goal choice: Enter, "-", digits, "O", "o" and the decimal separator.
bool GoalKey(QChar key);
// The other goal's minimum and maximum: digits and the decimal separator.
bool GoalLimitKey(QChar key);
} // namespace NumericKeys
