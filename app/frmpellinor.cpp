#include "frmpellinor.h"

#include "activation.h"
#include "bridgecommentdlg.h"
#include "cliniclist.h"
#include "demographicspage.h"
#include "draftkeeper.h"
#include "draftstore.h"
#include "enterinfopage.h"
#include "exceptions.h"
#include "exitpage.h"
#include "filingjournal.h"
#include "filinglist.h"
#include "flowsheetpage.h"
#include "formscaling.h"
#include "frmcosign.h"
#include "frmevx.h"
#include "frmsplash.h"
#include "frmvisitsummary.h"
#include "inactivitytimer.h"
#include "inrchartframe.h"
#include "kxcombobox.h"
#include "kxnet.h"
#include "letterspanel.h"
#include "mainmenu.h"
#include "memolines.h"
#include "messagebox.h"
#include "named.h"
#include "noteactions.h"
#include "noteeditor.h"
#include "notetext.h"
#include "pagescroller.h"
#include "pellinorapplication.h"
#include "preferencespage.h"
#include "recordloader.h"
#include "requiredfield.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "screenreader.h"
#include "sessionclosing.h"
#include "terminationsignals.h"
#include "timeoutrules.h"
#include "timetrace.h"
#include "toppanel.h"
#include "utilitiespage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

TStartupHooks WindowHooks(TfrmPellinor* window) {
    TStartupHooks hooks;
    hooks.StartTimeoutTimer = [window] {
        StartTimeoutTimer([window] { window->TimeOutAction(); },
                          [window] { return window->TimeoutCondition(); });
    };
    hooks.SetTimeoutInterval = [](int ms) { SetTimeoutInterval(quint32(ms)); };
    hooks.ScreenReaderRunning = ScreenReaderRunning();
    return hooks;
}

// What the letters read from the window's pages.
class TWindowLetterInputs : public TLetterInputs {
public:
    explicit TWindowLetterInputs(TfrmPellinor& window)
        : FWindow(window) {}
    QDate NextDrawDate() const override { return FWindow.fraExit->dtpNextApp->date(); }
    QTime NextDrawTime() const override { return FWindow.fraExit->dtpAppTime->time(); }
    QDate Today() const override { return QDate::currentDate(); }
    void FocusDrawDate() override { FWindow.fraExit->FocusDrawDate(); }
    bool NoteEditorEmpty() const override { return FWindow.fraExit->gbxDC->Text().isEmpty(); }
    TLetterSchedule Schedule() const override { return FWindow.fraEnterInfo->ShownSchedule(); }

private:
    TfrmPellinor& FWindow;
};

// Closes the program's windows, boxes first: a modal dialog is rejected so its caller resumes.
void CloseOpenWindows(bool modalOnly) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || (modalOnly && !w->isModal())) continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }
}

} // namespace

TfrmPellinor::TfrmPellinor(const QStringList& arguments, std::optional<TStartupHooks> hooks,
                           QWidget* parent)
    : QMainWindow(parent) {
    FOrderProviderChooser = [this](const TLabOrderRequest& request) {
        return ChooseOrderProvider(FSession, request);
    };
    setObjectName(QStringLiteral("frmPellinor"));
    setWindowTitle(Title);
    mnuMain = new TMainMenu(*this);
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 4, 4, 4);
    pnlTop = new TfraTopPanel(FSession, central);
    pcMain = Named<QTabWidget>("pcMain", central);
    v->addWidget(pnlTop);
    v->addWidget(pcMain, 1);
    setCentralWidget(central);
    BuildPages();
    TimeTrace::Mark("pages");
    // Dialogs scale to the font of this window.
    SetScalingMainForm(this);

    TTerminationSignals::SetReceiver([this] { CloseOnSignal(); });
    const TStartupHooks startupHooks = hooks ? *hooks : WindowHooks(this);
    FScreenReaderRunning = startupHooks.ScreenReaderRunning;
    BuildNoteActions();
    BuildLetters();
    FStartup = std::make_unique<TStartup>(FSession, startupHooks);
    TimeTrace::Mark("startup");
    FStartupCompleted = FStartup->Run(arguments);
    TimeTrace::Mark("answers");
    FConstructing = false;
    if (FEndedInStartup) AbandonStartup();
    if (FStartupCompleted) {
        RenderStartup();
        TimeTrace::Mark("rendered");
        // The dialogs that outlive one use come after the window, as the program creates them.
        BridgeCommentDlg = new TBridgeCommentDlg(this);
        fraPreferences->SetBridgeCommentDialog(BridgeCommentDlg);
    }
    FLoading = false;
    connect(pcMain, &QTabWidget::currentChanged, this, &TfrmPellinor::pcMainChange);
    updateWidgets();
}

