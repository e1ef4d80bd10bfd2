#pragma once
// TNoteActions: the progress note's buttons on the Exit page, run for the main window. Opening
// writes the program's text into the editor (IntakeNoteText or InterimNoteText from what the
// window gathers) and keeps it as GeneratedNoteText, so that the text follows changes of the
// entry until the user edits it; "&Submit Note" creates the note (progressnote.h) and chooses
// its co-signer; completion and closing file it; a filed intake note may resolve a pending
// consult before the program ends. The discharge note starts from its reasons and the text
// "&View/Edit" writes for the ticked one (dischargenote.h).
//
// The window, the page and the session outlive the object. User-interface thread only.

#include "filingcalls.h"
#include "notetext.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QPushButton;
class QWidget;
class TPatientSession;
class TfraExit;

struct TNoteWindowSeams {
    // What the window's pages hold for the note's text.
    std::function<TNoteInput()> NoteInput;
    // The indication's text as the top panel shows it, and its focus.
    std::function<QString()> IndicationText;
    std::function<void()> FocusIndication;
    // "d/c from clinic" ticked by a discharge note.
    std::function<void()> TickDischarge;
    // The co-signer's choice for a created note (default: the co-signer dialog).
    std::function<void(const QString& noteTitle)> ChooseCosigner;
    bool ScreenReaderRunning = false;
    TFilingCalls* Calls = nullptr; // default: BrokerFilingCalls()
};

class TNoteActions : public QObject {
    Q_OBJECT
public:
    TNoteActions(TPatientSession& session, TfraExit& page, TNoteWindowSeams seams,
                 QObject* parent = nullptr);

    // "Inta&ke Note" and "Inte&rim Note".
    void btnIntakeNoteClick();
    void btnInterimNoteClick();
    // `btnDCsign`: "&Submit Note" submits; "&Sign Note" first shows the signature edit.
    void btnDCsignClick();
    // "D&/C Note": the discharge note opens on its reasons.
    void btnDCstartClick();
    // `btnDC`: "&Cancel" drops the open note without a server call; "&View/Edit" writes the
    // discharge text for the ticked reason into the editor.
    void btnDCClick();
    // The editor changed: with the reason "other" the note may be submitted only once it says
    // more than the generated text.
    void memDCnoteChange();
    // The discharge note's "X".
    void btnDCGCloseClick();
    // Enter in the signature edit submits.
    void edtSigDCKeyPress();
    // The Exit page is shown: an unedited note follows the entry, and a new patient's intake note
    // opens by itself once the indication and the visit type are known.
    void ExitPageShown();

    // The note step of the completion: location and signature, then for an intake note the
    // pending consults are offered.
    void FileNote();
    // A consult is listed for resolution: the program stays open on the consult panel.
    bool ConsultPending() const;
    // "Yes" to "File Progress Note?" at closing: location and signature; the window is going,
    // so no consult is offered.
    void FileNoteAtClosing();
    // The consult panel's "&OK" and "&Cancel"; both end with the window's closing.
    void btnConsultClick();
    void btnCanConClick();

    // A note was created for this visit (filed, saved or deleted since).
    bool NoteCreated() const { return FNoteCreated; }

    // The editor's whole text right after the program wrote it.
    QString GeneratedNoteText;
    // The button that opened the editor; the focus returns there.
    QPointer<QWidget> ReturnFocus;
    // The discharge note's generated text, and whether it was written into the editor.
    QString DischargeText;
    bool DischargeTextReady = false;

signals:
    // The consult was resolved or dismissed: the window closes.
    void CloseRequested();

private:
    bool OpenNote(bool intake, QPushButton* pressed);
    bool DischargeOpen() const;
    bool GenerateDischargeText();
    void ClearDischarge();
    void WriteNote(bool intake);
    void CloseEditor();
    bool NoteIsUnedited() const;
    TFilingCalls& Calls() const;

    TPatientSession& FSession;
    TfraExit& FPage;
    TNoteWindowSeams FSeams;
    // One note per visit: once one was created the note buttons stay disabled.
    bool FNoteCreated = false;
};
