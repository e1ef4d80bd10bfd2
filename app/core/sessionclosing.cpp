/*
 * Runs the closing steps in a fixed order: the unlock, the note question, then the clearing of the
 * chart; a broker error in one step skips those after it.
 */
#include "sessionclosing.h"

#include "kxnet.h"
#include "messagebox.h"
#include "rpcnames.h"

void CloseSession(TPatientSession& session, const std::function<void()>& fileNote,
                  TClosing closing) {
    if (!session.NewPatient) CallRemote(Rpc::Kxpl1Unlock, {session.PatientId});
    if (!session.NoteId.isEmpty() && !session.NoteFiled && closing == TClosing::Attended) {
        const int answer = TopMessageBox(ClosingText::FileNote, ClosingText::FileNoteCaption,
                                         MsgBox::IconQuestion | MsgBox::YesNo);
        if (answer == MsgBox::IdYes) {
            if (fileNote) fileNote();
        } else {
            CallRemote(Rpc::NtqDeleteRecord, {session.NoteId});
            // Cleared only after the delete call has returned, so a broker error leaves the id in
            // the session.
            session.NoteId.clear();
        }
    }
    session.Chart.Clear();
}