// Renders the completed start-up into the frames.
void TfrmPellinor::RenderStartup() {
    const TStartupView& view = FStartup->View();
    FStayOnTop = view.StayOnTopUntilActivated;
    setWindowFlag(Qt::WindowStaysOnTopHint, FStayOnTop);
    pnlTop->LoadFromSession(view);
    fraDemographics->LoadFromSession();
    fraPreferences->LoadFromSession(view.MessagePeopleTicked);
    fraExit->LoadFromSession(view.MissedAppointmentLetterEnabled);
    fraFlowsheet->LoadFromSession();
    fraEnterInfo->LoadFromSession();
    fraEnterInfo->ShowMorningMeds(FSession.Record.MorningMedsTicked());
    if (view.RunUpdateCommand) fraEnterInfo->Update();
    fraUtilities->LoadFromSession();
    fraInrChart->LoadFromSession();
    mnuMain->SetLastBrokerCall(view.LastBrokerCallShown);
    if (view.NewPatientForm) RenderNewPatientForm();
    // The record's permissions apply the preference page, once per trigger.
    for (int i = 0; i < view.PreferenceApplications; ++i)
        fraPreferences->btnCUpdateClick();
    if (view.ShowDemographicsPage) pcMain->setCurrentWidget(tsDem);
    // An entry saved temporarily is continued where it was left (the flowsheet, read after
    // the Demographics page was chosen, found it).
    if (fraEnterInfo->ContinuingEntry()) {
        pnlTop->lblTemp->show();
        pcMain->setCurrentWidget(tsInfo);
    }
    FPrevPage = pcMain->currentWidget();
    if (view.StaticTextTabStops)
        for (QLabel* label : findChildren<QLabel*>())
            if (label->focusPolicy() == Qt::NoFocus) label->setFocusPolicy(Qt::TabFocus);
}

void TfrmPellinor::BuildNoteActions() {
    TNoteWindowSeams seams;
    seams.NoteInput = [this] { return NoteInput(); };
    seams.IndicationText = [this] { return pnlTop->cbxIndic->Text(); };
    seams.FocusIndication = [this] { pnlTop->cbxIndic->Edit()->setFocus(); };
    seams.TickDischarge = [this] {
        if (fraPreferences->ckbDC->isChecked()) return;
        fraPreferences->ckbDC->setChecked(true);
        fraPreferences->ckbDCClick();
    };
    seams.ScreenReaderRunning = FScreenReaderRunning;
    Notes = new TNoteActions(FSession, *fraExit, std::move(seams), this);
    // The consult was resolved or dismissed: the visit is filed and the program ends.
    connect(Notes, &TNoteActions::CloseRequested, this, &QWidget::close);
}

