/*
 * Checks a reminder, keeps it in the session and sends it to the server. SetReminder does no
 * checking of its own, so callers need an Accepted from CheckReminder first.
 */
#include "reminder.h"

#include "messagebox.h"
#include "patientsession.h"
#include "rpcnames.h"

namespace {

void Warn(const QString& text, const QString& caption) {
    TopMessageBox(text, caption, MsgBox::IconWarning | MsgBox::Ok);
}

} // namespace

TReminderCheck CheckReminder(const QStringList& lines, const QDate& date, const QDate& today) {
    // Lines holding only blanks count as no text.
    if (lines.join(QString()).trimmed().isEmpty()) {
        Warn(ReminderText::NoText, ReminderText::NoTextCaption);
        return TReminderCheck::NoText;
    }
    // Today itself is refused; tomorrow is the earliest date accepted.
    if (!date.isValid() || date <= today) {
        Warn(ReminderText::NotInFuture, ReminderText::NotInFutureCaption);
        return TReminderCheck::NotInFuture;
    }
    return TReminderCheck::Accepted;
}

void SetReminder(TPatientSession& session, const QDate& date, const QStringList& lines) {
    session.ReminderState = 1;
    session.Record.ReminderDate = TVisitEntry::DateText(date);
    session.Record.ReminderText = lines;
}

void ClearReminder(TPatientSession& session) {
    session.ReminderState = 0;
    session.Record.ReminderDate.clear();
    session.Record.ReminderText.clear();
}

void FileReminder(const TPatientSession& session, TFilingCalls& calls) {
    // The lines travel as one parameter: "a" and "b" are sent as "a^b".
    calls.Remote(Rpc::Kxpl2Remind, {session.PatientId, session.Record.ReminderDate,
                                    session.Record.ReminderText.join(u'^')});
}
