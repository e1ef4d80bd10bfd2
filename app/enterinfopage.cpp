/*
 * Runs the visit's entry pages: outside lab data, the new flowsheet entry, complications and a
 * completion page without a visible tab. The pages report button presses by signals; the handlers
 * here pass the input to FSession.Entry, which decides, and then show the outcome through message
 * boxes, a page change or signals to the window. LoadFromSession must run before the pages are
 * used, as it starts the entry and fills them. When the visit is completed or its note written,
 * the Fill methods collect what the controls hold at that moment.
 */
#include "enterinfopage.h"

#include "complicationspage.h"
#include "dailydosing.h"
#include "datetext.h"
#include "dosesuggestionpanel.h"
#include "kxcombobox.h"
#include "messagebox.h"
#include "named.h"
#include "newentrypage.h"
#include "notetext.h"
#include "outsidelabpage.h"
#include "patientsession.h"
#include "visitcompletion.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kEntryComplete =
    QStringLiteral("Flow Sheet Entry Complete!\n\nProceed to the Exit tab to complete your visit, "
                   "the Complications tab to "
                   "document a bleed \nor clot, or return to any tab to modify your entry.");

} // namespace

TfraEnterInfo::TfraEnterInfo(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsInfo"));
    pcInfo = Named<QTabWidget>("pcInfo", this);
    // Created without a parent; addTab below hands each page to pcInfo, which then owns it.
    fraOutsideLab = new TfraOutsideLab(session);
    fraNewEntry = new TfraNewEntry(session);
    tsOLD = fraOutsideLab;
    tsNewFSEntry = fraNewEntry;
    fraComplications = new TfraComplications(session);
    tsComplications = fraComplications;
    tsHidden = Named<QWidget>("tsHidden");
    auto* complete = Named<QLabel>("lblEntryComplete", kEntryComplete, tsHidden);
    complete->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(tsHidden))->addWidget(complete);

    pcInfo->addTab(tsOLD, QStringLiteral("Enter Outside Lab Data"));
    pcInfo->addTab(tsNewFSEntry, QStringLiteral("New Flow Sheet Entry"));
    pcInfo->addTab(tsComplications, QStringLiteral("Complications"));
    pcInfo->addTab(tsHidden, QString());
    // With its tab hidden the completion page cannot be picked by the user;
    // ShowPage(TPage::Complete) brings it up.
    pcInfo->setTabVisible(pcInfo->indexOf(tsHidden), false);
    // Chosen before currentChanged is connected, so building the tabs does not call Update on an
    // entry that has not been started.
    pcInfo->setCurrentWidget(tsNewFSEntry);
    // Qt calls slots in the order they were connected, so InfoPageChanged comes before the summary
    // refresh below.
    connect(pcInfo, &QTabWidget::currentChanged, this, &TfraEnterInfo::InfoPageChanged);
    // Coming to the new entry shows its summary as it stands.
    connect(pcInfo, &QTabWidget::currentChanged, this, [this] {
        if (pcInfo->currentWidget() == tsNewFSEntry) Update();
    });
    connect(fraOutsideLab, &TfraOutsideLab::OkPressed, this, &TfraEnterInfo::btnINRCloseClick);
    connect(fraOutsideLab, &TfraOutsideLab::CancelPressed, this, &TfraEnterInfo::btnCancelClick);
    connect(fraOutsideLab, &TfraOutsideLab::HistoricalYesPressed, this,
            &TfraEnterInfo::btnYHxClick);
    connect(fraOutsideLab, &TfraOutsideLab::HistoricalNoPressed, this, &TfraEnterInfo::btnNHxClick);
    connect(fraNewEntry, &TfraNewEntry::UpdatePressed, this, &TfraEnterInfo::Update);
    connect(fraNewEntry, &TfraNewEntry::OkPressed, this, &TfraEnterInfo::btnCloseClick);
    connect(fraNewEntry, &TfraNewEntry::CancelPressed, this, &TfraEnterInfo::btnCanEntClick);
    connect(fraNewEntry, &TfraNewEntry::ClearInrPressed, this, &TfraEnterInfo::btnNoINRClick);
    connect(fraNewEntry, &TfraNewEntry::MissedApptPressed, this,
            &TfraEnterInfo::btnMissedApptClick);
    connect(fraComplications, &TfraComplications::EntryCompleted, this,
            [this] { ShowPage(TPage::Complete); });
    connect(fraComplications, &TfraComplications::Filed, this, &TfraEnterInfo::ComplicationFiled);

    auto* page = new QVBoxLayout(this);
    page->addWidget(pcInfo);
}

