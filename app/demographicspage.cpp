/*
 * Lays out a page with the reminder button, its panel and the last HCT on the left, and a chart or
 * the new patient instructions on the right. The constructor builds every widget except the chart,
 * which SetChart adds later and which is therefore tested for null. LoadFromSession copies the
 * session into the widgets; the reminder handlers go the other way and change the shared session
 * through SetReminder, ClearReminder and FileReminder. Opening and closing the instructions both
 * go through ToggleDemVisible, a flip, so it has to stay in step with pnlNewPt. Leaving the page
 * is requested by signal.
 */
#include "demographicspage.h"

#include "datepicker.h"
#include "datetext.h"
#include "memolines.h"
#include "messagebox.h"
#include "named.h"
#include "newpatientform.h"
#include "patientsession.h"
#include "pellinorapplication.h"
#include "reminder.h"
#include "requiredfield.h"
#include "screenreader.h"
#include "spokentext.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TfraDemographics::TfraDemographics(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsDem"));
    FRow = new QHBoxLayout(this);
    FRow->setContentsMargins(8, 8, 8, 8);
    // The column has stretch 0 and keeps its natural width, while the panel with stretch 1 takes
    // the rest. SetChart relies on this order when it inserts at index 1, between the two.
    FRow->addWidget(BuildLeftColumn(), 0);
    FRow->addWidget(BuildInstructionsPanel(), 1);
    pnlNewPt->hide();
}

QWidget* TfraDemographics::BuildLeftColumn() {
    auto* column = new QWidget(this);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    btnRemind = Named<QPushButton>("btnRemind", QStringLiteral("Set &Reminder"), column);
    connect(btnRemind, &QPushButton::clicked, this, &TfraDemographics::btnRemindClick);
    v->addWidget(btnRemind, 0, Qt::AlignLeft);
    v->addWidget(BuildReminderPanel());
    gbxHCT = Named<QGroupBox>("gbxHCT", QStringLiteral("Last HCT"), column);
    auto* g = new QVBoxLayout(gbxHCT);
    lblHCT = Named<QLabel>("lblHCT", QString(), gbxHCT);
    lblHCTdate = Named<QLabel>("lblHCTdate", QString(), gbxHCT);
    QFont bold = lblHCT->font();
    bold.setBold(true);
    lblHCT->setFont(bold);
    g->addWidget(lblHCT);
    g->addWidget(lblHCTdate);
    // The labels start empty, so a minimum width in characters of the page's font keeps the box
    // from collapsing around them.
    gbxHCT->setMinimumWidth(fontMetrics().averageCharWidth() * 18);
    v->addWidget(gbxHCT, 0, Qt::AlignLeft);
    v->addStretch(1);
    return column;
}

QWidget* TfraDemographics::BuildReminderPanel() {
    pnlRemind = Named<QFrame>("pnlRemind", this);
    // pnlRemind is declared as a plain QWidget; the cast holds because the line above creates it
    // as a QFrame.
    static_cast<QFrame*>(pnlRemind)->setFrameShape(QFrame::StyledPanel);
    PaintRequired(*pnlRemind);
    auto* g = new QGridLayout(pnlRemind);
    lblRemindHeading = Named<QLabel>("lblRemindHeading", QString(), pnlRemind);
    lblRemindHeading->setWordWrap(true);
    dtpRemind = Named<QDateEdit>("dtpRemind", pnlRemind);
    dtpRemind->setCalendarPopup(true);
    UseWindowDateFormat(*dtpRemind);
    memRemind = Named<QPlainTextEdit>("memRemind", pnlRemind);
    memRemind->setMinimumHeight(fontMetrics().height() * 5);
    btnRemClear = Named<QPushButton>("btnRemClear", QStringLiteral("C&lear Reminder"), pnlRemind);
    btnRemOK = Named<QPushButton>("btnRemOK", QStringLiteral("&OK"), pnlRemind);
    btnRemCan = Named<QPushButton>("btnRemCan", QStringLiteral("&Cancel"), pnlRemind);
    connect(btnRemCan, &QPushButton::clicked, this, &TfraDemographics::btnRemCanClick);
    // Of the panel's three buttons this is the one whose handler can file the reminder, and its
    // call goes through ShowingErrors.
    connect(btnRemOK, &QPushButton::clicked, this, ShowingErrors([this] { btnRemOKClick(); }));
    connect(btnRemClear, &QPushButton::clicked, this, &TfraDemographics::btnRemClearClick);
    auto* dateLabel = new QLabel(QStringLiteral("Reminder Date:"), pnlRemind);
    dateLabel->setBuddy(dtpRemind);
    auto* textLabel = new QLabel(QStringLiteral("Reminder Text:"), pnlRemind);
    textLabel->setBuddy(memRemind);
    g->addWidget(lblRemindHeading, 0, 0, 1, 3);
    g->addWidget(dateLabel, 1, 0);
    g->addWidget(dtpRemind, 1, 1, 1, 2);
    g->addWidget(textLabel, 2, 0, 1, 3);
    g->addWidget(memRemind, 3, 0, 1, 3);
    g->addWidget(btnRemClear, 4, 0);
    g->addWidget(btnRemOK, 4, 1);
    g->addWidget(btnRemCan, 4, 2);
    pnlRemind->hide();
    return pnlRemind;
}

