/*
 * Carries the visit's note through its server calls, keeping its progress in the session.
 * SubmitNote creates the record and puts the server's answer in NoteId; FileNote and
 * CompleteConsult send that id, so they must come after it. The opening checks leave the session
 * alone and only warn and report where to stop. Most answers are read with value(0), so an empty
 * answer counts as a refusal and not as an out-of-range access.
 */
#include "progressnote.h"

#include "clinicconfig.h"
#include "kxfn.h"
#include "messagebox.h"
#include "patientsession.h"
#include "rpcnames.h"
#include "scrambler.h"
#include "visitcompletion.h"

namespace {

constexpr int Warning = MsgBox::IconWarning | MsgBox::Ok;
constexpr int NoteTabWidth = 8;

bool Asked(const QString& text, const QString& caption) {
    return TopMessageBox(text, caption, MsgBox::IconQuestion | MsgBox::YesNo) == MsgBox::IdYes;
}

// Joins location, date-time and service category with semicolons as the last argument of the
// create call. SubmitNote builds it after SetEClinic has been given the encounter, so it reads the
// encounter as it stands then.
QString VisitText(const TPatientSession& session) {
    return session.Encounter.EncounterLocation + u';' + session.EncounterDateTime + u';' +
           session.Encounter.ServiceCategory;
}

} // namespace

bool UpdateNoteRecord(const QString& noteId, const TListElements& fields, TFilingCalls& calls) {
    // The list is passed by pointer, so it has to be a named local that lives until the call
    // returns.
    TSubscriptList list(fields);
    const QStringList answer =
        calls.Remote(Rpc::NtqUpdateRecord, {noteId, TypedValue::ObjectValue(&list)});
    // The first ^ piece decides: "1^text" gives 1 and true, while "0^text" gives false. An empty
    // answer or a piece that is no number falls back to 0 and is false too.
    return TextToNumberOr(PieceAt(answer.value(0), u'^', 1), 0) > 0;
}

bool CheckNoteIndication(const TClinicConfiguration& clinic, const QString& indicationText,
                         const QString& indicationCode) {
    if (!indicationText.isEmpty() && !indicationCode.isEmpty()) return true;
    TopMessageBox(CompletionText::NoIndication(clinic.CodingSystem()),
                  NoteFlowText::IncompleteCaption, Warning);
    return false;
}

TNoteOpenStop CheckNoteOpening(const TClinicConfiguration& clinic, const QString& indicationText,
                               const QString& indicationCode, TVisitType visitType,
                               bool doNotFile) {
    // The indication comes first, and its failure returns at once, so the user sees one warning at
    // a time.
    if (!CheckNoteIndication(clinic, indicationText, indicationCode))
        return TNoteOpenStop::NoIndication;
    // A throwaway encounter: SetVisitType fills it only so that the resulting code can be looked
    // at, and the session's own encounter stays untouched until SubmitNote.
    TEncounterClass encounter;
    SetVisitType(encounter, visitType, doNotFile, clinic);
    if (encounter.VisitTypeCode.isEmpty() && !doNotFile) {
        TopMessageBox(NoteFlowText::NoVisitType, NoteFlowText::IncompleteCaption, Warning);
        return TNoteOpenStop::NoVisitType;
    }
    return TNoteOpenStop::None;
}

TNoteSubmitResult SubmitNote(TPatientSession& session, const TNoteSubmission& in,
                             TFilingCalls& calls) {
    const bool signedNow = !in.SignatureCode.isEmpty();
    // The check is sent even for an empty code, but its answer counts only when a code was typed;
    // without one the user is asked about saving unsigned instead.
    const bool valid = calls.Remote(Rpc::KxplSigcheck, {in.SignatureCode}).value(0) == u"1";
    if (signedNow && !valid) {
        TopMessageBox(NoteFlowText::RetypeCode, NoteFlowText::RetypeCodeCaption, Warning);
        return {TNoteSubmitStop::RetypeCode};
    }
    if (!signedNow && !Asked(NoteFlowText::SaveUnsigned, NoteFlowText::SaveUnsignedCaption))
        return {TNoteSubmitStop::SignatureDeclined};
    // Dereferenced without a test, so a clinic configuration must be loaded before a note is
    // submitted.
    const TClinicConfiguration& clinic = *session.Clinic;
    const bool discharge = session.NoteTitle == clinic.DischargeNoteTitle;
    if (discharge) {
        if (!Asked(NoteFlowText::ConfirmDischarge, NoteFlowText::ConfirmDischargeCaption))
            return {TNoteSubmitStop::DischargeDeclined};
        // Has to run before in.Lines() is read below, or the created note would lack the generated
        // text.
        if (!in.DischargeTextGenerated && in.GenerateDischargeText) in.GenerateDischargeText();
    }
    SetEClinic(session.Encounter, in.VisitType, in.DoNotFile, clinic);
    // Without a Lines callback the note is created with an empty text list.
    TSubscriptList text(NoteTextList(in.Lines ? in.Lines() : QStringList()));
    session.NoteId = calls
                         .Remote(Rpc::NtqCreateRecord,
                                 {session.PatientId, session.NoteTitle, QString(), QString(),
                                  QString(), TypedValue::ObjectValue(&text), VisitText(session)})
                         .value(0);
    // A newly created record has neither its location nor its signature yet; FileNote sets the
    // flag once both calls have gone through.
    session.NoteFiled = false;
    if (in.ChooseCosigner) in.ChooseCosigner(session.NoteTitle);
    return {TNoteSubmitStop::None, true, discharge};
}

