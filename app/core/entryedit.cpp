/*
 * Builds the numbered list that corrects a filed flowsheet entry, sends it, and then updates the
 * row in the session. ComposeEntryLog only assembles values from its two arguments, so the list
 * can be made without a session or a server. FileEntryEdit checks the row, asks the user,
 * composes, calls the server and applies the same values locally, in that order.
 */
#include "entryedit.h"

#include "filingcalls.h"
#include "kxfn.h"
#include "messagebox.h"
#include "patientsession.h"
#include "rpcnames.h"
#include "visitentry.h"

namespace {

bool Asked(const QString& text, const QString& caption) {
    return TopMessageBox(text, caption, MsgBox::IconQuestion | MsgBox::YesNo) == MsgBox::IdYes;
}

QString ShortDateTime(const QDateTime& when) {
    return TVisitEntry::DateText(when.date()) + u' ' + when.toString(QStringLiteral("HH:mm"));
}

} // namespace

TEntryLog ComposeEntryLog(const TEntryLogInput& input, const TEntryEditForm& form) {
    using namespace EntryEditText;
    TEntryLog log;
    log.EditDate = TVisitEntry::DateText(form.Date);
    log.Comments = form.MemoLines;
    const QString today = TVisitEntry::DateText(input.Now.date());
    if (form.RemoveComplications) {
        log.Comments << ComplicationsDeletedBy + input.UserShortName + QStringLiteral(" on ") +
                            today;
        log.RemoveComplications = QStringLiteral("0");
    }
    if (form.DeleteEntry) {
        log.Comments << DeletedBy + input.UserShortName + QStringLiteral(" on ") + today;
    } else {
        log.Comments << EditedBy + input.UserShortName + QStringLiteral(" - ") +
                            ShortDateTime(input.Now);
        // An entry without a disposition gets no empty line for it.
        if (!input.HeldDisposition.isEmpty()) log.Comments << input.HeldDisposition;
    }
    // Eight values take numbers 0 to 7, the last being the comment count, so every signed line
    // must already be in log.Comments here. One memo line on an edited entry with a held
    // disposition makes three comments: the count is "3" and they take numbers 8 to 10.
    const QStringList fixed{
        input.PatientId, input.EntryNumber, log.EditDate, form.Inr,
        form.Notice,     form.WeeklyDose,   input.UserId, QString::number(log.Comments.size())};
    // Each number is the list's size before the append, which lets the comment loop below carry on
    // without a gap.
    for (const QString& value : fixed)
        log.Elements.append({QString::number(log.Elements.size()), value});
    for (const QString& line : log.Comments)
        log.Elements.append({QString::number(log.Elements.size()), line});
    return log;
}

bool FileEntryEdit(TPatientSession& session, const TEntryEditForm& form, const QDateTime& now,
                   TFilingCalls& calls) {
    TFlowsheet& flowsheet = session.Flowsheet;
    // The edit row counts from 1 and the entries from 0. A row of 0 becomes -1 and is turned away
    // before any question is asked.
    const int e = flowsheet.EditRow() - 1;
    if (e < 0 || e >= flowsheet.EntryCount()) return false;
    if (!Asked(EntryEditText::Apply, EntryEditText::ApplyCaption)) return false;
    const TEntryLog log = ComposeEntryLog(
        {session.PatientId, PieceAt(flowsheet.FlowsheetEntries()[e], u'^', 2), session.UserId,
         session.UserShortName, flowsheet.HeldDisposition().Line, now},
        form);
    // The call receives this list's address, so the list has to live until the call returns.
    TSubscriptList list(log.Elements);
    calls.Remote(Rpc::Kxpl1Log, {TypedValue::ObjectValue(&list), log.RemoveComplications});
    // Reached only when the call did not throw. The row receives the composed comments, signed
    // lines included, so it shows what was sent.
    flowsheet.ApplyEdit({log.EditDate, form.Inr, form.Notice, form.WeeklyDose, log.Comments,
                         form.RemoveComplications});
    return true;
}

bool ConfirmEntryDelete() {
    return Asked(EntryEditText::Delete, EntryEditText::DeleteCaption);
}
