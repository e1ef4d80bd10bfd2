/*
 * Carries a progress note on the Exit page from opening through editing and submission to filing
 * and the consult step. All three kinds of note share one editor, and its state is spread over the
 * captions of btnDCsign and btnDC, the session's NoteTitle and the editor's visibility; the
 * handlers branch on these, so a changed caption changes what a click does. A successful
 * submission sets FNoteCreated, which blocks further openings, and leaves the signature code in
 * the hidden edit. FileNote or FileNoteAtClosing later signs with that code and clears it on
 * success.
 */
#include "noteactions.h"

#include "dischargereasons.h"
#include "exitpage.h"
#include "frmcosign.h"
#include "noteeditor.h"
#include "patientsession.h"
#include "pellinorapplication.h"
#include "progressnote.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

TNoteActions::TNoteActions(TPatientSession& session, TfraExit& page, TNoteWindowSeams seams,
                           QObject* parent)
    : QObject(parent)
    , FSession(session)
    , FPage(page)
    , FSeams(std::move(seams)) {
    // The default is filled in only when the window gave none, so later code can pass
    // ChooseCosigner on without testing it.
    if (!FSeams.ChooseCosigner)
        FSeams.ChooseCosigner = [this](const QString& title) {
            ChooseNoteCosigner(FSession, title, frmCosign(), Calls());
        };
    TfraNoteEditor& editor = *FPage.gbxDC;
    connect(FPage.btnIntakeNote, &QPushButton::clicked, this, &TNoteActions::btnIntakeNoteClick);
    connect(FPage.btnInterimNote, &QPushButton::clicked, this, &TNoteActions::btnInterimNoteClick);
    // The handlers that use Calls() are wrapped in ShowingErrors; those connected directly make no
    // filing call.
    connect(&editor, &TfraNoteEditor::SignPressed, this,
            ShowingErrors([this] { btnDCsignClick(); }));
    connect(&editor, &TfraNoteEditor::CancelPressed, this, &TNoteActions::btnDCClick);
    connect(&editor, &TfraNoteEditor::ClosePressed, this, &TNoteActions::btnDCGCloseClick);
    connect(FPage.btnDCstart, &QPushButton::clicked, this, &TNoteActions::btnDCstartClick);
    connect(editor.memDCnote, &QPlainTextEdit::textChanged, this, &TNoteActions::memDCnoteChange);
    // Before the text is generated the reasons decide whether the note may be submitted.
    connect(editor.pnlDCTop, &TfraDischargeReasons::SubmitAllowedChanged, this,
            [this](bool allowed) {
                // The submit button is shared by all notes; the DischargeOpen test keeps the
                // reasons from switching it for an intake or interim note. Once the text is
                // generated, memDCnoteChange takes over.
                if (DischargeOpen() && !DischargeTextReady)
                    FPage.gbxDC->btnDCsign->setEnabled(allowed);
            });
    connect(editor.pnlDCTop, &TfraDischargeReasons::DischargedByUnticked, this,
            [this] { FPage.gbxDC->ShowEditor(false); });
    connect(&editor, &TfraNoteEditor::SignatureEntered, this,
            ShowingErrors([this] { edtSigDCKeyPress(); }));
    connect(FPage.btnConsult, &QPushButton::clicked, this,
            ShowingErrors([this] { btnConsultClick(); }));
    connect(FPage.btnCanCon, &QPushButton::clicked, this, &TNoteActions::btnCanConClick);
}

TFilingCalls& TNoteActions::Calls() const {
    return FSeams.Calls ? *FSeams.Calls : BrokerFilingCalls();
}

void TNoteActions::btnIntakeNoteClick() {
    OpenNote(true, FPage.btnIntakeNote);
}

void TNoteActions::btnInterimNoteClick() {
    OpenNote(false, FPage.btnInterimNote);
}