// Subscripts count from 1: two lines become "TEXT",1,0 and "TEXT",2,0. No lines give an empty
// list.
TListElements NoteTextList(const QStringList& lines) {
    TListElements list;
    list.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        list.append(
            {QStringLiteral("\"TEXT\",%1,0").arg(i + 1), PlainText(lines[i], NoteTabWidth)});
    return list;
}

bool FileNote(TPatientSession& session, const QString& signatureCode, TFilingCalls& calls) {
    // The fallback location is written into the session, not just into this call, so later readers
    // of the encounter see it as well.
    if (session.Encounter.EncounterLocation.isEmpty())
        session.Encounter.EncounterLocation = session.Clinic->NoFileLocation;
    const QString location = session.Encounter.EncounterLocation;
    // The same location goes into both fields. This comes before the signature, so a refusal
    // leaves the note unsigned and NoteFiled unchanged.
    if (!UpdateNoteRecord(
            session.NoteId,
            {{QStringLiteral("(1205)"), location}, {QStringLiteral("(1211)"), location}}, calls)) {
        TopMessageBox(NoteFlowText::LocationRefused, NoteFlowText::LocationRefusedCaption, Warning);
        return false;
    }
    calls.Remote(Rpc::NtqSignRecord, {session.NoteId, ScrambleText(signatureCode)});
    // Reached only when the signing call did not throw; an EBrokerError leaves the flag as it was.
    session.NoteFiled = true;
    return true;
}

QStringList PendingConsults(const TPatientSession& session, TFilingCalls& calls) {
    if (!session.Clinic || session.Clinic->ConsultEnabled == 0) return {};
    const QStringList lines =
        calls.Remote(Rpc::KxplxConsult, {session.PatientId, session.Clinic->ConsultService});
    // A first line of exactly "0" is the server's way of listing none; it must not be shown as a
    // consult.
    if (lines.isEmpty() || lines.first() == u"0") return {};
    return lines;
}

bool AskResolveConsults() {
    return Asked(NoteFlowText::PendingConsults, NoteFlowText::PendingConsultsCaption);
}

QString ChosenConsult(const QStringList& lines, int highlighted) {
    // A single line is taken whatever is highlighted. With several, the index counts from 0, so 3
    // of three lines is out of range and warns just as -1 does.
    if (lines.size() == 1) return PieceAt(lines.first(), u'^', 2);
    if (highlighted >= 0 && highlighted < lines.size()) return PieceAt(lines[highlighted], u'^', 2);
    TopMessageBox(NoteFlowText::ChooseConsult, NoteFlowText::ChooseConsultCaption, Warning);
    return {};
}

bool CompleteConsult(TPatientSession& session, const QString& consultId, TFilingCalls& calls) {
    const bool completed =
        calls.Remote(Rpc::KxplConcomp, {consultId, session.NoteId, session.UserId}).value(0) ==
        u"1";
    if (completed) {
        TopMessageBox(NoteFlowText::ConsultCompleted, NoteFlowText::ConsultCompletedCaption,
                      Warning);
        // Emptied only on success; after a failure the id still names the note, so it can still be
        // filed.
        session.NoteId.clear();
    } else {
        TopMessageBox(NoteFlowText::ConsultIncomplete, NoteFlowText::ConsultIncompleteCaption,
                      Warning);
    }
    return completed;
}