void TfrmPellinor::BuildLetters() {
    FLetterInputs = std::make_unique<TWindowLetterInputs>(*this);
    fraLetters = new TfraLetters(FSession, *FLetterInputs, fraExit);
    fraLetters->setObjectName(QStringLiteral("fraLetters"));
    fraExit->PlaceLetters(fraLetters);
    connect(fraExit->btnCVisit, &QPushButton::clicked, fraLetters, &TfraLetters::btnCVClick);
    connect(fraExit->btnMAppt, &QPushButton::clicked, fraLetters, &TfraLetters::btnMAClick);
    // An open letter hides the letters and notes panel, as a discharge note does.
    connect(fraLetters, &TfraLetters::LetterOpened, this, [this] {
        if (!fraExit->NoteShown()) fraExit->ToggleExitVisible(false);
    });
    connect(fraLetters, &TfraLetters::LetterClosed, this, [this](TLetterKind kind) {
        if (fraExit->NoteShown()) fraExit->ToggleExitVisible();
        (kind == TLetterKind::CompletedVisit ? fraExit->btnCVisit : fraExit->btnMAppt)->setFocus();
    });
}

void TfrmPellinor::RenderNewPatientForm() {
    PaintRequired(*fraExit->gbxDC->edtSigDC);
    MarkRequiredLabel(*fraExit->gbxDC->lblSig);
    pnlTop->MarkNewPatient();
    fraPreferences->MarkNewPatient();
    fraExit->MarkNewPatient();
    fraDemographics->ShowNewPatientInstructions();
}

void TfrmPellinor::SetApplicationTitle() {
    QApplication::setApplicationName(Title);
}

TfrmPellinor::~TfrmPellinor() {
    // The timer's action and condition and the signals' receiver point at this window.
    TTerminationSignals::SetReceiver({});
    StopTimeoutTimer();
    SetScalingMainForm(nullptr);
    // Before the pages go: the keeper's last snapshot reads them.
    delete FDraft;
}

void TfrmPellinor::BuildPages() {
    fraDemographics = new TfraDemographics(FSession, pcMain);
    fraPreferences = new TfraPreferences(FSession, pcMain);
    fraExit = new TfraExit(FSession, pcMain);
    fraFlowsheet = new TfraFlowsheet(FSession, pcMain);
    fraEnterInfo = new TfraEnterInfo(FSession, pcMain);
    fraUtilities = new TfraUtilities(FSession, pcMain);
    fraInrChart = new TfraInrChart(FSession, pcMain);
    fraDemographics->SetChart(fraInrChart);
    tsDem = AddPage("tsDem", "fraDemographics", QStringLiteral("Demographics"), fraDemographics);
    tsUp = AddPage("tsUp", "fraPreferences", QStringLiteral("Pt Preferences"), fraPreferences);
    tsFlow = AddPage("tsFlow", "fraFlowsheet", QStringLiteral("Flowsheet"), fraFlowsheet);
    tsInfo = AddPage("tsInfo", "fraEnterInfo", QStringLiteral("Enter Information"), fraEnterInfo);
    tsExit = AddPage("tsExit", "fraExit", QStringLiteral("Exit"), fraExit);
    tsSTAT = AddPage("tsSTAT", "fraUtilities", QStringLiteral("Utilities"), fraUtilities);
    connect(fraPreferences, &TfraPreferences::Applied, pnlTop, &TfraTopPanel::ShowPreferences);
    connect(fraPreferences, &TfraPreferences::Applied, this, [this](const TPreferenceResult& r) {
        fraEnterInfo->ShowMorningMeds(r.MorningMeds == 1);
    });
    connect(fraPreferences, &TfraPreferences::DischargeChanged, pnlTop,
            &TfraTopPanel::ShowDischarged);
    connect(fraPreferences, &TfraPreferences::DischargeChanged, fraExit, &TfraExit::ShowDischarged);
    connect(fraPreferences, &TfraPreferences::SaveExitPressed, this, [this] {
        DeliverShowingErrors([this] {
            btnSExitClick();
            return true;
        });
    });
    connect(fraDemographics, &TfraDemographics::PagePressed, this,
            &TfrmPellinor::ReturnToNormalStyle);
    connect(fraDemographics, &TfraDemographics::ExitRequested, this, &QWidget::close);
    connect(pnlTop, &TfraTopPanel::ClinicChosen, this, &TfrmPellinor::cbxSiteSelect);
    // The visit entry's effects outside the Enter Information page.
    connect(fraEnterInfo, &TfraEnterInfo::ShownInrChanged, pnlTop, &TfraTopPanel::ShowInr);
    connect(fraEnterInfo, &TfraEnterInfo::InrCaptionChanged, pnlTop, &TfraTopPanel::ShowInrCaption);
    connect(fraEnterInfo, &TfraEnterInfo::PanelColourChanged, pnlTop, &TfraTopPanel::ColorInrPanel);
    connect(fraEnterInfo, &TfraEnterInfo::InrOrderCleared, fraExit, &TfraExit::ClearInrOrder);
    connect(fraEnterInfo, &TfraEnterInfo::HistoricalEntryChanged, fraExit,
            &TfraExit::ShowHistoricalEntry);
    connect(fraEnterInfo, &TfraEnterInfo::LastHctReplaced, fraDemographics,
            &TfraDemographics::ShowLastHct);
    // Filed alone, the complication ends the program as the window's closing does.
    connect(fraEnterInfo, &TfraEnterInfo::ComplicationFiled, this, &QWidget::close);
    connect(pnlTop, &TfraTopPanel::ChoicePressed, this, &TfrmPellinor::ReturnToNormalStyle);
    pnlTop->SetExitPage(fraExit);
    connect(fraPreferences, &TfraPreferences::NoDrawDaysChanged, fraExit,
            &TfraExit::ShowNoDrawDays);
    fraExit->SetNoDrawBoxes([this] { return fraPreferences->NoDrawBoxes(); });
    // A server error of the filing is shown here, as the application shows one, rather than
    // unwinding through the toolkit's signal delivery.
    connect(fraExit, &TfraExit::CompletePressed, this, [this] {
        DeliverShowingErrors([this] {
            btnCompClick();
            return true;
        });
    });
    connect(fraExit, &TfraExit::TempSavePressed, this, [this] {
        DeliverShowingErrors([this] {
            btnTempSaveClick();
            return true;
        });
    });
    connect(pnlTop, &TfraTopPanel::GoalChanged, this, [this](const QString& goal) {
        FSession.SetGoal(goal);
        fraInrChart->GoalChanged();
    });
}