// Returns false without touching the editor when there is no clinic, a note was already created or
// CheckNoteOpening objects; a missing indication also gets the focus. Otherwise it undoes whatever
// layout the discharge note left, writes the text and shows the editor ready to submit.
bool TNoteActions::OpenNote(bool intake, QPushButton* pressed) {
    if (!FSession.Clinic || FNoteCreated) return false;
    const TNoteOpenStop stop = CheckNoteOpening(
        *FSession.Clinic, FSeams.IndicationText ? FSeams.IndicationText() : QString(),
        FPage.edtICD9->text(), FPage.CheckedVisitType(), FPage.ckbNone->isChecked());
    if (stop == TNoteOpenStop::NoIndication && FSeams.FocusIndication) FSeams.FocusIndication();
    if (stop != TNoteOpenStop::None) return false;
    TfraNoteEditor& editor = *FPage.gbxDC;
    ReturnFocus = pressed;
    editor.Clear();
    editor.pnlDCTop->hide();
    editor.btnDCGClose->hide();
    editor.ShowEditor(true);
    editor.btnDCsign->setEnabled(true);
    WriteNote(intake);
    editor.ShowSignature(true);
    editor.btnDCsign->setText(TfraNoteEditor::SubmitCaption);
    editor.btnDC->setText(TfraNoteEditor::CancelCaption);
    // ToggleExitVisible flips the view, so it is called only when the note is not yet shown; an
    // unconditional call would hide an open one.
    if (!FPage.NoteShown()) FPage.ToggleExitVisible();
    editor.show();
    // An intake note for a known patient starts at the signature; a new patient's intake note and
    // any interim note start in the text.
    if (intake && !FSession.NewPatient)
        editor.edtSigDC->setFocus();
    else
        editor.memDCnote->setFocus();
    return true;
}

void TNoteActions::WriteNote(bool intake) {
    const TNoteInput input = FSeams.NoteInput ? FSeams.NoteInput() : TNoteInput();
    const TNoteText note = intake ? IntakeNoteText(input) : InterimNoteText(input);
    FSession.NoteTitle = note.Title;
    FPage.gbxDC->ShowNote(note, FSeams.ScreenReaderRunning);
    // Read back from the editor rather than taken from the note, so NoteIsUnedited compares two
    // texts that passed through the same widget.
    GeneratedNoteText = FPage.gbxDC->Text();
}

bool TNoteActions::NoteIsUnedited() const {
    // isVisibleTo asks whether the editor is hidden within the page, so the answer holds even
    // while the page itself is not on screen.
    return FPage.gbxDC->isVisibleTo(&FPage) && FPage.gbxDC->Text() == GeneratedNoteText;
}

void TNoteActions::ExitPageShown() {
    if (FNoteCreated || !FSession.NoteId.isEmpty() || !FSession.Clinic) return;
    const TClinicConfiguration& clinic = *FSession.Clinic;
    const bool open = FPage.gbxDC->isVisibleTo(&FPage);
    if (FSession.NewPatient) {
        TEncounterClass encounter;
        // A scratch encounter, used just to learn which visit type code the ticked boxes give; the
        // session's own is not changed. An empty code or "0" counts as no visit type yet.
        SetVisitType(encounter, FPage.CheckedVisitType(), FPage.ckbNone->isChecked(), clinic);
        const bool ready = !FPage.edtICD9->text().isEmpty() && !encounter.VisitTypeCode.isEmpty() &&
                           encounter.VisitTypeCode != u"0";
        if (!ready) return;
        if (!open)
            btnIntakeNoteClick();
        else if (NoteIsUnedited())
            WriteNote(true);
        return;
    }
    // For a known patient no note is opened here. An open one is rewritten only while unedited,
    // and NoteTitle tells which text to write; a title that is neither interim nor intake is left
    // alone.
    if (!NoteIsUnedited()) return;
    if (FSession.NoteTitle == clinic.InterimNoteTitle)
        WriteNote(false);
    else if (FSession.NoteTitle == clinic.IntakeNoteTitle)
        WriteNote(true);
}

