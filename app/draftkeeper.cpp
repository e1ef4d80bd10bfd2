/*
 * Keeps an unfiled visit on disk as a draft and offers it again at the next start. Start records a
 * baseline snapshot, offers an earlier draft and only then connects the pages' widgets to Changed.
 * Changed queues one Write per round of the event loop; Write takes a Snapshot of widgets and
 * session and hands it to FWriter. Restore goes the opposite way and works through clicks and
 * typed text, so the pages' own handlers rebuild their state. FWatching, FQueued and FWritten tell
 * whether changes count, whether a snapshot is pending and whether a draft has been written or
 * restored. VisitEnded stops the watching and discards the draft.
 */
#include "draftkeeper.h"

#include "complicationspage.h"
#include "dailydosing.h"
#include "enterinfopage.h"
#include "exitpage.h"
#include "frmpellinor.h"
#include "kxcombobox.h"
#include "kxnet.h"
#include "letterspanel.h"
#include "messagebox.h"
#include "newentrypage.h"
#include "noteactions.h"
#include "noteeditor.h"
#include "outsidelabpage.h"
#include "rpcbroker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The start is kept in UTC and shown in local time: 14:05 UTC reads 16:05 where the clock is two
// hours ahead.
QString StartedText(const QDateTime& started) {
    return started.toLocalTime().toString(u"hh:mm"_s);
}

// Replaces a line's text as typing does, so textEdited reaches the page.
void TypeLine(QLineEdit& edit, const QString& text) {
    // Equal text is left alone, so no handler runs for a field the draft does not change.
    if (edit.text() == text) return;
    edit.selectAll();
    if (text.isEmpty())
        edit.del();
    else
        edit.insert(text);
}

void TypeMemo(QPlainTextEdit& memo, const QString& text) {
    // Setting the text again would emit textChanged and drop the undo history, so equal text is
    // skipped.
    if (memo.toPlainText() != text) memo.setPlainText(text);
}

// A box ticked or cleared by a click, so its handler runs as for the user's.
void ClickTo(QAbstractButton& button, bool checked) {
    // A click does nothing on a disabled button, so whatever enables a box must be restored before
    // it. Nor does it clear the chosen radio button of an exclusive group, so for radio buttons
    // pass true.
    if (button.isChecked() != checked) button.click();
}

// Pairs each visit type with its button. The index must be 0 to 5; the loop in Restore runs over
// exactly these six.
std::pair<QRadioButton*, TVisitType> VisitTypeButtons(const TfraExit& exit, int i) {
    const std::pair<QRadioButton*, TVisitType> types[] = {
        {exit.rbPhoneS, TVisitType::PhoneSimple},
        {exit.rbPhoneC, TVisitType::PhoneComplex},
        {exit.rbOVisit, TVisitType::InitialOffice},
        {exit.rbSoffice, TVisitType::SubsequentOffice},
        {exit.rbOclass, TVisitType::OrientationClass},
        {exit.rbLetter, TVisitType::LetterSent},
    };
    return types[i];
}

// The content of a draft without whom and when it belongs to.
TVisitDraft Content(TVisitDraft d) {
    // Owner, start and record fingerprint are blanked so that Write compares just what was entered
    // on the pages.
    d.Owner = {};
    d.Started = {};
    d.Record = {};
    return d;
}

} // namespace

QString DraftText::Offer(const QDateTime& started) {
    return u"A visit for this patient was not filed (started "_s + StartedText(started) +
           u"). Restore it?"_s;
}

QString DraftText::OfferChanged(const QDateTime& started, const QStringList& filedSince) {
    QString text = u"A visit for this patient was not filed (started "_s + StartedText(started) +
                   u"). The patient's record changed since: "_s;
    // The record differs although no newer entry was found, so existing entries must have been
    // altered or removed.
    if (filedSince.isEmpty())
        text += u"entries were changed or removed."_s;
    else
        text += u"filed since then:\n"_s + filedSince.join(u'\n');
    return text + u"\n\nRestore it?"_s;
}

