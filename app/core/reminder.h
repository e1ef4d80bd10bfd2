#pragma once
// The patient's reminder, set on the Demographics page: "&OK" checks the text and the date and
// sets it (the record write-back files it with the visit, or "KXPL2 REMIND" at once when the
// user leaves straight away); "C&lear Reminder" takes it away, and the write-back then files
// none. Boxes go through TopMessageBox; server errors reach the caller as EBrokerError.
// User-interface thread only.

#include "filingcalls.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TPatientSession;

enum class TReminderCheck { Accepted, NoText, NotInFuture };

// "&OK"'s checks, warning as they refuse: a text, and a date after today.
TReminderCheck CheckReminder(const QStringList& lines, const QDate& date, const QDate& today);

// The reminder exists (ReminderState 1) with this date and text, for the write-back.
void SetReminder(TPatientSession& session, const QDate& date, const QStringList& lines);
// No reminder: state 0, no date, no text.
void ClearReminder(TPatientSession& session);
// "KXPL2 REMIND" with the session's reminder.
void FileReminder(const TPatientSession& session, TFilingCalls& calls = BrokerFilingCalls());

namespace ReminderText {
inline const QString SetCaption = QStringLiteral("Set &Reminder");
inline const QString ViewCaption = QStringLiteral("View &Reminder");
inline const QString Spoken = QStringLiteral("Enter the date of the Reminder.");
inline const QString NoText = QStringLiteral("Please enter the reminder text");
inline const QString NoTextCaption = QStringLiteral("Reminder Text Needed");
inline const QString NotInFuture = QStringLiteral("Reminder date must be in the future");
inline const QString NotInFutureCaption = QStringLiteral("Future Dates Only");
inline const QString Set = QStringLiteral("Reminder Set");
inline const QString SetCaptionBox = QStringLiteral("Reminder Complete");
inline const QString ExitNow = QStringLiteral("Do you want to EXIT the program at this time?");
inline const QString ExitNowCaption = QStringLiteral("Exit Now?");
inline const QString Cleared = QStringLiteral("Reminder will be eliminated upon completion.");
inline const QString ClearedCaption = QStringLiteral("Reminder Cleared");
} // namespace ReminderText
