/*
 * Lays out the exit page in code and carries values between its controls and the session. The
 * constructor builds the groups and sets a first time; LoadFromSession then applies the clinic's
 * configuration and after it the patient's record. A date from a day button or one the user leaves
 * goes through CheckShownDrawDay, and a time the user changes goes through dtpAppTimeChange, which
 * keeps the last accepted one in FAcceptedTime. FillCompletionInput gathers the result for the
 * completion, and ShowCompletionInput writes back the date and the tick that the completion may
 * change.
 */
#include "exitpage.h"

#include "datepicker.h"
#include "datetext.h"
#include "named.h"
#include "noteeditor.h"
#include "patientsession.h"
#include "requiredfield.h"
#include "visitcompletion.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// The "Return for INR Draw" group: 220 wide without a time field, else it reaches the time
// field's right edge plus this margin.
constexpr int kDrawGroupWidthWithoutTime = 220;
constexpr int kDrawGroupTimeMargin = 10;

// Starts from the label's own font, so the heading keeps the family and size of the page and only
// turns bold.
QLabel* Heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The Build functions come first because they create the buttons and fields that the connections
// at the end use. FGrid is kept for PlaceLetters, which adds a widget to the finished layout
// later.
TfraExit::TfraExit(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsExit"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(8, 8, 8, 8);
    // The left column stacks on its own, so the taller encounter group opens no gaps in it.
    auto* left = new QVBoxLayout();
    left->addWidget(BuildDrawGroup());
    left->addWidget(BuildLabsGroup());
    // The panel's hidden state doubles as a flag: CheckShownDrawDay takes the draw restrictions as
    // in force exactly when this panel is not hidden. Hiding it for looks alone would switch the
    // check off.
    pnlNoDraw = Named<QGroupBox>("pnlNoDraw", QStringLiteral("Do NOT draw on:"), this);
    lblNoDraw = Named<QLabel>("lblNoDraw", QString(), pnlNoDraw);
    (new QVBoxLayout(pnlNoDraw))->addWidget(lblNoDraw);
    pnlNoDraw->hide();
    left->addWidget(pnlNoDraw);
    left->addStretch(1);
    // The three columns of groups span rows 0 to 2, which leaves row 3 free for the note editor
    // across the full width.
    g->addLayout(left, 0, 0, 3, 1);
    g->addWidget(BuildEncounterGroup(), 0, 1, 3, 1, Qt::AlignTop);
    auto* right = new QVBoxLayout();
    right->addWidget(BuildLettersAndNotes());
    right->addWidget(BuildCompletionButtons());
    right->addWidget(BuildConsultPanel());
    right->addStretch(1);
    g->addLayout(right, 0, 2, 3, 1);
    // Column 3 takes the spare width, so the groups stay together at the left; PlaceLetters puts
    // an open letter there.
    g->setColumnStretch(3, 1);
    // An open note fills the page under what stays of it.
    gbxDC = new TfraNoteEditor(this);
    gbxDC->hide();
    g->addWidget(gbxDC, 3, 0, 1, 4);
    g->setRowStretch(3, 1);
    FGrid = g;

    // Connected directly, the bool that clicked carries would arrive as the day count, so each
    // lambda passes its own number.
    connect(btnPlus14, &QPushButton::clicked, this, [this] { btnPlus14Click(14); });
    connect(btnPlus28, &QPushButton::clicked, this, [this] { btnPlus14Click(28); });
    connect(dtpAppTime, &QTimeEdit::timeChanged, this, &TfraExit::dtpAppTimeChange);
    // Signal to signal: the page only passes the two presses on and does no completing or saving
    // itself.
    connect(btnComp, &QPushButton::clicked, this, &TfraExit::CompletePressed);
    connect(btnTempSave, &QPushButton::clicked, this, &TfraExit::TempSavePressed);
    // The filter is needed for the focus reason, which decides whether the user has really left
    // the date.
    dtpNextApp->installEventFilter(this);
    // Gives FAcceptedTime a valid time before the first edit, so a refused first entry has
    // something to go back to.
    SetAppointmentTime(DefaultAppointmentTime);
}