QString DraftText::Refused(const QString& reason) {
    return u"A visit saved for this patient could not be read and is not restored ("_s + reason +
           u")."_s;
}

TDraftKeeper::TDraftKeeper(TfrmPellinor& window)
    : QObject(&window)
    , FWindow(window)
    , FSession(window.Session()) {
    // The path is worked out once from server, user and patient, so the session must know its user
    // and patient before the keeper is made.
    FPath = DraftPath(DraftFolder(), Owner());
}

TDraftKeeper::~TDraftKeeper() {
    // A change whose snapshot is still queued is written before the writer stops.
    if (FWatching && FQueued) Write();
}

TDraftOwner TDraftKeeper::Owner() const {
    TDraftOwner owner;
    // Without a broker the server part stays empty.
    if (const TRPCBroker* broker = SharedBroker())
        owner.Server = broker->Server() + u':' + QString::number(broker->ListenerPort());
    owner.User = FSession.UserId;
    owner.Patient = FSession.PatientId;
    return owner;
}

void TDraftKeeper::Start() {
    if (FWatching) return;
    FStarted = QDateTime::currentDateTimeUtc();
    // The baseline is taken before the offer, so it holds the pages as they were loaded and a
    // restored visit counts as a change against it. FWatching is still false here, which keeps
    // ScheduleChanged false in the baseline.
    FBaseline = Snapshot();
    Offer();
    FWatching = true;
    Watch(FWindow.fraEnterInfo);
    Watch(FWindow.fraExit);
    // A restored visit is on disk again under the moment it started.
    if (FWritten) Changed();
}

void TDraftKeeper::Offer() {
    TDraftLoad load = LoadDraft(FPath, Owner());
    if (load.State == TDraftLoad::Refused) {
        TopMessageBox(DraftText::Refused(load.Error), DraftText::Caption,
                      MsgBox::IconWarning | MsgBox::Ok);
        return;
    }
    if (load.State != TDraftLoad::Read) return;
    const TVisitDraft& draft = *load.Draft;
    // The fingerprint was taken when the draft was written; a difference means the flowsheet has
    // changed since, and the question then says so.
    const bool changed = FingerprintOf(FSession.Flowsheet) != draft.Record;
    const QString text =
        changed ? DraftText::OfferChanged(draft.Started,
                                          EntriesFiledSince(FSession.Flowsheet, draft.Record))
                : DraftText::Offer(draft.Started);
    // Declining leads to a second question about discarding, and declining that one returns to the
    // first. The loop ends with the draft either restored or removed, never by a stray click
    // alone.
    for (;;) {
        if (TopMessageBox(text, DraftText::Caption, MsgBox::IconQuestion | MsgBox::YesNo,
                          {DraftText::Restore, DraftText::DiscardButton}) == MsgBox::IdYes) {
            // The restored visit keeps its original start, so a later offer names that time and
            // not the time of this restore.
            FStarted = draft.Started;
            Restore(draft);
            // Makes Start queue a write, and lets that write through even if the content equals
            // the baseline.
            FWritten = true;
            return;
        }
        if (TopMessageBox(DraftText::Discard, DraftText::DiscardCaption,
                          MsgBox::IconWarning | MsgBox::YesNo) == MsgBox::IdYes) {
            RemoveDraft(FPath);
            return;
        }
    }
}

// The flags are cleared first, so a timer still pending finds FQueued false and cannot write the
// draft again after it was discarded.
void TDraftKeeper::VisitEnded() {
    FWatching = false;
    FQueued = false;
    FWriter.Discard(FPath);
}

void TDraftKeeper::Flush() {
    // Takes the pending snapshot at once; the timer that fires later finds nothing queued.
    if (FQueued) Write();
    FWriter.Flush();
}