QWidget* TfrmPellinor::AddPage(const char* name, const char* frameName, const QString& caption,
                               QWidget* frame) {
    // The page scrolls its frame when the window is shorter than the frame.
    frame->setObjectName(QLatin1String(frameName));
    auto* page = new TPageScroller(frame, pcMain);
    page->setObjectName(QLatin1String(name));
    pcMain->addTab(page, caption);
    return page;
}

bool TfrmPellinor::TimeoutCondition() const {
    return TimeoutRules::TimeoutCondition(FSession.FCreateProgress);
}

bool TfrmPellinor::GetTimedOut() const {
    return TimedOut();
}

void TfrmPellinor::TimeOutAction() {
    if (FConstructing) {
        // Nobody answered a start-up box.
        EndStartupFromOutside();
        return;
    }
    if (!FStartupCompleted || FClosed) return;
    // The timer stays stopped after a time-out; the program's end releases it.
    FClosed = true;
    // Nobody is at the desk: the patient's record leaves the screen before any box of the
    // closing (a lost connection's, say) can wait in front of it.
    hide();
    try {
        CloseRun(TClosing::Unattended);
    } catch (const Exception&) {
        std::_Exit(EXIT_FAILURE); // nobody is there to read an error: end at once
    }
    // Whatever box was open closes with the window; the broker says goodbye so nothing can be
    // called (or signed on again) behind an empty desk, and the program's loop ends.
    CloseOpenWindows(false);
    close();
    if (TRPCBroker* broker = SharedBroker()) broker->SetConnected(false);
    RequestTermination();
}

void TfrmPellinor::CloseOnSignal() {
    if (FConstructing) {
        EndStartupFromOutside();
        return;
    }
    // Boxes first: the handler that opened one resumes, then the window closes as the user's
    // close does (unlock, the progress-note question), and the program ends with its last window.
    CloseOpenWindows(true);
    close();
}