// The order matters: the entry is started first, the pages load from the session next, and a
// continued entry is then laid over the fields they filled. The page to show is chosen last.
void TfraEnterInfo::LoadFromSession() {
    FSession.StartEntry();
    fraOutsideLab->LoadFromSession();
    fraNewEntry->LoadFromSession();
    fraComplications->LoadFromSession();
    if (ContinuingEntry()) ShowContinuedEntry();
    ShowHandOverPage();
}

// Index 0 is a real entry; a negative index means that nothing is continued.
bool TfraEnterInfo::ContinuingEntry() const {
    return FSession.HandOver.ContinuedEntryIndex >= 0;
}

// Only fills the controls. The lab values are not passed to AcceptOutsideLab here; that happens
// when the user presses OK on the outside lab page.
void TfraEnterInfo::ShowContinuedEntry() {
    const TContinuedEntry& c = FSession.HandOver.Continued;
    fraNewEntry->gbxNewEntry->setTitle(TContinuedEntry::PanelCaption);
    fraNewEntry->btnNEntry->show();
    fraNewEntry->SetComments(c.Comments);
    fraNewEntry->edtPtNote->setText(c.Notice);
    if (c.OutsideLab) {
        fraOutsideLab->edtLoc->setText(c.Location);
        fraOutsideLab->edtLPhone->setText(c.Phone);
        fraOutsideLab->edtLFax->setText(c.Fax);
        fraOutsideLab->edtNewInr->setText(c.NewInr);
        // An empty or unreadable date leaves the picker at the date it already shows.
        if (const QDate drawn = ReadDateText(c.DateDrawn); drawn.isValid())
            fraOutsideLab->dtpINR->setDate(drawn);
    }
}

// Reads the controls directly, so edits count even if the user never pressed OK on their page. The
// complications page adds its own part at the end.
void TfraEnterInfo::FillCompletionInput(TVisitCompletionInput& in) const {
    in.CommentsText = fraNewEntry->memNCom->toPlainText();
    in.PatientNotice = fraNewEntry->edtPtNote->text();
    in.LabLocation = fraOutsideLab->edtLoc->text();
    in.LabPhone = fraOutsideLab->edtLPhone->text();
    in.LabFax = fraOutsideLab->edtLFax->text();
    in.DateDrawn = TVisitEntry::DateText(fraOutsideLab->dtpINR->date());
    in.NewHct = fraOutsideLab->edtNewHCT->text();
    const TfraDailyDosing& dosing = *fraNewEntry->fraDailyDosing;
    // The strength comes as a number from the schedule, while the doses below are passed as the
    // text shown.
    in.PillStrength = dosing.Schedule().PillStrength();
    in.RecordWeeklyDose = dosing.ckbTWD->isChecked();
    in.WeekMgText = dosing.edtTotM->text();
    for (size_t d = 0; d < in.DayMg.size(); ++d)
        in.DayMg[d] = dosing.edtCM[d]->text();
    fraComplications->FillCompletionInput(in);
}

// Gathers tablets and milligrams by the same index d, so both arrays describe the same day. The
// strength is given twice: as the text shown and as the schedule's number.
TLetterSchedule TfraEnterInfo::ShownSchedule() const {
    const TfraDailyDosing& dosing = *fraNewEntry->fraDailyDosing;
    TLetterSchedule shown;
    for (size_t d = 0; d < shown.DayMg.size(); ++d) {
        shown.DayTablets[d] = dosing.edtCT[d]->text();
        shown.DayMg[d] = dosing.edtCM[d]->text();
    }
    shown.StrengthText = dosing.cboPS->Text();
    shown.Strength = dosing.Schedule().PillStrength();
    return shown;
}

void TfraEnterInfo::FillNoteInput(TNoteInput& in) const {
    // The INR is the one the entry currently shows, not the text typed on the outside lab page,
    // which may not have been accepted.
    in.Inr = FSession.Entry.ShownInr;
    const TfraDailyDosing& dosing = *fraNewEntry->fraDailyDosing;
    in.RecordWeeklyDose = dosing.ckbTWD->isChecked();
    const TLetterSchedule shown = ShownSchedule();
    in.DayTablets = shown.DayTablets;
    in.DayMg = shown.DayMg;
    in.StrengthText = shown.StrengthText;
    in.WeekTabletsText = dosing.edtTotT->text();
    in.WeekMgText = dosing.edtTotM->text();
    fraComplications->FillNoteInput(in);
    fraNewEntry->fraDoseSuggestion->FillNoteInput(in);
}

