/*
 * Builds and drives two letter forms that share one area, with at most one showing. For the
 * completed visit, a click goes to FLetter, which holds the choices, and UpdateWidgets then
 * redraws the controls from its view, so the widgets are not the source of truth. The
 * missed-appointment form has no such model, and its handlers read the widgets directly. Printing
 * either one gathers values from the session and the inputs, stores the memo text in the session,
 * runs a report and closes the group only when the run succeeds. The clinic must be present before
 * Common or CompletedCalendar is called, because both dereference it.
 */
#include "letterspanel.h"

#include "datafolder.h"
#include "datepicker.h"
#include "datetext.h"
#include "dosingcalendar.h"
#include "letterinputs.h"
#include "letterparams.h"
#include "messagebox.h"
#include "named.h"
#include "notetext.h"
#include "patientsession.h"
#include "reportrun.h"
#include "tabletcolours.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Memos hold bare line feeds, while the session and the report values take CR LF pairs: "a\nb"
// leaves here as "a\r\nb". ShownText is the way back.
QString MemoText(const QPlainTextEdit& memo) {
    return memo.toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

QString ShownText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Both groups are hidden explicitly because LetterOpen tests that very flag. UpdateWidgets comes
// last, as it touches controls that BuildCompletedGroup creates.
TfraLetters::TfraLetters(TPatientSession& session, TLetterInputs& inputs, QWidget* parent)
    : QWidget(parent)
    , FSession(session)
    , FInputs(inputs)
    , FProject(FSystem) {
    setObjectName(QStringLiteral("fraLetters"));
    FDataFolder = SharedDataFolder();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildCompletedGroup());
    layout->addWidget(BuildMissedGroup());
    gbxCA->hide();
    gbxMA->hide();
    UpdateWidgets();
}

QWidget* TfraLetters::BuildCompletedGroup() {
    gbxCA = Named<QGroupBox>("gbxCA", QStringLiteral("Completed Visit Letter"), this);
    rbMC = Named<QRadioButton>("rbMC", QStringLiteral("&Meds Changed"), gbxCA);
    rbNoMC = Named<QRadioButton>("rbNoMC", QStringLiteral("&No Med Change"), gbxCA);
    pnlMChange = Named<QWidget>("pnlMChange", gbxCA);
    ckbHold = Named<QCheckBox>("ckbHold", QStringLiteral("&Hold dose for"), pnlMChange);
    edtHDays = Named<QLineEdit>("edtHDays", pnlMChange);
    edtHDays->setMaxLength(1);
    edtHDays->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), edtHDays));
    edtHDays->setMaximumWidth(edtHDays->fontMetrics().horizontalAdvance(QStringLiteral("000")) +
                              12);
    ckbTake = Named<QCheckBox>("ckbTake", QStringLiteral("&Take"), pnlMChange);
    edtTTabs = Named<QLineEdit>("edtTTabs", pnlMChange);
    // The length limit works together with the pattern below: "1.25" fits the pattern but has four
    // characters, so a quarter tablet is typed as ".25".
    edtTTabs->setMaxLength(3);
    // Whole tablets or a part of one ("2", "1.5", ".5"): the instruction prints it as typed.
    edtTTabs->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,3}|[0-9]?\\.[0-9]{0,2}")), edtTTabs));
    edtTTabs->setMaximumWidth(edtTTabs->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              12);
    ckbWS = Named<QCheckBox>("ckbWS", QStringLiteral("&Just see weekly dose schedule"), pnlMChange);
    auto* options = new QGridLayout(pnlMChange);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(ckbHold, 0, 0);
    options->addWidget(edtHDays, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("days"), pnlMChange), 0, 2);
    options->addWidget(ckbTake, 1, 0);
    options->addWidget(edtTTabs, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("tablets today"), pnlMChange), 1, 2);
    options->addWidget(ckbWS, 2, 0, 1, 3);
    options->setColumnStretch(3, 1);
    lblCL = Named<QLabel>("lblCL", QStringLiteral("Edit/Add Text"), gbxCA);
    memCL = Named<QPlainTextEdit>("memCL", gbxCA);
    lblCL->setBuddy(memCL);
    btnCVL = Named<QPushButton>("btnCVL", LetterText::OkCaption, gbxCA);
    ckbCAInclInst = Named<QCheckBox>("ckbCAInclInst", QStringLiteral("Include in Note?"), gbxCA);
    btnCA = Named<QPushButton>("btnCA", QStringLiteral("X"), gbxCA);
    btnCA->setMaximumWidth(btnCA->fontMetrics().horizontalAdvance(QStringLiteral("XXX")) + 12);

    auto* top = new QHBoxLayout;
    top->addWidget(rbMC);
    top->addWidget(rbNoMC);
    top->addStretch(1);
    top->addWidget(btnCA);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ckbCAInclInst);
    bottom->addStretch(1);
    bottom->addWidget(btnCVL);
    auto* v = new QVBoxLayout(gbxCA);
    v->addLayout(top);
    v->addWidget(pnlMChange);
    v->addWidget(lblCL);
    v->addWidget(memCL, 1);
    v->addLayout(bottom);

    // The signals used here, clicked and textEdited, fire for the user's actions only.
    // UpdateWidgets can therefore call setChecked and setText without setting off the handlers
    // again; toggled or textChanged would loop back into FLetter.
    connect(rbMC, &QRadioButton::clicked, this, [this] { rbMCClick(); });
    connect(rbNoMC, &QRadioButton::clicked, this, [this] { rbNoMCClick(); });
    connect(ckbHold, &QCheckBox::clicked, this, [this] { ckbHoldClick(); });
    connect(ckbTake, &QCheckBox::clicked, this, [this] { ckbTakeClick(); });
    connect(ckbWS, &QCheckBox::clicked, this, [this] { ckbWSClick(); });
    connect(edtHDays, &QLineEdit::textEdited, this,
            [this](const QString& t) { FLetter.SetHoldDays(t); });
    connect(edtTTabs, &QLineEdit::textEdited, this,
            [this](const QString& t) { FLetter.SetTakeTablets(t); });
    connect(btnCVL, &QPushButton::clicked, this, [this] { btnCVLClick(); });
    connect(btnCA, &QPushButton::clicked, this, [this] { btnCAClick(); });
    return gbxCA;
}