// The buttons are created here without connections. They share one group box, so ToggleExitVisible
// can hide them all with a single widget.
QWidget* TfraExit::BuildLettersAndNotes() {
    pnlLettNote = Named<QGroupBox>("pnlLettNote", QStringLiteral("Letters and Notes"), this);
    btnCVisit = Named<QPushButton>("btnCVisit", QStringLiteral("Completed &Visit"), pnlLettNote);
    btnMAppt = Named<QPushButton>("btnMAppt", QStringLiteral("Missed &Appointment "), pnlLettNote);
    btnIntakeNote =
        Named<QPushButton>("btnIntakeNote", QStringLiteral("Inta&ke Note"), pnlLettNote);
    btnInterimNote =
        Named<QPushButton>("btnInterimNote", QStringLiteral("Inte&rim Note"), pnlLettNote);
    btnDCstart = Named<QPushButton>("btnDCstart", QStringLiteral("D&/C Note"), pnlLettNote);
    auto* v = new QVBoxLayout(pnlLettNote);
    v->addWidget(btnCVisit);
    v->addWidget(btnMAppt);
    v->addWidget(btnIntakeNote);
    v->addWidget(btnInterimNote);
    v->addWidget(btnDCstart);
    return pnlLettNote;
}

QWidget* TfraExit::BuildConsultPanel() {
    pnlConsult = Named<QGroupBox>("pnlConsult", this);
    auto* label = new QLabel(QStringLiteral("Choose the pending consult to resolve:"), pnlConsult);
    label->setWordWrap(true);
    lbxConsult = Named<QListWidget>("lbxConsult", pnlConsult);
    // Forty average characters of the list's own font, so the least width grows with a larger
    // font.
    lbxConsult->setMinimumWidth(lbxConsult->fontMetrics().averageCharWidth() * 40);
    label->setBuddy(lbxConsult);
    btnConsult = Named<QPushButton>("btnConsult", QStringLiteral("&OK"), pnlConsult);
    btnCanCon = Named<QPushButton>("btnCanCon", QStringLiteral("&Cancel"), pnlConsult);
    auto* v = new QVBoxLayout(pnlConsult);
    v->addWidget(label);
    v->addWidget(lbxConsult);
    auto* h = new QHBoxLayout();
    h->addStretch(1);
    h->addWidget(btnConsult);
    h->addWidget(btnCanCon);
    v->addLayout(h);
    // Starts hidden and takes no room in the right column until it is shown.
    pnlConsult->hide();
    return pnlConsult;
}

void TfraExit::PlaceLetters(QWidget* letters) {
    // Beside the completion buttons, where the page has room, so the open letter needs no
    // scrolling at the window's least size.
    FGrid->addWidget(letters, 0, 3, 3, 1, Qt::AlignTop | Qt::AlignLeft);
}

// Each call flips the state, so calls must come in pairs, one to open and one to close. On closing
// `wholePage` has no effect, as the list kept at opening decides: a note opened with false hid
// only the letters and notes, and the closing call brings back only those, even with the default
// true.
void TfraExit::ToggleExitVisible(bool wholePage) {
    FNoteShown = !FNoteShown;
    const QList<QWidget*> parts = wholePage ? QList<QWidget*>{gbxReturnForINR, gbxLabs, gbxVOR,
                                                              btnTempSave,     btnComp, pnlLettNote}
                                            : QList<QWidget*>{pnlLettNote};
    if (FNoteShown) {
        // What the record or the clinic hides stays hidden when the note closes.
        FHiddenForNote.clear();
        // isHidden reads the widget's own setting. isVisible would also be false for every part
        // while the page itself is not on screen, and nothing would then be recorded for showing
        // again.
        for (QWidget* w : parts)
            if (!w->isHidden()) {
                FHiddenForNote.append(w);
                w->hide();
            }
    } else {
        // The list holds QPointers, so a widget destroyed while the note was open reads as null
        // and is skipped.
        for (QWidget* w : std::as_const(FHiddenForNote))
            if (w) w->show();
        FHiddenForNote.clear();
    }
}

