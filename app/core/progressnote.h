#pragma once
// The visit's progress note on the server: the checks before the editor opens, submitting the
// edited text (the signature code checked, the note created unsigned, its co-signer chosen),
// filing it at completion or closing (its location, then the signature) and the pending
// consults an intake note may resolve. One note per visit; NoteId names it from its creation
// until it is resolved or deleted.
//
// The signature code is only ever a parameter here: it is passed in by the caller, which holds it
// in the signature edit, and is never stored, logged or shown. The call history masks it.
//
// Questions and warnings go through TopMessageBox; server errors reach the caller as
// EBrokerError. User-interface thread only.

#include "filingcalls.h"
#include "visittype.h"

#include <QString>
#include <QStringList>
#include <functional>

class TPatientSession;
struct TClinicConfiguration;

enum class TNoteOpenStop { None, NoIndication, NoVisitType };

// Before "Inta&ke Note" or "Inte&rim Note" opens the editor: the indication must have a text
// and a code, and a visit type must be chosen unless "Do not file data for this visit" is
// ticked. Warns and answers where the user is sent.
// The first of those checks, which the discharge note makes alone: false after the warning.
bool CheckNoteIndication(const TClinicConfiguration& clinic, const QString& indicationText,
                         const QString& indicationCode);
TNoteOpenStop CheckNoteOpening(const TClinicConfiguration& clinic, const QString& indicationText,
                               const QString& indicationCode, TVisitType visitType, bool doNotFile);

enum class TNoteSubmitStop {
    None,
    RetypeCode,        // the code was refused: the edit is emptied and focused
    SignatureDeclined, // no code and no save without one: the edit is focused
    DischargeDeclined,
};

struct TNoteSubmission {
    QString SignatureCode;
    TVisitType VisitType = TVisitType::None;
    bool DoNotFile = false;
    // The editor's lines, read when the note is created (a discharge text is generated first).
    std::function<QStringList()> Lines;
    // A discharge note whose text was not generated yet: generate it now.
    std::function<void()> GenerateDischargeText;
    bool DischargeTextGenerated = true;
    // The co-signer's choice for the created note (ChooseNoteCosigner in the window); unset:
    // no co-signer is asked for.
    std::function<void(const QString& noteTitle)> ChooseCosigner;
};

struct TNoteSubmitResult {
    TNoteSubmitStop Stop = TNoteSubmitStop::None;
    bool Created = false;
    bool Discharge = false; // "d/c from clinic" is to be ticked
};

// "&Submit Note": "KXPL SIGCHECK", the questions, SetEClinic, "NTQ CREATE RECORD" with the
// editor's lines (NoteId set) and the co-signer's choice for NoteTitle.
TNoteSubmitResult SubmitNote(TPatientSession& session, const TNoteSubmission& submission,
                             TFilingCalls& calls = BrokerFilingCalls());

// "NTQ UPDATE RECORD" of these fields; true when the server answers with a first piece above 0.
bool UpdateNoteRecord(const QString& noteId, const TListElements& fields,
                      TFilingCalls& calls = BrokerFilingCalls());

// The text list of "NTQ CREATE RECORD": one element per line, subscript "TEXT",i,0, each line
// as plain text with a tab width of 8.
TListElements NoteTextList(const QStringList& lines);

// The note's location ("NTQ UPDATE RECORD"), then its signature with the scrambled code (empty
// when the note was saved without one); NoteFiled is set then. False when the location update
// was refused (warned about): the note stays as it was.
bool FileNote(TPatientSession& session, const QString& signatureCode,
              TFilingCalls& calls = BrokerFilingCalls());

// The pending consults the signed intake note may resolve: none when the clinic has consults
// off or the server lists none; the lines as the server sends them otherwise.
QStringList PendingConsults(const TPatientSession& session,
                            TFilingCalls& calls = BrokerFilingCalls());

// "There are pending anticoagulation consults..." answered Yes.
bool AskResolveConsults();

// The consult "&OK" resolves: the only line's, or the highlighted line's (`highlighted` -1 for
// none) consult identifier; empty after the "Choose Consult" warning when several are listed
// and none is highlighted.
QString ChosenConsult(const QStringList& lines, int highlighted);

// "KXPL CONCOMP" for the consult with the note; the outcome is shown. True when completed
// (NoteId is then emptied: the note is resolved).
bool CompleteConsult(TPatientSession& session, const QString& consultId,
                     TFilingCalls& calls = BrokerFilingCalls());

namespace NoteFlowText {
inline const QString IncompleteCaption = QStringLiteral("Incomplete Encounter Information");
inline const QString NoVisitType = QStringLiteral("Please complete EVX Data before entering note.");
inline const QString RetypeCode = QStringLiteral("Please retype your signature code");
inline const QString RetypeCodeCaption = QStringLiteral("Invalid Signature Code");
inline const QString SaveUnsigned =
    QStringLiteral("Would you like to save your note without signing?");
inline const QString SaveUnsignedCaption = QStringLiteral("Save Without Signature?");
inline const QString ConfirmDischarge =
    QStringLiteral("Sending a Discharge note will also inactivate patient from anticoagulation "
                   "clinic.  Send Note?");
inline const QString ConfirmDischargeCaption = QStringLiteral("Confirm Discharge");
inline const QString LocationRefused = QStringLiteral(
    "Problem encountered assigning a cosigner.\r\nPlease check in Tollan for the status of this "
    "note.");
inline const QString LocationRefusedCaption = QStringLiteral("Problem Assigning Cosigner");
inline const QString PendingConsults = QStringLiteral(
    "There are pending anticoagulation consults.\r\nDo you want to resolve with the same note?");
inline const QString PendingConsultsCaption = QStringLiteral("Pending Consult(s)");
inline const QString ChooseConsult = QStringLiteral("Please highlight consult to complete");
inline const QString ChooseConsultCaption = QStringLiteral("Choose Consult");
inline const QString ConsultCompleted = QStringLiteral("Consult completed; alert sent.");
inline const QString ConsultCompletedCaption = QStringLiteral("Consult Complete");
inline const QString ConsultIncomplete = QStringLiteral("Unable to complete consult.");
inline const QString ConsultIncompleteCaption = QStringLiteral("Consult Incomplete");
} // namespace NoteFlowText
