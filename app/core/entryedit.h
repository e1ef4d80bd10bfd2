#pragma once
// Correcting a filed flowsheet entry. An edit files at once with "KXPL1 LOG": a list of patient,
// entry number, edit date, INR, notice, weekly dose, user, N and the N comment lines, and "0" as
// a second parameter when the entry's complications go. The comment lines are the edit memo's,
// then the signed lines: "Complication entry deleted by: " when the complications go, and either
// "Entry deleted by: " or "Edited by: " followed by the disposition held aside while editing.
// A filed edit changes the session's flowsheet in place; the server's answer is not read.
//
// Messages go through TopMessageBox; server errors are the broker's EBrokerError and leave the
// flowsheet as it was. User-interface thread only.

#include "filinglist.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TFilingCalls;
class TPatientSession;

// What the edit group holds when "&OK" is pressed.
struct TEntryEditForm {
    QDate Date;
    QString Inr, Notice, WeeklyDose;
    QStringList MemoLines;
    bool DeleteEntry = false;
    bool RemoveComplications = false;
};

// What an edit files.
struct TEntryLog {
    QString EditDate; // short date
    QStringList Comments;
    TListElements Elements;
    QString RemoveComplications; // "0" or empty
};

struct TEntryLogInput {
    QString PatientId, EntryNumber, UserId, UserShortName;
    QString HeldDisposition; // empty when the entry has none
    QDateTime Now;
};

TEntryLog ComposeEntryLog(const TEntryLogInput& input, const TEntryEditForm& form);

// "&OK" for the row the session's flowsheet is editing: asks "Apply Changes" and, on Yes, files
// the edit and gives the row the filed values. False when declined or no row is being edited.
bool FileEntryEdit(TPatientSession& session, const TEntryEditForm& form, const QDateTime& now,
                   TFilingCalls& calls);

// Asks before a delete; true on Yes.
bool ConfirmEntryDelete();

namespace EntryEditText {
inline const QString ApplyCaption = QStringLiteral("Apply Changes");
inline const QString Apply = QStringLiteral("This will change the file NOW.  OK?");
inline const QString DeleteCaption = QStringLiteral("Delete Flowsheet Entry");
inline const QString Delete = QStringLiteral(
    "This will delete the flow sheet entry associated with this specific date.  OK?");
inline const QString EditedBy = QStringLiteral("Edited by: ");
inline const QString DeletedBy = QStringLiteral("Entry deleted by: ");
inline const QString ComplicationsDeletedBy = QStringLiteral("Complication entry deleted by: ");
} // namespace EntryEditText