QWidget* TfraExit::BuildCompletionButtons() {
    // A plain frame without margins, so the buttons line up with the group boxes above and below.
    // ToggleExitVisible hides the two buttons, not this frame.
    auto* box = Named<QWidget>("pnlComplete", this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    btnComp = Named<QPushButton>("btnComp", QStringLiteral("&Complete visit"), box);
    btnTempSave = Named<QPushButton>("btnTempSave", QStringLiteral("&Temp Save"), box);
    v->addWidget(btnComp);
    v->addWidget(btnTempSave);
    return box;
}

QWidget* TfraExit::BuildDrawGroup() {
    gbxReturnForINR =
        Named<QGroupBox>("gbxReturnForINR", QStringLiteral("Return for INR Draw"), this);
    // The date and its time in one row, the callback box under them.
    auto* v = new QVBoxLayout(gbxReturnForINR);
    auto* h = new QHBoxLayout();
    // The row and the button column take the outer layout's spacing; FitDrawGroup counts that same
    // spacing between the date and the time, so the two must stay equal.
    h->setSpacing(v->spacing());
    dtpNextApp = Named<QDateEdit>("dtpNextApp", gbxReturnForINR);
    dtpNextApp->setCalendarPopup(true);
    UseWindowDateFormat(*dtpNextApp);
    dtpAppTime = Named<QTimeEdit>("dtpAppTime", gbxReturnForINR);
    dtpAppTime->setDisplayFormat(QStringLiteral("HH:mm "));
    ckbPlusDay =
        Named<QCheckBox>("ckbPlusDay", QStringLiteral("next day callback"), gbxReturnForINR);
    btnPlus14 = Named<QPushButton>("btnPlus14", QStringLiteral("+ &14 days"), gbxReturnForINR);
    btnPlus28 = Named<QPushButton>("btnPlus28", QStringLiteral("+ &28 days"), gbxReturnForINR);
    h->addWidget(dtpNextApp);
    h->addWidget(dtpAppTime);
    // The stretch holds the date and the time at the left at their own sizes, which the width
    // worked out in FitDrawGroup relies on.
    h->addStretch(1);
    // One above the other: the group is no wider than the date and its time.
    auto* days = new QVBoxLayout();
    days->setSpacing(v->spacing());
    days->addWidget(btnPlus14, 0, Qt::AlignLeft);
    days->addWidget(btnPlus28, 0, Qt::AlignLeft);
    v->addLayout(h);
    v->addLayout(days);
    v->addWidget(ckbPlusDay);
    return gbxReturnForINR;
}

QWidget* TfraExit::BuildLabsGroup() {
    gbxLabs = Named<QGroupBox>("gbxLabs", QStringLiteral("Labs"), this);
    auto* v = new QVBoxLayout(gbxLabs);
    ckbINROrder = Named<QCheckBox>("ckbINROrder", QStringLiteral("Order Local &INR draw"), gbxLabs);
    // Ticked from the start because ShowClinicConfiguration only ever removes this tick and does
    // not set it.
    ckbINROrder->setChecked(true);
    ckbCBC = Named<QCheckBox>("ckbCBC", QStringLiteral("Order Local C&BC"), gbxLabs);
    v->addWidget(ckbINROrder);
    v->addWidget(ckbCBC);
    return gbxLabs;
}

// The six radio buttons share gbxVOR as parent, so Qt makes them exclusive across the three
// headings, which are only labels. Disabling gbxVOR disables all of them together with the tick
// box and the code field.
QWidget* TfraExit::BuildEncounterGroup() {
    gbxVOR = Named<QGroupBox>("gbxVOR", QStringLiteral("EVX Data"), this);
    auto* g = new QGridLayout(gbxVOR);
    rbPhoneS = Named<QRadioButton>("rbPhoneS", QStringLiteral("&simple"), gbxVOR);
    rbPhoneC = Named<QRadioButton>("rbPhoneC", QStringLiteral("co&mplex"), gbxVOR);
    rbOVisit = Named<QRadioButton>("rbOVisit", QStringLiteral("i&nitial office"), gbxVOR);
    rbSoffice = Named<QRadioButton>("rbSoffice", QStringLiteral("subse&quent office"), gbxVOR);
    rbOclass = Named<QRadioButton>("rbOclass", QStringLiteral("&orientation class"), gbxVOR);
    rbLetter = Named<QRadioButton>("rbLetter", QStringLiteral("&letter sent"), gbxVOR);
    ckbNone =
        Named<QCheckBox>("ckbNone", QStringLiteral("Do not file data for this visit"), gbxVOR);
    lblICD = Named<QLabel>("lblICD", QStringLiteral("Primary ICD-9:"), gbxVOR);
    edtICD9 = Named<QLineEdit>("edtICD9", gbxVOR);
    // The user cannot type here: the code comes from the record in LoadFromSession, and the
    // completion reads it from this field.
    edtICD9->setReadOnly(true);
    edtICD9->setMaxLength(8);
    edtICD9->setFixedWidth(edtICD9->fontMetrics().averageCharWidth() * 12);
    lblICD->setBuddy(edtICD9);
    // Counts the grid rows as they are added, so a new line can be put in anywhere without
    // renumbering the rest.
    int r = 0;
    g->addWidget(Heading(QStringLiteral("Phone:"), gbxVOR), r++, 0);
    g->addWidget(rbPhoneS, r++, 0);
    g->addWidget(rbPhoneC, r++, 0);
    g->addWidget(Heading(QStringLiteral("Visit:"), gbxVOR), r++, 0);
    g->addWidget(rbOVisit, r++, 0);
    g->addWidget(rbSoffice, r++, 0);
    g->addWidget(rbOclass, r++, 0);
    g->addWidget(Heading(QStringLiteral("Letter:"), gbxVOR), r++, 0);
    g->addWidget(rbLetter, r++, 0);
    g->addWidget(ckbNone, r++, 0);
    g->addWidget(lblICD, r++, 0);
    g->addWidget(edtICD9, r++, 0, Qt::AlignLeft);
    return gbxVOR;
}

// Without a clinic the controls stay as they were built. It may run again when the clinic changes,
// so it sets the states both ways and not only off.
void TfraExit::ShowClinicConfiguration() {
    if (!FSession.Clinic) return;
    const TClinicConfiguration& c = *FSession.Clinic;
    // A clinic without the order clears the tick; one that offers it leaves the box as it is, so a
    // tick the user has removed stays removed.
    if (!c.InrOrderEnabled()) ckbINROrder->setChecked(false);
    ckbINROrder->setEnabled(c.InrOrderEnabled());
    ckbCBC->setEnabled(c.CbcOrderEnabled());
    dtpAppTime->setVisible(c.AppointmentTimeEnabled);
    dtpAppTime->setEnabled(c.AppointmentTimeEnabled);
    // The group's width depends on the time field, so it has to be fitted again after that field
    // is shown or hidden.
    FitDrawGroup(c.AppointmentTimeEnabled);
    gbxVOR->setEnabled(c.EncounterEnabled);
    ckbNone->setChecked(c.DoNotFileTicked());
    lblICD->setText(c.IcdCaption());
}

// The clinic's configuration goes first, since it decides whether the time field exists for the
// record's time to go in. A new patient has only the note's date to start from; the time, the code
// and the restriction panel stay as built.
void TfraExit::LoadFromSession(bool missedAppointmentLetterEnabled) {
    const TPatientSession& s = FSession;
    ShowClinicConfiguration();
    const TPatientRecord& r = s.Record;
    if (s.NewPatient) {
        dtpNextApp->setDate(ReadDateText(s.NoteDate));
    } else {
        // A record without a readable date leaves the field on the date it already shows.
        if (const QDate next = ReadDateText(r.NextAppointmentDate()); next.isValid())
            dtpNextApp->setDate(next);
        if (s.Clinic && r.NextAppointmentTimeShown(s.Clinic->AppointmentTimeEnabled))
            if (const QTime time = r.NextAppointmentClockTime(); time.isValid())
                SetAppointmentTime(time);
        // Only an empty field takes the record's code, so one already shown is not overwritten.
        if (edtICD9->text().isEmpty()) edtICD9->setText(r.IndicationCode);
        gbxReturnForINR->setVisible(!r.NextAppointmentHidden());
        pnlNoDraw->setVisible(r.NoDrawRestricted());
        lblNoDraw->setText(r.NoDrawText());
    }
    // These two apply to new and known patients alike, so they stand outside the branch.
    btnMAppt->setEnabled(missedAppointmentLetterEnabled);
    btnTempSave->setEnabled(s.Entry.TempSaveEnabled);
}

// Without a time field the group is 220 wide; with it, it reaches the time field's right edge
// plus the margin, so the layout's right margin shrinks to what is left of that margin. Either
// way it is wider when its caption or a large font needs it.
void TfraExit::FitDrawGroup(bool timeShown) {
    QLayout* layout = gbxReturnForINR->layout();
    QMargins margins = layout->contentsMargins();
    if (!timeShown) {
        // An earlier call with the time shown may have shrunk the right margin; copying the left
        // one makes the two sides even again.
        margins.setRight(margins.left());
        layout->setContentsMargins(margins);
        gbxReturnForINR->setFixedWidth(
            std::max(kDrawGroupWidthWithoutTime, gbxReturnForINR->minimumSizeHint().width()));
        return;
    }
    // The box's own frame is part of the gap to the right of the time field, so the layout adds
    // only the rest. With a frame of 3 on the right the layout's margin becomes 7, together the 10
    // wanted; a frame of 12 gives 0, not a negative margin.
    const QMargins frame = gbxReturnForINR->contentsMargins();
    margins.setRight(std::max(0, kDrawGroupTimeMargin - frame.right()));
    layout->setContentsMargins(margins);
    // Adds up the row from the left. With frame 3, margin 9, date 100, spacing 6 and time 70 the
    // right edge is at 188, and the group becomes 198 wide unless its least size is larger.
    const int timeRight = frame.left() + margins.left() + dtpNextApp->sizeHint().width() +
                          layout->spacing() + dtpAppTime->sizeHint().width();
    gbxReturnForINR->setFixedWidth(
        std::max(timeRight + kDrawGroupTimeMargin, gbxReturnForINR->minimumSizeHint().width()));
}

// Marks the draw date as a required entry. The time field is asked with isHidden, not isVisible,
// so the width is right even while the page is not on screen.
void TfraExit::MarkNewPatient() {
    PaintRequired(*dtpNextApp);
    MarkRequiredGroup(*gbxReturnForINR);
    // The marked caption is longer.
    FitDrawGroup(!dtpAppTime->isHidden());
}

void TfraExit::ShowDischarged(bool discharged) {
    dtpNextApp->setVisible(!discharged);
    gbxReturnForINR->setVisible(!discharged);
    // With no clinic loaded neither order is offered, so both boxes end up unticked and disabled.
    const bool inr = !discharged && FSession.Clinic && FSession.Clinic->InrOrderEnabled();
    const bool cbc = !discharged && FSession.Clinic && FSession.Clinic->CbcOrderEnabled();
    ckbINROrder->setChecked(inr);
    ckbINROrder->setEnabled(inr);
    ckbCBC->setChecked(false);
    ckbCBC->setEnabled(cbc);
    // The date is left alone on discharge, since its field is hidden; it is set afresh only when
    // the discharge is taken back.
    if (discharged) return;
    const QDate planned = ReadDateText(FSession.Record.NextAppointmentDate());
    dtpNextApp->setDate(planned.isValid() ? planned : QDate::currentDate());
}

void TfraExit::ClearInrOrder() {
    // Only the tick goes. The box stays enabled, so the user can still order a draw.
    ckbINROrder->setChecked(false);
}

void TfraExit::ShowHistoricalEntry(bool historical) {
    // A missing clinic counts here as one that takes encounter data, the opposite of the order
    // boxes in ShowDischarged.
    const bool clinicEncounter = !FSession.Clinic || FSession.Clinic->EncounterEnabled;
    ckbNone->setChecked(historical || (FSession.Clinic && FSession.Clinic->DoNotFileTicked()));
    gbxVOR->setEnabled(!historical && clinicEncounter);
    // A historical entry must be completed.
    btnTempSave->setEnabled(!historical);
}

bool TfraExit::EncounterDataEnabled() const {
    // isEnabled is also false when a parent is disabled, so this answers for the page as a whole
    // and not only for the group's own setting.
    return gbxVOR->isEnabled();
}

// Showing the panel also switches on the restriction in CheckShownDrawDay, so the caller needs no
// second step.
void TfraExit::ShowNoDrawDays(bool shown, const QString& text) {
    pnlNoDraw->setVisible(shown);
    lblNoDraw->setText(text);
}

// At most one button is checked, so the order of the table does not matter. None is the answer
// until the user has chosen one.
TVisitType TfraExit::CheckedVisitType() const {
    const std::pair<QRadioButton*, TVisitType> types[] = {
        {rbPhoneS, TVisitType::PhoneSimple},      {rbPhoneC, TVisitType::PhoneComplex},
        {rbOVisit, TVisitType::InitialOffice},    {rbSoffice, TVisitType::SubsequentOffice},
        {rbOclass, TVisitType::OrientationClass}, {rbLetter, TVisitType::LetterSent},
    };
    for (const auto& [button, type] : types)
        if (button->isChecked()) return type;
    return TVisitType::None;
}

void TfraExit::FillCompletionInput(TVisitCompletionInput& in) const {
    in.NextDraw = dtpNextApp->date();
    // Taken from FAcceptedTime and not from the field, so it is a time that has passed the check.
    // A clinic without appointment times still hands over a value, the default one unless another
    // was set.
    in.AppointmentTime = FAcceptedTime;
    in.NextDayCallback = ckbPlusDay->isChecked();
    in.InrOrder = ckbINROrder->isChecked();
    in.CbcOrder = ckbCBC->isChecked();
    in.VisitType = CheckedVisitType();
    in.DoNotFile = ckbNone->isChecked();
    in.IcdField = edtICD9->text();
}

void TfraExit::ShowCompletionInput(const TVisitCompletionInput& in) {
    // Setting the date in code does not run the draw-day check, which hangs on the focus leaving
    // the field.
    if (in.NextDraw.isValid()) dtpNextApp->setDate(in.NextDraw);
    ckbNone->setChecked(in.DoNotFile);
}

void TfraExit::FocusDrawDate() {
    dtpNextApp->setFocus();
}

bool TfraExit::CheckShownDrawDay() {
    const bool restricted = !pnlNoDraw->isHidden();
    // The boxes are read again at each check, so a day changed since the last one counts. Without
    // a source for them the days already in the session are used.
    if (restricted && FNoDrawBoxes) FSession.NoDrawDays = NoDrawDaysFrom(FNoDrawBoxes());
    const TDrawDayCheck check = CheckDrawDay(dtpNextApp->date(), restricted, FSession.NoDrawDays);
    // The date is written back even when it is refused; the caller must look at the result to
    // replace it.
    dtpNextApp->setDate(check.Date);
    return check.MayStay;
}

void TfraExit::btnPlus14Click(int days) {
    dtpNextApp->setDate(PlusDays(FSession.Entry.ShownInrDate, days, QDate::currentDate()));
    // The result can be dropped here: the focus goes to the date next, and leaving it runs
    // dtpNextAppExit, which turns a no-draw day back.
    CheckShownDrawDay();
    dtpNextApp->setFocus();
}

void TfraExit::dtpNextAppExit() {
    if (CheckShownDrawDay()) return;
    // The replacement overwrites whatever CheckShownDrawDay put in the field. With the focus back
    // on it, the date is checked again when the user next leaves.
    dtpNextApp->setDate(RefusedDrawDate(FSession.Record.NextAppointment, QDate::currentDate()));
    dtpNextApp->setFocus();
}

void TfraExit::SetAppointmentTime(const QTime& time) {
    // setTime emits timeChanged at once, which would lead back into dtpAppTimeChange. The guard
    // makes that call return early and resets the flag on every way out.
    FAcceptedTime = time;
    const QScopedValueRollback guard(FSettingTime, true);
    dtpAppTime->setTime(time);
}

void TfraExit::dtpAppTimeChange(const QTime& time) {
    if (FSettingTime) return;
    // With 09:00 accepted, a new time that is set back puts 09:00 in the field again, while an
    // accepted 10:15 replaces it and becomes the time to go back to.
    const TAppointmentTime accepted = AcceptAppointmentTime(time, FAcceptedTime);
    if (accepted.SetBack)
        SetAppointmentTime(FAcceptedTime);
    else
        FAcceptedTime = accepted.Time;
}

bool TfraExit::eventFilter(QObject* watched, QEvent* event) {
    // Opening the calendar or going to another window is not leaving the date. The check runs
    // after the focus has moved, so its boxes do not open inside the focus change.
    if (watched == dtpNextApp && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QMetaObject::invokeMethod(this, &TfraExit::dtpNextAppExit, Qt::QueuedConnection);
    }
    // The event is passed on in each case, so the date field still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}