void TfrmPellinor::EndStartupFromOutside() {
    // The steps end as after a lost connection: the open box closes, the remaining steps are
    // skipped, and the start-up gives back a chart it locked.
    FEndedInStartup = true;
    RequestTermination();
    CloseOpenWindows(true);
}

void TfrmPellinor::AbandonStartup() {
    // Ended from outside after the steps: the window is never shown and the chart is given back.
    FStartupCompleted = false;
    FStartup->ReleaseLock();
}

void TfrmPellinor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !FStartupCompleted)
        return;
    // The record is on the screen before a reminder box opens over it.
    if (!FPainted) {
        FActivationWaiting = true;
        return;
    }
    // Queued: a message box must not open inside the activation itself.
    QMetaObject::invokeMethod(this, &TfrmPellinor::FormActivate, Qt::QueuedConnection);
}

void TfrmPellinor::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (FPainted) return;
    FPainted = true;
    if (!FActivationWaiting) return;
    FActivationWaiting = false;
    // Queued: the window's children paint first.
    QMetaObject::invokeMethod(this, &TfrmPellinor::FormActivate, Qt::QueuedConnection);
}

void TfrmPellinor::FormActivate() {
    if (FActivating || FClosed) return;
    FActivating = true;
    CloseSplash();
    ReturnToNormalStyle();
    const TActivation a = Activate(FSession, fraEnterInfo->OutsideLabLocation());
    if (!a.Reminder.isEmpty())
        TopMessageBox(a.Reminder, ActivationText::ReminderCaption,
                      MsgBox::IconInformation | MsgBox::Ok);
    fraEnterInfo->Update();
    fraEnterInfo->ShowPage(a.ShowOutsideLabPage ? TfraEnterInfo::TPage::OutsideLab
                                                : TfraEnterInfo::TPage::NewEntry);
    if (!FDraft) {
        FDraft = new TDraftKeeper(*this);
        // Filed alone, the complication is not offered again.
        connect(fraEnterInfo, &TfraEnterInfo::ComplicationFiled, FDraft, &TDraftKeeper::VisitEnded);
        FDraft->Start();
    }
    FActivating = false;
}

void TfrmPellinor::ReturnToNormalStyle() {
    if (!FStayOnTop) return;
    FStayOnTop = false;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Changing the flag hides the window; it comes back active.
    if (shown) {
        show();
        activateWindow();
    }
}