void TNoteActions::edtSigDCKeyPress() {
    TfraNoteEditor& editor = *FPage.gbxDC;
    // Set first because btnDCsignClick branches on the caption: with the "sign" caption it would
    // merely show the signature edit again.
    editor.btnDCsign->setText(TfraNoteEditor::SubmitCaption);
    // The intake and interim notes keep "&Cancel": only the discharge note's button has a
    // "&View/Edit" to return to.
    if (FSession.Clinic && FSession.NoteTitle == FSession.Clinic->DischargeNoteTitle)
        editor.btnDC->setText(TfraNoteEditor::ViewEditCaption);
    btnDCsignClick();
}

// With the "sign" caption this reveals the signature edit and turns the button into "submit"; with
// the "submit" caption it creates the note. Any other caption, or no clinic, just moves the focus
// to btnComp.
void TNoteActions::btnDCsignClick() {
    TfraNoteEditor& editor = *FPage.gbxDC;
    const QString caption = editor.btnDCsign->text();
    if (caption == TfraNoteEditor::SignCaption) {
        editor.ShowSignature(true);
        editor.btnDCsign->setText(TfraNoteEditor::SubmitCaption);
        FPage.btnComp->setFocus();
        return;
    }
    if (caption != TfraNoteEditor::SubmitCaption || !FSession.Clinic) {
        FPage.btnComp->setFocus();
        return;
    }
    TNoteSubmission submission;
    submission.SignatureCode = editor.SignatureCode();
    submission.VisitType = FPage.CheckedVisitType();
    submission.DoNotFile = FPage.ckbNone->isChecked();
    // Passed as a callback because GenerateDischargeText, handed over below, may still replace the
    // editor's text while SubmitNote runs; lines copied here could be stale.
    submission.Lines = [&editor] { return editor.Lines(); };
    submission.DischargeTextGenerated = DischargeTextReady;
    submission.GenerateDischargeText = [this] { GenerateDischargeText(); };
    submission.ChooseCosigner = FSeams.ChooseCosigner;
    const TNoteSubmitResult result = SubmitNote(FSession, submission, Calls());
    // No note counts as created on the first three results, so the editor stays open. A code to
    // retype or a declined signature also empties the signature edit, while a declined discharge
    // leaves it as it is.
    switch (result.Stop) {
    case TNoteSubmitStop::RetypeCode:
    case TNoteSubmitStop::SignatureDeclined:
        editor.ClearSignature();
        editor.edtSigDC->setFocus();
        return;
    case TNoteSubmitStop::DischargeDeclined:
        return;
    case TNoteSubmitStop::None:
        break;
    }
    // The code stays in the hidden edit until the note is signed at completion.
    editor.ShowSignature(false);
    // Not reset anywhere in this class: from here on OpenNote, btnDCstartClick and ExitPageShown
    // return at once.
    FNoteCreated = true;
    if (result.Discharge && FSeams.TickDischarge) FSeams.TickDischarge();
    editor.hide();
    FPage.btnIntakeNote->setEnabled(false);
    FPage.btnInterimNote->setEnabled(false);
    FPage.btnDCstart->setEnabled(false);
    if (FPage.NoteShown()) FPage.ToggleExitVisible();
    FPage.btnComp->setFocus();
}

bool TNoteActions::DischargeOpen() const {
    // The title alone is not enough, since CloseEditor leaves NoteTitle in place; the editor must
    // be showing too.
    return FSession.Clinic && FSession.NoteTitle == FSession.Clinic->DischargeNoteTitle &&
           FPage.gbxDC->isVisibleTo(&FPage);
}