// Connects the input widgets found below root at this moment; any created later are not watched.
// The signature field is left out, and Snapshot does not read it either.
void TDraftKeeper::Watch(QWidget* root) {
    const QLineEdit* signature = FWindow.fraExit->gbxDC->edtSigDC;
    const auto changed = [this] { Changed(); };
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        if (edit != signature) connect(edit, &QLineEdit::textChanged, this, changed);
    for (QPlainTextEdit* memo : root->findChildren<QPlainTextEdit*>())
        connect(memo, &QPlainTextEdit::textChanged, this, changed);
    // Buttons too: a click may change the session's part of the visit (the accepted lab, the
    // letter's instructions).
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        // toggled also reports boxes changed by code, while clicked covers plain push buttons,
        // which never toggle. When both fire, FQueued still allows one snapshot.
        connect(button, &QAbstractButton::toggled, this, changed);
        connect(button, &QAbstractButton::clicked, this, changed);
    }
    // QDateEdit and QTimeEdit both derive from QDateTimeEdit, so one search finds dates and times.
    for (QDateTimeEdit* date : root->findChildren<QDateTimeEdit*>())
        connect(date, &QDateTimeEdit::dateTimeChanged, this, changed);
    for (QComboBox* combo : root->findChildren<QComboBox*>())
        connect(combo, &QComboBox::currentTextChanged, this, changed);
}

void TDraftKeeper::Changed() {
    if (!FWatching || FQueued) return;
    // One snapshot for all the changes of the event in hand (a key changes several fields).
    FQueued = true;
    // A timer of zero fires once control is back in the event loop, when the handlers of the
    // current event have finished and the fields agree with each other.
    QTimer::singleShot(0, this, [this] {
        if (FQueued) Write();
    });
}

void TDraftKeeper::Write() {
    FQueued = false;
    if (!FWatching) return;
    TVisitDraft draft = Snapshot();
    // Nothing changed yet: no file.
    if (!FWritten && Content(draft) == Content(FBaseline)) return;
    // Once set, later changes are written even when they bring the pages back to the baseline;
    // otherwise the file would keep text the user has since deleted.
    FWritten = true;
    FWriter.Submit(FPath, std::move(draft));
}