bool TfrmPellinor::FormClose() {
    if (!FStartupCompleted || FClosed) return true;
    FClosed = true;
    StopTimeoutTimer();
    // Once the visit's note was created on the server (and the closing asks whether to file or
    // delete it, or it was filed or deleted already), closing ends the visit on purpose: its draft
    // would open a second note.
    const bool noteCreated = Notes->NoteCreated();
    try {
        CloseRun();
    } catch (const Exception& e) {
        TopMessageBox(e.Message(), QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
        return false;
    }
    if (noteCreated) EndDraft();
    return true;
}

void TfrmPellinor::CloseRun(TClosing closing) {
    CloseSession(
        FSession, [this] { Notes->FileNoteAtClosing(); }, closing);
}

void TfrmPellinor::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmPellinor::ShowPage(QWidget* page, bool focus) {
    if (!page) return;
    pcMain->setCurrentWidget(page);
    if (focus) page->setFocus();
}

void TfrmPellinor::pcMainChange() {
    QWidget* previous = FPrevPage;
    FPrevPage = pcMain->currentWidget();
    if (FLoading || FChangingPage) return;
    ReturnToNormalStyle();
    const QScopedValueRollback guard(FChangingPage, true);
    if (previous == tsUp && pcMain->currentWidget() != tsUp) fraPreferences->tsUpExit();
    if (previous == tsFlow && pcMain->currentWidget() != tsFlow) {
        if (!fraFlowsheet->PageLeaving(fraEnterInfo->DailyDosingOpen())) {
            pcMain->setCurrentWidget(tsFlow);
            FPrevPage = tsFlow;
            return;
        }
    }
    if (pnlTop->cbxSite->ItemIndex() < 0 && pcMain->currentWidget() != tsDem) {
        WarnClinicRequired();
        pcMain->setCurrentWidget(tsDem);
        FPrevPage = tsDem;
        pnlTop->cbxSite->Edit()->setFocus();
        return;
    }
    if (pcMain->currentWidget() == tsFlow) fraFlowsheet->PageShown();
    if (pcMain->currentWidget() == tsExit) Notes->ExitPageShown();
}

void TfrmPellinor::cbxSiteSelect(const QString& item) {
    if (FLoading || FClosed || !FStartupCompleted) return;
    bool loaded = false;
    try {
        loaded = TRecordLoader(FSession).ChangeClinic(item);
    } catch (const Exception&) {
        // The session kept its clinic; the choice shows it again.
        ShowClinicConfiguration();
        throw;
    }
    if (!loaded) {
        // The new clinic has no configuration: the run ends, as at start-up.
        RequestTermination();
        close();
        return;
    }
    ShowClinicConfiguration();
}

void TfrmPellinor::ShowClinicConfiguration() {
    pnlTop->ShowClinicConfiguration();
    fraExit->ShowClinicConfiguration();
    fraEnterInfo->ClinicChanged();
}

TAddTopInput TfrmPellinor::HeaderInput() const {
    const TPatientSession& s = FSession;
    const TPatientRecord& r = s.Record;
    TAddTopInput h;
    h.PatientId = s.PatientId;
    h.Goal = pnlTop->cbxINRGoal->currentText();
    h.IndicationText = pnlTop->cbxIndic->Text();
    h.IcdField = fraExit->edtICD9->text();
    // "&Apply" of Pt Preferences has turned its boxes into the record's values.
    h.SignedAgreement = r.SignedAgreementTicked();
    h.Complexity = r.Complexity.value_or(0);
    h.MessagePermission = r.MessagePermission.value_or(0);
    h.MorningMeds = r.MorningMeds.value_or(0);
    h.EntryStatus = r.EntryStatus;
    h.FeeBasis = fraEnterInfo->FeeBasis();
    h.UserId = s.UserId;
    h.ReminderState = s.ReminderState;
    h.ReminderDate = r.ReminderDate;
    h.ReminderLines = MemoLines(*fraDemographics->memRemind);
    h.NextDayCallback = fraExit->ckbPlusDay->isChecked();
    h.ClinicId = s.ClinicId;
    fraPreferences->FillHeader(h);
    return h;
}

TVisitCompletionInput TfrmPellinor::CompletionInput() const {
    TVisitCompletionInput in;
    in.Today = QDate::currentDate();
    fraExit->FillCompletionInput(in);
    in.ClinicChosen = pnlTop->cbxSite->ItemIndex() >= 0;
    in.Discharged = fraPreferences->ckbDC->isChecked();
    in.Complex = fraPreferences->rbComp->isChecked();
    fraEnterInfo->FillCompletionInput(in);
    in.IndicationText = pnlTop->cbxIndic->Text();
    in.GoalText = pnlTop->cbxINRGoal->currentText();
    in.Header = HeaderInput();
    return in;
}

TNoteInput TfrmPellinor::NoteInput() const {
    const TPatientSession& s = FSession;
    TNoteInput in;
    if (s.Clinic) in.Clinic = *s.Clinic;
    in.IndicationText = pnlTop->cbxIndic->Text();
    in.IndicationCode = fraExit->edtICD9->text();
    in.Risks = MemoLines(*fraPreferences->memRisk);
    in.IncludeRisks = fraPreferences->ckbIncludeRisksInNote->isChecked();
    in.Goal = pnlTop->cbxINRGoal->currentText();
    in.HctValue = fraDemographics->lblHCT->text();
    in.HctDate = fraDemographics->lblHCTdate->text();
    in.HgbShown = s.Labs.HgbShown;
    fraLetters->FillNoteInput(in);
    fraEnterInfo->FillNoteInput(in);
    in.ClinicChanged = s.ClinicChanged();
    in.StartDateText = fraPreferences->edtSDate->text();
    return in;
}

TCompletionSeams TfrmPellinor::CompletionSeams() {
    TCompletionSeams seams;
    seams.FileNote = [this] { Notes->FileNote(); };
    seams.ConsultPending = [this] { return Notes->ConsultPending(); };
    seams.ChooseOrderProvider = FOrderProviderChooser;
    // The last look before the record changes, where the clinic wants it.
    seams.ConfirmFiling = [this](const TVisitSummary& summary) {
        return ShowVisitSummary(summary, this);
    };
    seams.AskVisitRelated = [](auto& p, auto& d, auto& l) {
        return AskVisitRelated(p, d, l) == TEncounterAnswer::Cancelled ? std::nullopt
                                                                       : std::optional(EVXData());
    };
    return seams;
}

void TfrmPellinor::btnCompClick() {
    RunCompletion(false);
}

void TfrmPellinor::btnTempSaveClick() {
    RunCompletion(true);
}

void TfrmPellinor::btnSExitClick() {
    if (FClosed || !FStartupCompleted) return;
    if (TopMessageBox(PreferenceText::SaveExit, PreferenceText::SaveExitCaption,
                      MsgBox::IconQuestion | MsgBox::YesNo) != MsgBox::IdYes)
        return;
    fraPreferences->btnCUpdateClick();
    TVisitCompletionInput input = CompletionInput();
    TVisitCompletion(FSession, input, CompletionSeams()).SaveHeader();
    EndDraft();
    close();
}

void TfrmPellinor::RunCompletion(bool temporary) {
    if (FClosed || !FStartupCompleted) return;
    TVisitCompletionInput input = CompletionInput();
    TCompletionSeams seams = CompletionSeams();
    // Each step is marked beside the visit's draft, so a filing cut off half-way resumes where
    // it stopped when the restored visit is completed again.
    std::optional<TFileFilingJournal> journal;
    if (FDraft) {
        const QString path = DraftStepsPath(FDraft->Path());
        QString error;
        if (!MakeDraftFolder(QFileInfo(path).path(), &error)) throw Exception(error);
        journal.emplace(path);
    }
    seams.Journal = journal ? &*journal : nullptr;
    TVisitCompletion completion(FSession, input, std::move(seams));
    TCompletionResult result;
    try {
        result = temporary ? completion.TempSave() : completion.Complete();
    } catch (...) {
        // Nothing typed is lost: the window shows the entry as the completion left it.
        ShowCompletionInput(input);
        throw;
    }
    ShowCompletionInput(input);
    ShowCompletionStop(result.Stop);
    if (result.Completed) EndDraft();
    if (result.EndProgram) {
        close();
    } else if (result.Completed) {
        // Filed, and open only for the consult: the visit cannot be filed twice.
        fraExit->btnComp->setEnabled(false);
        fraExit->btnTempSave->setEnabled(false);
        fraEnterInfo->VisitFiled();
    }
}

void TfrmPellinor::ShowCompletionInput(const TVisitCompletionInput& input) {
    fraExit->ShowCompletionInput(input);
    fraEnterInfo->ShowCompletionInput(input);
}

void TfrmPellinor::ShowCompletionStop(TCompletionStop stop) {
    switch (stop) {
    case TCompletionStop::NoClinic:
        pcMain->setCurrentWidget(tsDem);
        pnlTop->cbxSite->Edit()->setFocus();
        break;
    case TCompletionStop::NoIndication:
        pnlTop->cbxIndic->Edit()->setFocus();
        break;
    default:
        break;
    }
}

void TfrmPellinor::EndDraft() {
    if (FDraft) FDraft->VisitEnded();
}

void TfrmPellinor::updateWidgets() {
    mnuMain->updateWidgets();
}