QWidget* TfraDemographics::BuildInstructionsPanel() {
    // The panel takes the chart's place; its box keeps to the size of the text at the top left.
    pnlNewPt = Named<QWidget>("pnlNewPt", this);
    auto* outer = new QGridLayout(pnlNewPt);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QFrame(pnlNewPt);
    box->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(box, 0, 0);
    // Row 1 and column 1 are empty and take all the spare space, which holds the box in the top
    // left corner.
    outer->setRowStretch(1, 1);
    outer->setColumnStretch(1, 1);
    auto* v = new QVBoxLayout(box);
    auto* head = new QHBoxLayout();
    lblNewPt = Named<QLabel>("lblNewPt", NewPatientForm::InstructionsHeading, box);
    QFont bold = lblNewPt->font();
    bold.setBold(true);
    lblNewPt->setFont(bold);
    btnCloseInstr = Named<QToolButton>("btnCloseInstr", box);
    btnCloseInstr->setText(QStringLiteral("X"));
    btnCloseInstr->setAccessibleName(QStringLiteral("Close the new patient instructions"));
    connect(btnCloseInstr, &QToolButton::clicked, this, &TfraDemographics::btnCloseInstrClick);
    head->addWidget(lblNewPt, 1);
    head->addWidget(btnCloseInstr);
    v->addLayout(head);
    memNewPt = Named<QPlainTextEdit>("memNewPt", box);
    memNewPt->setReadOnly(true);
    memNewPt->setPlainText(NewPatientForm::InstructionLines().join(u'\n'));
    memNewPt->setLineWrapMode(QPlainTextEdit::NoWrap);
    memNewPt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNewPt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(memNewPt);
    // The size is measured from memNewPt's font, so the field has to exist by now; changeEvent
    // repeats this when the font changes.
    FitInstructions();
    return pnlNewPt;
}

// Fixes the memo's size from its widest line and its number of lines, since both scroll bars are
// switched off and anything beyond the edge could not be reached. With 10 lines at a spacing of
// 16, a frame of 1 and a document margin of 4, margins is 2 * 5 + 4 = 14 and the height 160 + 14 +
// 8 = 182.
void TfraDemographics::FitInstructions() {
    // Every line shows without scrolling, at whatever font the page has.
    const QFontMetrics fm(memNewPt->font());
    int width = 0;
    const QStringList lines = NewPatientForm::InstructionLines();
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    const int margins =
        2 * (memNewPt->frameWidth() + int(memNewPt->document()->documentMargin())) + 4;
    // Two average characters of width and half a line of height are slack on top of the measured
    // text.
    memNewPt->setFixedSize(width + margins + fm.averageCharWidth() * 2,
                           int(lines.size()) * fm.lineSpacing() + margins + fm.lineSpacing() / 2);
}

void TfraDemographics::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change can arrive before BuildInstructionsPanel has made the memo, hence the null
    // test.
    if (event->type() == QEvent::FontChange && memNewPt) FitInstructions();
}

// Takes a non-null chart and makes the page its Qt parent, which then deletes it. Changing the
// parent hides a widget, so its visibility is set afterwards, and it stays hidden while the
// instructions are on screen.
void TfraDemographics::SetChart(QWidget* chart) {
    chrtArea = chart;
    chart->setParent(this);
    FRow->insertWidget(1, chart, 1);
    chart->setVisible(!pnlNewPt->isVisible());
}