// Reads the whole visit without changing anything. A field added here needs its counterpart in
// Restore, or it is saved and then lost.
TVisitDraft TDraftKeeper::Snapshot() const {
    const TfrmPellinor& w = FWindow;
    const TPatientSession& s = FSession;
    TVisitDraft d;
    d.Owner = Owner();
    d.Started = FStarted;
    d.Record = FingerprintOf(s.Flowsheet);

    const TfraNewEntry& entry = *w.fraEnterInfo->fraNewEntry;
    d.Comments = entry.memNCom->toPlainText();
    d.PatientNotice = entry.edtPtNote->text();
    const TfraOutsideLab& lab = *w.fraEnterInfo->fraOutsideLab;
    d.NewInr = lab.edtNewInr->text();
    d.NewHct = lab.edtNewHCT->text();
    d.LabLocation = lab.edtLoc->text();
    d.LabPhone = lab.edtLPhone->text();
    d.LabFax = lab.edtLFax->text();
    d.DateDrawn = lab.dtpINR->date();
    // The acceptance is read from the session, as are the letter's instructions further down; the
    // other answers come from the pages.
    d.OutsideLabAccepted = s.Entry.OutsideLabEntered;

    const TfraDailyDosing& dosing = *entry.fraDailyDosing;
    // The days are kept as milligram texts, the side that Restore types back in.
    for (size_t i = 0; i < d.DayMg.size(); ++i)
        d.DayMg[i] = dosing.edtCM[i]->text();
    // Compares with the texts at the start, so an untouched schedule is not typed again on
    // restoring. While the baseline itself is being taken, FWatching is false and the empty
    // FBaseline is not used.
    d.ScheduleChanged = FWatching && d.DayMg != FBaseline.DayMg;
    d.StrengthText = dosing.cboPS->Text();
    d.RecordWeeklyDose = dosing.ckbTWD->isChecked();

    const TfraExit& exit = *w.fraExit;
    TVisitCompletionInput in;
    exit.FillCompletionInput(in);
    d.NextDraw = in.NextDraw;
    d.AppointmentTime = in.AppointmentTime;
    d.NextDayCallback = in.NextDayCallback;
    d.InrOrder = in.InrOrder;
    d.CbcOrder = in.CbcOrder;
    d.VisitType = int(in.VisitType);
    d.DoNotFile = in.DoNotFile;
    d.IcdField = in.IcdField;

    const TfraLetters& letters = *w.fraLetters;
    d.LetterOpen = letters.LetterOpen() && !letters.gbxCA->isHidden();
    d.MedicationChange = letters.rbMC->isChecked();
    d.NoMedicationChange = letters.rbNoMC->isChecked();
    d.Hold = letters.ckbHold->isChecked();
    d.HoldDays = letters.edtHDays->text();
    d.Take = letters.ckbTake->isChecked();
    d.TakeTablets = letters.edtTTabs->text();
    d.WeeklySchedule = letters.ckbWS->isChecked();
    d.LetterComment = letters.memCL->toPlainText();
    d.IncludeCompletedInstructions = letters.ckbCAInclInst->isChecked();
    d.MissedLetterText = letters.memMA->toPlainText();
    d.IncludeMissedInstructions = letters.ckbMAInclInst->isChecked();
    d.LetterInstructions = s.LetterInstructions;

    const TfraComplications& comp = *w.fraEnterInfo->fraComplications;
    for (size_t i = 0; i < d.ComplicationTicked.size(); ++i)
        d.ComplicationTicked[i] = comp.Box(TComplicationBox(i))->isChecked();
    d.ComplicationDate = comp.dtpComp->date();
    d.ComplicationCommentTicked = comp.ckbCC->isChecked();
    d.ComplicationComment = comp.memMCother->toPlainText();
    d.MinorComment = comp.memMinorC->toPlainText();

    // Only a note still being written: once created on the server the editor closes, and the
    // note is the server's to keep.
    if (exit.NoteShown() && w.Notes) {
        // The button that focus will return to tells which note is open. With any other opener the
        // note stays None and its text is not kept.
        const QWidget* opener = w.Notes->ReturnFocus;
        if (opener == exit.btnIntakeNote) d.Note = TDraftNote::Intake;
        if (opener == exit.btnInterimNote) d.Note = TDraftNote::Interim;
        if (d.Note != TDraftNote::None) d.NoteText = exit.gbxDC->memDCnote->toPlainText();
    }
    return d;
}