QWidget* TfraLetters::BuildMissedGroup() {
    gbxMA = Named<QGroupBox>("gbxMA", QStringLiteral("Missed Appointment Letter"), this);
    dtpMA = Named<QDateEdit>("dtpMA", gbxMA);
    dtpMA->setCalendarPopup(true);
    UseWindowDateFormat(*dtpMA);
    lblNAppt = Named<QLabel>("lblNAppt", gbxMA);
    memMA = Named<QPlainTextEdit>("memMA", gbxMA);
    ckbMAInclInst =
        Named<QCheckBox>("ckbMAInclInst", QStringLiteral("Include Instructions in Note?"), gbxMA);
    // Stays disabled until memMAExit finds instructions that may go into the note.
    ckbMAInclInst->setEnabled(false);
    btnMAPreview = Named<QPushButton>("btnMAPreview", QStringLiteral("&Preview/Print"), gbxMA);
    btnMAClose = Named<QPushButton>("btnMAClose", QStringLiteral("X"), gbxMA);
    btnMAClose->setMaximumWidth(btnMAClose->fontMetrics().horizontalAdvance(QStringLiteral("XXX")) +
                                12);

    auto* g = new QGridLayout(gbxMA);
    auto* dateLabel = new QLabel(QStringLiteral("Missed Appointment Date:"), gbxMA);
    dateLabel->setBuddy(dtpMA);
    g->addWidget(dateLabel, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("New Appointment:"), gbxMA), 0, 1);
    g->addWidget(btnMAClose, 0, 2, Qt::AlignRight);
    g->addWidget(dtpMA, 1, 0);
    g->addWidget(lblNAppt, 1, 1);
    auto* memoLabel = new QLabel(QStringLiteral("Enter/Edit Instructions:"), gbxMA);
    memoLabel->setBuddy(memMA);
    g->addWidget(memoLabel, 2, 0, 1, 3);
    g->addWidget(memMA, 3, 0, 1, 3);
    g->addWidget(ckbMAInclInst, 4, 0, 1, 2);
    g->addWidget(btnMAPreview, 4, 2);
    g->setRowStretch(3, 1);

    memMA->installEventFilter(this);
    connect(btnMAPreview, &QPushButton::clicked, this, [this] { btnMAPreviewClick(); });
    connect(btnMAClose, &QPushButton::clicked, this, [this] { btnMACloseClick(); });
    return gbxMA;
}