// The weekly total is set before Update, because the summary is built from the new entry page's
// weekly dose.
void TfraEnterInfo::ShowCompletionInput(const TVisitCompletionInput& in) {
    fraNewEntry->fraDailyDosing->edtTotM->setText(in.WeekMgText);
    ShowShownInr();
    Update();
}

void TfraEnterInfo::ShowMorningMeds(bool shown) {
    fraNewEntry->fraDailyDosing->lblAMmeds->setVisible(shown);
}

void TfraEnterInfo::VisitFiled() {
    fraComplications->VisitFiled();
}

void TfraEnterInfo::ClinicChanged() {
    fraNewEntry->ClinicChanged();
}

// This and the getters below only forward to the page that holds the value, so callers need not
// know the pages.
int TfraEnterInfo::FeeBasis() const {
    return fraOutsideLab->FeeBasis();
}

QDate TfraEnterInfo::FeeExpiration() const {
    return fraOutsideLab->FeeExpiration();
}

float TfraEnterInfo::PillStrength() const {
    return fraNewEntry->PillStrength();
}

float TfraEnterInfo::PrevPillStrength() const {
    return fraNewEntry->PrevPillStrength();
}

bool TfraEnterInfo::DailyDosingOpen() const {
    return fraNewEntry->DailyDosingOpen();
}

void TfraEnterInfo::ShowHandOverPage() {
    ShowPage(FSession.HandOver.ShowOutsideLabPage ? TPage::OutsideLab : TPage::NewEntry);
}

// Showing a page that is already in front emits no currentChanged, so nothing tied to that signal
// runs then.
void TfraEnterInfo::ShowPage(TPage page) {
    switch (page) {
    case TPage::OutsideLab:
        pcInfo->setCurrentWidget(tsOLD);
        break;
    case TPage::NewEntry:
        pcInfo->setCurrentWidget(tsNewFSEntry);
        break;
    case TPage::Complications:
        pcInfo->setCurrentWidget(tsComplications);
        break;
    case TPage::Complete:
        pcInfo->setCurrentWidget(tsHidden);
        break;
    }
}

int TfraEnterInfo::VisitCode() const {
    return FSession.Entry.VisitCode;
}

// Carries out the page choice made by the session's entry; Unchanged leaves the user where they
// are.
void TfraEnterInfo::ShowEntryPage(TEntryPage page) {
    switch (page) {
    case TEntryPage::Unchanged:
        break;
    case TEntryPage::OutsideLab:
        ShowPage(TPage::OutsideLab);
        break;
    case TEntryPage::NewEntry:
        // "Update" runs even when the page is in front already.
        Update();
        // If another page was in front, currentChanged runs Update a second time, so Update must
        // stay repeatable without side effects.
        ShowPage(TPage::NewEntry);
        break;
    case TEntryPage::Complete:
        ShowPage(TPage::Complete);
        break;
    }
}

void TfraEnterInfo::ShowShownInr() {
    emit ShownInrChanged(FSession.Entry.ShownInr, FSession.Entry.ShownInrDate);
}

// The colour depends on the patient's goal as well as the entry, so it is worked out anew on each
// call.
void TfraEnterInfo::ColorInrPanel() {
    emit PanelColourChanged(FSession.Entry.PanelColour(FSession.Record.Goal));
}

void TfraEnterInfo::Update() {
    fraNewEntry->ShowSummary(FSession.Entry.Summary(fraNewEntry->WeekMgText()));
}

// AcceptOutsideLab judges the input and returns what to do; this handler carries it out step by
// step. A stop message ends it before any signal is sent. Otherwise the INR is shown, the order
// cleared and the HCT question asked as the result demands, and the page is chosen last.
void TfraEnterInfo::btnINRCloseClick() {
    TVisitEntry& entry = FSession.Entry;
    const TOutsideLabInput lab = fraOutsideLab->Input();
    const TOutsideLabAcceptance a =
        entry.AcceptOutsideLab(lab, FSession.Labs.HctDate, QDate::currentDate());
    if (a.Stop.IsSet()) {
        TopMessageBox(a.Stop.Text, a.Stop.Caption, MsgBox::IconWarning | MsgBox::Ok);
        return;
    }
    if (a.HistoricalQuestion) fraOutsideLab->ShowHistoricalQuestion(true);
    if (a.InrShown) ShowShownInr();
    if (a.ClearInrOrder) emit InrOrderCleared();
    if (a.AskNewerHct) {
        // Any answer but Yes, closing the box included, empties the new HCT and keeps this page in
        // front, so the user can correct the data and press OK again.
        if (TopMessageBox(VisitEntryText::NewerHct, VisitEntryText::NewerHctCaption,
                          MsgBox::IconQuestion | MsgBox::YesNo) != MsgBox::IdYes) {
            fraOutsideLab->ClearNewHct();
            return;
        }
        // One text serves both the session and the signal, so the stored and the displayed HCT
        // date agree.
        const QString date = TVisitEntry::DateText(lab.DateDrawn);
        FSession.Labs.HctValue = lab.NewHct;
        FSession.Labs.HctDate = date;
        emit LastHctReplaced(lab.NewHct, date);
    }
    // While the historical question is open the page must stay, since its Yes and No buttons are
    // there; btnYHxClick or btnNHxClick then continues.
    if (a.HistoricalQuestion)
        fraOutsideLab->FocusHistoricalYes();
    else
        ShowEntryPage(entry.PageAfterAcceptance(false));
    ColorInrPanel();
}