// Fills the pages in a fixed order: complications, outside lab, dosing and entry, exit page,
// letters, and the note last. Start calls this before watching begins, so the many changes queue
// no writes. Dates and times that are not valid leave the widget's own value.
void TDraftKeeper::Restore(const TVisitDraft& d) {
    TfrmPellinor& w = FWindow;
    TPatientSession& s = w.Session();

    // The complication first: its boxes write the comment's beginning.
    TfraComplications& comp = *w.fraEnterInfo->fraComplications;
    for (size_t i = 0; i < d.ComplicationTicked.size(); ++i)
        comp.Box(TComplicationBox(i))->setChecked(d.ComplicationTicked[i]);
    if (d.ComplicationDate.isValid()) comp.dtpComp->setDate(d.ComplicationDate);
    comp.ckbCC->setChecked(d.ComplicationCommentTicked);
    TypeMemo(*comp.memMCother, d.ComplicationComment);
    TypeMemo(*comp.memMinorC, d.MinorComment);

    TfraOutsideLab& lab = *w.fraEnterInfo->fraOutsideLab;
    TypeLine(*lab.edtLoc, d.LabLocation);
    TypeLine(*lab.edtLPhone, d.LabPhone);
    TypeLine(*lab.edtLFax, d.LabFax);
    if (d.DateDrawn.isValid()) lab.dtpINR->setDate(d.DateDrawn);
    TypeLine(*lab.edtNewHCT, d.NewHct);
    TypeLine(*lab.edtNewInr, d.NewInr);
    // The lab's fields are filled before its button is clicked, and a lab the session already
    // holds as accepted is not accepted twice.
    if (d.OutsideLabAccepted && !s.Entry.OutsideLabEntered) lab.btnINRClose->click();

    // The strength before the days: the tablets follow it.
    TfraNewEntry& entry = *w.fraEnterInfo->fraNewEntry;
    TfraDailyDosing& dosing = *entry.fraDailyDosing;
    if (dosing.cboPS->Text() != d.StrengthText) {
        const int strength = dosing.cboPS->Items().IndexOf(d.StrengthText);
        // A strength that is no longer in the list gives a negative index, and the current
        // strength then stays.
        if (strength >= 0) {
            dosing.cboPS->SetItemIndex(strength);
            // Called directly, since choosing an item from code does not involve the user leaving
            // the field.
            dosing.cboPSExit();
        }
    }
    // TypeDays opens the schedule for editing, so the button handler has to follow to close it
    // again. An unchanged schedule stays as the record gave it.
    if (d.ScheduleChanged) {
        dosing.TypeDays(TDayKind::Mg, d.DayMg);
        dosing.btnDDClick(); // "&OK": the schedule as typed
    }
    ClickTo(*dosing.ckbTWD, d.RecordWeeklyDose);
    TypeLine(*entry.edtPtNote, d.PatientNotice);
    TypeMemo(*entry.memNCom, d.Comments);
    w.fraEnterInfo->Update();

    TfraExit& exit = *w.fraExit;
    if (d.NextDraw.isValid()) exit.dtpNextApp->setDate(d.NextDraw);
    if (d.AppointmentTime.isValid()) exit.dtpAppTime->setTime(d.AppointmentTime);
    ClickTo(*exit.ckbPlusDay, d.NextDayCallback);
    ClickTo(*exit.ckbINROrder, d.InrOrder);
    ClickTo(*exit.ckbCBC, d.CbcOrder);
    for (int i = 0; i < 6; ++i)
        if (const auto [button, type] = VisitTypeButtons(exit, i); int(type) == d.VisitType)
            button->setChecked(true);
    ClickTo(*exit.ckbNone, d.DoNotFile);
    TypeLine(*exit.edtICD9, d.IcdField);

    TfraLetters& letters = *w.fraLetters;
    // The letter is opened before its fields are set, so anything that opening puts into them
    // gives way to the draft.
    if (d.LetterOpen && !letters.LetterOpen()) letters.btnCVClick();
    // Radio buttons are only ever clicked on; if the draft had neither chosen, both are left as
    // they are.
    if (d.MedicationChange) ClickTo(*letters.rbMC, true);
    if (d.NoMedicationChange) ClickTo(*letters.rbNoMC, true);
    ClickTo(*letters.ckbHold, d.Hold);
    TypeLine(*letters.edtHDays, d.HoldDays);
    ClickTo(*letters.ckbTake, d.Take);
    TypeLine(*letters.edtTTabs, d.TakeTablets);
    ClickTo(*letters.ckbWS, d.WeeklySchedule);
    TypeMemo(*letters.memCL, d.LetterComment);
    letters.ckbCAInclInst->setChecked(d.IncludeCompletedInstructions);
    TypeMemo(*letters.memMA, d.MissedLetterText);
    letters.ckbMAInclInst->setChecked(d.IncludeMissedInstructions);
    // Set after the clicks above, because a click on this page may change the session's
    // instructions.
    s.LetterInstructions = d.LetterInstructions;

    if (d.Note != TDraftNote::None && !exit.NoteShown() && w.Notes) {
        if (d.Note == TDraftNote::Intake)
            w.Notes->btnIntakeNoteClick();
        else
            w.Notes->btnInterimNoteClick();
        // Asked again because the handler may not have opened the editor. The saved text then
        // replaces whatever the new note started with.
        if (exit.NoteShown()) TypeMemo(*exit.gbxDC->memDCnote, d.NoteText);
    }
}