void TNoteActions::btnDCstartClick() {
    if (!FSession.Clinic || FNoteCreated) return;
    const TClinicConfiguration& clinic = *FSession.Clinic;
    // Only the indication is checked here; OpenNote also passes the visit type to its check.
    if (!CheckNoteIndication(clinic, FSeams.IndicationText ? FSeams.IndicationText() : QString(),
                             FPage.edtICD9->text())) {
        if (FSeams.FocusIndication) FSeams.FocusIndication();
        return;
    }
    TfraNoteEditor& editor = *FPage.gbxDC;
    ReturnFocus = FPage.btnDCstart;
    // Comes before the editor is emptied: with DischargeTextReady false, memDCnoteChange ignores
    // text changes made during the reset.
    ClearDischarge();
    editor.Clear();
    editor.btnDCsign->setText(TfraNoteEditor::SignCaption);
    // Stays disabled until the reasons report through SubmitAllowedChanged or the text is
    // generated.
    editor.btnDCsign->setEnabled(false);
    editor.pnlDCTop->show();
    editor.btnDCGClose->show();
    editor.setTitle(DischargeNoteText::GroupCaption(clinic.ClinicName));
    editor.ShowEditor(false);
    editor.ShowSignature(false);
    FSession.NoteTitle = clinic.DischargeNoteTitle;
    editor.btnDC->setText(TfraNoteEditor::ViewEditCaption);
    if (!FPage.NoteShown()) FPage.ToggleExitVisible(false);
    editor.show();
    editor.pnlDCTop->FocusFirst();
}

// Returns false, with the editor's text and DischargeTextReady untouched, when the ticked reason
// yields no text. With no reason the buttons go back to their starting captions; with "moved" the
// focus goes to the destination. On success the reasons give way to the editable text.
bool TNoteActions::GenerateDischargeText() {
    TfraNoteEditor& editor = *FPage.gbxDC;
    TDischargeInput input = editor.pnlDCTop->Input();
    input.ClinicName = FSession.Clinic ? FSession.Clinic->ClinicName : QString();
    // The leading :: is needed because the member DischargeText hides the free function of the
    // same name.
    const std::optional<QString> text = ::DischargeText(input);
    if (!text) {
        if (input.Reason == TDischargeReason::None) {
            editor.btnDC->setText(TfraNoteEditor::ViewEditCaption);
            editor.btnDCsign->setText(TfraNoteEditor::SignCaption);
            editor.ShowSignature(false);
        } else if (input.Reason == TDischargeReason::Moved) {
            editor.pnlDCTop->FocusDestination();
        }
        return false;
    }
    DischargeText = *text;
    editor.lblNBox->setText(DischargeNoteText::Caption);
    editor.ShowEditor(true);
    editor.pnlDCTop->hide();
    editor.btnDCGClose->hide();
    editor.ShowSignature(true);
    editor.btnDC->setText(TfraNoteEditor::CancelCaption);
    editor.btnDCsign->setEnabled(true);
    // Must be true, and DischargeText set, before the text is written below: memDCnoteChange
    // returns early otherwise, and the button enabled just above would stay enabled for the reason
    // "other".
    DischargeTextReady = true;
    // Writing the text runs the editor's change rule: "other" waits for the user's reason.
    editor.memDCnote->setPlainText(NoteLines(DischargeText).join(u'\n'));
    editor.memDCnote->moveCursor(FSeams.ScreenReaderRunning ? QTextCursor::Start
                                                            : QTextCursor::End);
    editor.memDCnote->setFocus();
    return true;
}

void TNoteActions::memDCnoteChange() {
    if (!DischargeTextReady || !DischargeOpen()) return;
    TfraNoteEditor& editor = *FPage.gbxDC;
    // Every reason but "other" keeps the button enabled whatever the text; "other" is compared
    // with DischargeText at each change.
    editor.btnDCsign->setEnabled(editor.pnlDCTop->Reason() != TDischargeReason::Other ||
                                 OtherNoteSubmittable(editor.Text(), DischargeText));
}

void TNoteActions::ClearDischarge() {
    DischargeTextReady = false;
    DischargeText.clear();
    FPage.gbxDC->pnlDCTop->Clear();
}

void TNoteActions::btnDCClick() {
    TfraNoteEditor& editor = *FPage.gbxDC;
    // The caption decides: "view/edit" generates the discharge text, and "cancel" drops the note
    // and restores the starting captions.
    if (editor.btnDC->text() == TfraNoteEditor::ViewEditCaption) {
        if (DischargeOpen()) GenerateDischargeText();
        return;
    }
    if (editor.btnDC->text() != TfraNoteEditor::CancelCaption) return;
    editor.Clear();
    editor.btnDC->setText(TfraNoteEditor::ViewEditCaption);
    editor.btnDCsign->setText(TfraNoteEditor::SignCaption);
    CloseEditor();
}