// Yes to the historical question. A further confirmation decides: OK accepts the INR as a past one
// and moves on to the new entry, anything else clears the INR and returns to the date drawn for
// another try.
void TfraEnterInfo::btnYHxClick() {
    TVisitEntry& entry = FSession.Entry;
    if (TopMessageBox(VisitEntryText::PastInr, VisitEntryText::PastInrCaption,
                      MsgBox::IconInformation | MsgBox::OkCancel) == MsgBox::IdOk) {
        // The input is read again rather than kept from the OK press, so changes made while the
        // question was open are included.
        entry.AcceptHistorical(fraOutsideLab->Input());
        emit HistoricalEntryChanged(true);
        emit InrCaptionChanged(VisitEntryText::OldInrCaption);
        ShowShownInr();
        fraOutsideLab->ShowHistoricalQuestion(false);
        ShowEntryPage(TEntryPage::NewEntry);
        return;
    }
    fraOutsideLab->FocusDateDrawn();
    fraOutsideLab->ClearNewInr();
    entry.DeclineHistorical();
    emit HistoricalEntryChanged(false);
    fraOutsideLab->ShowHistoricalQuestion(false);
}

void TfraEnterInfo::btnNHxClick() {
    // Runs before DeclineHistorical, so CancelNeedsQuestion still sees the entry as it was when No
    // was pressed.
    CancelOutsideLab();
    FSession.Entry.DeclineHistorical();
    emit HistoricalEntryChanged(false);
    fraOutsideLab->ShowHistoricalQuestion(false);
}

void TfraEnterInfo::btnCancelClick() {
    CancelOutsideLab();
}

void TfraEnterInfo::CancelOutsideLab() {
    // The box appears only if the entry asks for it; without a question the lab is cleared at
    // once. Any answer but Yes leaves data and page untouched.
    if (FSession.Entry.CancelNeedsQuestion() &&
        TopMessageBox(VisitEntryText::CancelOutside, VisitEntryText::CancelOutsideCaption,
                      MsgBox::IconQuestion | MsgBox::YesNo) != MsgBox::IdYes)
        return;
    fraOutsideLab->ClearLab();
    // Cancelling leads to the completion page, not back to the new entry.
    ShowPage(TPage::Complete);
}

void TfraEnterInfo::btnCloseClick() {
    QStringList comments = fraNewEntry->Comments();
    // AcceptEntry works on the local list and may change it, so the list is written back to the
    // page before another page is shown.
    const TEntryPage page = FSession.Entry.AcceptEntry(comments, fraOutsideLab->Location());
    fraNewEntry->SetComments(comments);
    ShowEntryPage(page);
}

void TfraEnterInfo::btnCanEntClick() {
    fraNewEntry->ClearNotes();
    FSession.Entry.CancelEntry();
}

void TfraEnterInfo::btnNoINRClick() {
    FSession.Entry.ToggleClearInr();
    // The caption is read after the toggle because it follows the entry's new state; the same
    // button both clears the INR and brings it back.
    fraNewEntry->ShowClearCaption(FSession.Entry.ClearButtonCaption());
    ShowShownInr();
    Update();
}

// The entry is flagged first, then the caption, INR and summary are refreshed from it. The message
// comes last, so the user sees the updated page behind the box.
void TfraEnterInfo::btnMissedApptClick() {
    FSession.Entry.MissedAppointment();
    fraNewEntry->ShowClearCaption(FSession.Entry.ClearButtonCaption());
    ShowShownInr();
    Update();
    TopMessageBox(VisitEntryText::MissedFlag, VisitEntryText::MissedFlagCaption,
                  MsgBox::IconInformation | MsgBox::Ok);
}

QString TfraEnterInfo::OutsideLabLocation() const {
    return fraOutsideLab->Location();
}