void TfraDemographics::LoadFromSession() {
    const TPatientSession& s = FSession;
    gbxHCT->setTitle(s.Labs.HctGroupCaption());
    lblHCT->setText(s.Labs.HctValue);
    lblHCTdate->setText(s.Labs.HctDate);
    lblRemindHeading->setText(s.ReminderHeading());
    // Without a recorded reminder the button keeps its first caption, which btnRemindClick reads
    // as its state.
    if (s.Record.HasReminder()) {
        btnRemind->setText(s.Record.ReminderButtonCaption());
        dtpRemind->setDate(ReadDateText(s.Record.ReminderDate));
        memRemind->setPlainText(s.Record.ReminderText.join(u'\n'));
    }
}

void TfraDemographics::ShowNewPatientInstructions() {
    // With the panel already open, a second flip would bring the hidden widgets back beside it.
    if (pnlNewPt->isVisible()) return;
    pnlNewPt->show();
    ToggleDemVisible();
}

// Reverses whatever state each widget has, so two calls cancel out. Both callers change pnlNewPt
// first and then call this once. The chart is skipped until SetChart has placed it.
void TfraDemographics::ToggleDemVisible() {
    // Hidden widgets report false even when only the page is hidden; go by their own flag.
    for (QWidget* w : std::initializer_list<QWidget*>{btnRemind, gbxHCT, chrtArea})
        if (w) w->setVisible(w->isHidden());
}

void TfraDemographics::btnRemindClick() {
    // The caption tells whether a reminder exists: under the set caption the date starts at today,
    // under the view caption the stored date stays.
    if (btnRemind->text() == ReminderText::SetCaption) dtpRemind->setDate(QDate::currentDate());
    pnlRemind->show();
    dtpRemind->setFocus();
    if (ScreenReaderRunning()) TSpokenText::Say(dtpRemind, {ReminderText::Spoken});
}

void TfraDemographics::btnRemOKClick() {
    const QStringList lines = MemoLines(*memRemind);
    // A refused reminder returns with the panel still open and the typed text in place, so it can
    // be corrected.
    if (CheckReminder(lines, dtpRemind->date(), QDate::currentDate()) != TReminderCheck::Accepted)
        return;
    SetReminder(FSession, dtpRemind->date(), lines);
    pnlRemind->hide();
    // From now on btnRemindClick keeps the chosen date instead of resetting it to today.
    btnRemind->setText(ReminderText::ViewCaption);
    TopMessageBox(ReminderText::Set, ReminderText::SetCaptionBox,
                  MsgBox::IconInformation | MsgBox::Ok);
    // For a new patient the reminder stays in the session, and neither filing nor leaving is
    // offered here.
    if (FSession.NewPatient) return;
    if (TopMessageBox(ReminderText::ExitNow, ReminderText::ExitNowCaption,
                      MsgBox::IconQuestion | MsgBox::YesNo) != MsgBox::IdYes)
        return;
    // Filing comes before the signal because the window closes on it; if filing throws, the signal
    // is not sent and the page stays.
    FileReminder(FSession);
    emit ExitRequested();
}

// Leaves the session as it was. The typed text remains in the hidden memo and shows again at the
// next opening.
void TfraDemographics::btnRemCanClick() {
    pnlRemind->hide();
}

// Clears the session's reminder and the panel's fields together, without asking first. The set
// caption makes the next opening start from today.
void TfraDemographics::btnRemClearClick() {
    ClearReminder(FSession);
    memRemind->clear();
    dtpRemind->setDate(QDate::currentDate());
    pnlRemind->hide();
    btnRemind->setText(ReminderText::SetCaption);
    TopMessageBox(ReminderText::Cleared, ReminderText::ClearedCaption,
                  MsgBox::IconWarning | MsgBox::Ok);
}

void TfraDemographics::btnCloseInstrClick() {
    pnlNewPt->hide();
    ToggleDemVisible();
    if (chrtArea) chrtArea->setFocus();
}

void TfraDemographics::mousePressEvent(QMouseEvent* event) {
    emit PagePressed();
    QWidget::mousePressEvent(event);
}

// Changes the two labels and not the session's labs, so a later LoadFromSession would show the
// session's values again.
void TfraDemographics::ShowLastHct(const QString& value, const QString& date) {
    lblHCT->setText(value);
    lblHCTdate->setText(date);
}