void TNoteActions::btnDCGCloseClick() {
    FPage.gbxDC->Clear();
    FPage.gbxDC->btnDCsign->setText(TfraNoteEditor::SignCaption);
    CloseEditor();
}

// Brings the editor back to its neutral layout, hidden, with both the text and signature parts
// switched on for the next opening. Button captions are left to the callers.
void TNoteActions::CloseEditor() {
    TfraNoteEditor& editor = *FPage.gbxDC;
    ClearDischarge();
    editor.hide();
    editor.pnlDCTop->hide();
    editor.btnDCGClose->hide();
    editor.ShowEditor(true);
    editor.ShowSignature(true);
    // Follows ClearDischarge on purpose: clearing the reasons while the editor still shows could
    // disable the button through SubmitAllowedChanged.
    editor.btnDCsign->setEnabled(true);
    if (FPage.NoteShown()) FPage.ToggleExitVisible();
    // ReturnFocus is a QPointer, so it reads as null if the button was destroyed meanwhile.
    if (ReturnFocus) ReturnFocus->setFocus();
}

void TNoteActions::FileNote() {
    TfraNoteEditor& editor = *FPage.gbxDC;
    // The code is cleared only after a successful signing; otherwise it stays in the edit for
    // another attempt.
    const bool signedNote = ::FileNote(FSession, editor.SignatureCode(), Calls());
    if (signedNote) editor.ClearSignature();
    if (!signedNote || !FSession.Clinic || FSession.NoteTitle != FSession.Clinic->IntakeNoteTitle)
        return;
    const QStringList consults = PendingConsults(FSession, Calls());
    FPage.lbxConsult->clear();
    if (consults.isEmpty()) return;
    FPage.lbxConsult->addItems(consults);
    // No row is preselected, so the user has to pick a consult before btnConsultClick can act on
    // one.
    FPage.lbxConsult->setCurrentRow(-1);
    if (AskResolveConsults()) {
        FPage.pnlConsult->show();
        FPage.lbxConsult->setFocus();
    } else {
        // Declined: nothing is left to resolve, and the filed visit must not stay open to be
        // filed again.
        FPage.lbxConsult->clear();
    }
}

bool TNoteActions::ConsultPending() const {
    // The list itself is the state, so each path that ends the consult step must empty it, or the
    // program keeps waiting.
    return FPage.lbxConsult->count() > 0;
}

void TNoteActions::FileNoteAtClosing() {
    if (::FileNote(FSession, FPage.gbxDC->SignatureCode(), Calls())) FPage.gbxDC->ClearSignature();
}

void TNoteActions::btnConsultClick() {
    QStringList lines;
    for (int i = 0; i < FPage.lbxConsult->count(); ++i)
        lines << FPage.lbxConsult->item(i)->text();
    // A list can keep a current row with nothing selected, so the selection is tested first and -1
    // stands for no choice.
    const int highlighted =
        FPage.lbxConsult->selectedItems().isEmpty() ? -1 : FPage.lbxConsult->currentRow();
    const QString consult = ChosenConsult(lines, highlighted);
    // Nothing chosen: the panel stays up and the window stays open.
    if (consult.isEmpty()) return;
    // A server error leaves the panel up to try again.
    CompleteConsult(FSession, consult, Calls());
    FPage.pnlConsult->hide();
    FPage.lbxConsult->clear();
    // Emitted last, when the list is already empty and ConsultPending() answers false to whoever
    // handles the closing.
    emit CloseRequested();
}

void TNoteActions::btnCanConClick() {
    FPage.pnlConsult->hide();
    FPage.lbxConsult->clear();
    // Unlike btnConsultClick, this makes no filing call; it empties NoteId before the signal, so
    // the closing finds no note id in the session.
    FSession.NoteId.clear();
    emit CloseRequested();
}