// Watches memMA for Return and for the loss of focus. The handlers only look on: the event still
// goes to the memo, so Return adds its line even after a warning.
bool TfraLetters::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memMA) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) memMAKeyPress();
        } else if (event->type() == QEvent::FocusOut) {
            memMAExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Draws the whole completed-visit group from FLetter's view. Each handler that changes FLetter's
// choices calls it afterwards, which also undoes a tick that FLetter did not accept.
void TfraLetters::UpdateWidgets() {
    const TCompletedLetterView& v = FLetter.View();
    // Both radio buttons unchecked needs the group's exclusivity off for a moment.
    rbMC->setAutoExclusive(false);
    rbNoMC->setAutoExclusive(false);
    rbMC->setChecked(v.Choice == TLetterChoice::MedsChanged);
    rbNoMC->setChecked(v.Choice == TLetterChoice::NoMedChange);
    rbMC->setAutoExclusive(true);
    rbNoMC->setAutoExclusive(true);
    pnlMChange->setVisible(v.OptionsShown);
    ckbHold->setChecked(v.Hold);
    ckbTake->setChecked(v.Take);
    ckbWS->setChecked(v.WeeklySchedule);
    // Setting the text again, even unchanged, would move the cursor to the end and drop the undo
    // history, so only a real difference is written.
    if (edtHDays->text() != v.HoldDays) edtHDays->setText(v.HoldDays);
    if (edtTTabs->text() != v.TakeTablets) edtTTabs->setText(v.TakeTablets);
    lblCL->setVisible(v.MemoShown);
    memCL->setVisible(v.MemoShown);
    btnCVL->setText(v.ButtonCaption);
    btnCVL->setEnabled(v.ButtonEnabled);
    ckbCAInclInst->setEnabled(v.IncludeEnabled);
}

// No value means the memo keeps what the user typed; an empty string, in contrast, clears it.
void TfraLetters::SetMemo(const std::optional<QString>& text) {
    if (text) memCL->setPlainText(ShownText(*text));
}

// Gate for both letter buttons. Only a CompareDay result of 2 lets the group open; otherwise the
// user is warned and sent to the draw date.
bool TfraLetters::CheckReturnDate() {
    if (CompareDay(FInputs.NextDrawDate(), FInputs.Today()) == 2) return true;
    TopMessageBox(LetterText::InvalidReturnDate, LetterText::InvalidReturnDateCaption,
                  MsgBox::IconWarning | MsgBox::Ok);
    FInputs.FocusDrawDate();
    return false;
}

// Asks isHidden rather than isVisible: a group that is open inside a page not on show at the
// moment is not visible, yet it still counts as open.
bool TfraLetters::LetterOpen() const {
    return !gbxCA->isHidden() || !gbxMA->isHidden();
}

// The open state is read before anything is hidden, since hiding the other group would make it
// look closed. Going straight from one letter to the other therefore emits nothing, and
// LetterOpened marks only the step from no letter to one.
void TfraLetters::Open(QGroupBox* group) {
    const bool wasOpen = LetterOpen();
    (group == gbxCA ? gbxMA : gbxCA)->hide();
    group->show();
    if (!wasOpen) emit LetterOpened();
}

// Hides first and signals afterwards, so a listener that asks LetterOpen already gets the new
// state.
void TfraLetters::Close(TLetterKind kind) {
    (kind == TLetterKind::CompletedVisit ? gbxCA : gbxMA)->hide();
    emit LetterClosed(kind);
}

void TfraLetters::btnCVClick() {
    if (!CheckReturnDate()) return;
    Open(gbxCA);
    rbMC->setFocus();
}

void TfraLetters::btnMAClick() {
    if (!CheckReturnDate()) return;
    Open(gbxMA);
    // The appointment on record is the one that was missed, so it is offered as the date. Text
    // that gives no valid date leaves the picker as it was.
    const QDate missed = ReadDateText(FSession.Record.NextAppointment);
    if (missed.isValid()) dtpMA->setDate(missed);
    lblNAppt->setText(TVisitEntry::DateText(FInputs.NextDrawDate()));
    dtpMA->setFocus();
}

void TfraLetters::rbNoMCClick() {
    // Cleared first because ChooseNoMedChange may return no text, and SetMemo would then leave the
    // old wording standing.
    memCL->clear();
    SetMemo(FLetter.ChooseNoMedChange(FInputs.NoteEditorEmpty()));
    UpdateWidgets();
}

void TfraLetters::rbMCClick() {
    FLetter.ChooseMedsChanged();
    UpdateWidgets();
}

// Common path of the three check boxes. FLetter receives the new tick and whether the note editor
// is empty, and may answer with a new memo text.
void TfraLetters::Option(TLetterOption option, bool checked) {
    SetMemo(FLetter.SetOption(option, checked, FInputs.NoteEditorEmpty()));
    UpdateWidgets();
}

void TfraLetters::ckbHoldClick() {
    Option(TLetterOption::Hold, ckbHold->isChecked());
}

void TfraLetters::ckbTakeClick() {
    Option(TLetterOption::Take, ckbTake->isChecked());
}

void TfraLetters::ckbWSClick() {
    Option(TLetterOption::WeeklySchedule, ckbWS->isChecked());
}

// One button with two steps. Until FLetter is ready to print, a click composes the letter: a
// warning ends it there, while a text fills the memo for the user to edit. Once it is ready, a
// click prints the memo as it then stands, edits included.
void TfraLetters::btnCVLClick() {
    if (!FLetter.ReadyToPrint()) {
        const auto result = FLetter.Compose(FInputs.Schedule().StrengthText, FInputs.Today());
        if (const auto* warning = std::get_if<TLetterWarning>(&result)) {
            TopMessageBox(warning->Text, warning->Caption, MsgBox::IconWarning | MsgBox::Ok);
            return;
        }
        if (const auto* memo = std::get_if<QString>(&result)) SetMemo(*memo);
        UpdateWidgets();
        return;
    }
    if (!FSession.Clinic) return;
    const QString addText = MemoText(*memCL);
    // Replaces the instructions of any earlier letter. This happens before the calendar and the
    // report are tried, so the session keeps the text even if one of them stops the printing.
    FSession.LetterInstructions = QStringList{addText};
    const std::optional<QString> calendar = CompletedCalendar();
    // Only a missing value stops the letter. An empty string goes on and prints it without a
    // calendar page.
    if (!calendar) return;
    const TLetterSchedule schedule = FInputs.Schedule();
    TCompletedVisitValues values;
    values.ShownInr = FSession.Entry.ShownInr;
    values.DayTablets = schedule.DayTablets;
    values.DayMg = schedule.DayMg;
    values.StrengthText = schedule.StrengthText;
    values.AddText = addText;
    values.Note = FLetter.Note;
    values.UserName = FSession.UserName;
    values.Calendar = *calendar;
    if (!RunReport(FProject, TemplatePath(LetterText::CompletedVisitTemplate),
                   LetterText::CompletedVisitReport, CompletedVisitParams(Common(), values), false))
        return;
    Close(TLetterKind::CompletedVisit);
}

// Builds the calendar from the same schedule that fills the letter's weekly table, running from
// today to the next draw date. The colour table is read anew on each call, so a changed file
// counts from the next print. The caller must have checked that the session has a clinic.
std::optional<QString> TfraLetters::CompletedCalendar() const {
    if (!FSession.Clinic->DosingCalendarEnabled) return QString();
    QString fault;
    const auto colours = TTabletColours::Read(TemplatePath(TTabletColours::FileName), &fault);
    if (!colours) {
        ShowReportError(fault);
        return std::nullopt;
    }
    const TLetterSchedule schedule = FInputs.Schedule();
    TCalendarInput in;
    in.From = FInputs.Today();
    in.To = FInputs.NextDrawDate();
    in.DayTablets = schedule.DayTablets;
    in.DayMg = schedule.DayMg;
    in.Strength = schedule.Strength;
    const TCompletedLetterView& v = FLetter.View();
    // Hold and take count only under "Meds Changed", whatever the view still holds for them. A
    // ticked hold covers at least one day: a count of 0 becomes 1, and 3 stays 3.
    if (v.Choice == TLetterChoice::MedsChanged && v.Hold)
        in.HoldDays = std::max(1, FLetter.HoldDays());
    if (v.Choice == TLetterChoice::MedsChanged && v.Take) in.TakeTablets = v.TakeTablets;
    const QList<TCalendarCell> cells = BuildDosingCalendar(in);
    // A calendar that would contradict the weekly table is left out; the table stands.
    if (!CalendarFault(cells, schedule.Strength).isEmpty()) return QString();
    return CalendarLines(cells, colours->ColourFor(schedule.Strength));
}

// Here FLetter is closed along with the group, and its memo and controls are brought up to date
// before the group hides. After printing, only the group closes.
void TfraLetters::btnCAClick() {
    SetMemo(FLetter.Close(FInputs.NoteEditorEmpty()));
    UpdateWidgets();
    Close(TLetterKind::CompletedVisit);
}

// Runs before the memo handles the key, so the count does not yet include the line that this
// Return adds.
void TfraLetters::memMAKeyPress() {
    if (memMA->document()->blockCount() > LetterText::MissedAppointmentLines)
        TopMessageBox(LetterText::LineLimit, LetterText::LineLimitCaption,
                      MsgBox::IconWarning | MsgBox::Ok);
}

// The box becomes available only when there are instructions and the note editor is empty. Nothing
// in this frame disables it again.
void TfraLetters::memMAExit() {
    if (memMA->toPlainText().isEmpty() || !FInputs.NoteEditorEmpty()) return;
    ckbMAInclInst->setEnabled(true);
    ckbMAInclInst->setFocus();
}

void TfraLetters::btnMAPreviewClick() {
    if (!FSession.Clinic) return;
    FSession.Entry.VisitCode = 3;
    emit MissedAppointmentPrinted();
    const QString memo = memMA->toPlainText();
    // An empty memo must give no lines at all; split would turn it into one empty line.
    const QStringList lines = memo.isEmpty() ? QStringList() : memo.split(u'\n');
    FSession.LetterInstructions = QStringList{MemoText(*memMA)};
    if (!RunReport(FProject, TemplatePath(LetterText::MissedAppointmentTemplate),
                   LetterText::MissedAppointmentReport,
                   MissedAppointmentParams(Common(), dtpMA->date(), lines), true))
        return;
    Close(TLetterKind::MissedAppointment);
}

void TfraLetters::btnMACloseClick() {
    Close(TLetterKind::MissedAppointment);
}

// Looks at the ticks alone, so a ticked box counts even while it is disabled or its group is
// hidden.
bool TfraLetters::IncludeInNote() const {
    return ckbCAInclInst->isChecked() || ckbMAInclInst->isChecked();
}

// The instructions are passed on whether or not a box is ticked; the flag tells the two cases
// apart.
void TfraLetters::FillNoteInput(TNoteInput& input) const {
    input.IncludeLetterInstructions = IncludeInNote();
    input.LetterInstructions = FSession.LetterInstructions.join(QStringLiteral("\r\n"));
}

// Values that both letters need, read at the time of printing. The clinic is dereferenced
// unchecked, so both print handlers return early without one.
TLetterCommon TfraLetters::Common() const {
    TLetterCommon c;
    c.Clinic = *FSession.Clinic;
    c.LetterName = FSession.LetterName;
    for (int i = 0; i < 4; ++i)
        c.Address[size_t(i)] = FSession.Contact.AddressLine(i);
    c.ShownInrDate = FSession.Entry.ShownInrDate;
    c.Today = FInputs.Today();
    c.NextDraw = FInputs.NextDrawDate();
    c.NextDrawTime = FInputs.NextDrawTime();
    return c;
}

// Works without a clinic too, passing an empty folder. The clinic is asked on each call, so a
// change of clinic needs no refresh here.
QString TfraLetters::TemplatePath(const QString& name) const {
    const QString folder = FSession.Clinic ? FSession.Clinic->ReportFolder : QString();
    return ReportTemplatePath(folder, name, FDataFolder);
}
