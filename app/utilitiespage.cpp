/*
 * Builds the page and runs its clinic queries, its time-in-range answer and its record unlock. A
 * query button shows the panels it needs before it asks, then fills a memo and moves the focus to
 * the answer's title. The hint panels and the unlock lookup follow FPanels and FLookupShown:
 * handlers change that state and call updateWidgets, which turns it into visibility. Hover and
 * focus on child widgets come in through eventFilter.
 */
#include "utilitiespage.h"

#include "datafolder.h"
#include "kxcolumns.h"
#include "kxcombobox.h"
#include "named.h"
#include "patientsession.h"
#include "presets.h"
#include "reportrun.h"
#include "screenreader.h"
#include "spokentext.h"
#include "utilityreports.h"
#include "utilityttr.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

using TLabel = TUtilityPanels::TLabel;
// One index runs through these arrays and the controls in BuildWidgets: 0 percent in goal, 1
// clinic load, 2 lost to follow-up. A new order must be made in all of them, or a label gets
// another query's button and hint.
constexpr std::array<TLabel, 3> kLabels{TLabel::PercentInGoal, TLabel::ClinicLoad,
                                        TLabel::LostToFollowUp};
constexpr std::array<const char*, 3> kLabelNames{"lblPCLast", "lblClinicLoad", "lblLostFU"};
constexpr std::array<const char*, 3> kPanelNames{"pnlPCLastHint", "pnlClinicLoadHint",
                                                 "pnlLostFUHint"};
constexpr int kListRows = 10;
constexpr int kMemoRows = 8;

QLineEdit* DaysEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = Named<QLineEdit>(name, text, parent);
    edit->setMaxLength(UtilityReports::DaysMaxLength);
    // Measured in the edit's own font, four digits wide plus 12 pixels, so the field grows with a
    // larger font.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    return edit;
}

QPlainTextEdit* AnswerMemo(const char* name, QWidget* parent) {
    auto* memo = Named<QPlainTextEdit>(name, parent);
    memo->setReadOnly(true);
    memo->setMinimumHeight(kMemoRows * memo->fontMetrics().height());
    return memo;
}

// A title label the answer's focus goes to, so a screen reader reads it first.
QLabel* TitleLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = Named<QLabel>(name, text, parent);
    // A QLabel takes no focus by default. TabFocus puts it in the tab order, while a mouse click
    // on it still leaves the focus where it is.
    label->setFocusPolicy(Qt::TabFocus);
    // A long clinic name wraps rather than widening the answers past the scroll box.
    label->setWordWrap(true);
    return label;
}

void ShowText(QPlainTextEdit* memo, const QString& text) {
    memo->setPlainText(text);
    memo->moveCursor(QTextCursor::Start);
}

void ShowLines(QPlainTextEdit* memo, const QStringList& lines) {
    ShowText(memo, lines.join(u'\n'));
}

// A long answer goes to the memo as one text, without a string per line.
void ShowLines(QPlainTextEdit* memo, const TResultLines& lines) {
    ShowText(memo, lines.join(u'\n'));
}

} // namespace

TfraUtilities::TfraUtilities(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsSTAT"));
    // updateWidgets goes through the panel pointers that BuildWidgets sets, so it must come
    // second. It also hides the unlock lookup before the page first appears.
    BuildWidgets();
    updateWidgets();
}

void TfraUtilities::BuildWidgets() {
    auto* reports = Named<QGroupBox>("gbxReports", QStringLiteral("Clinic Reports"), this);
    auto* reportsLayout = new QVBoxLayout(reports);
    auto* hints = new QVBoxLayout;
    edtXDays = DaysEdit("edtXDays", UtilityReports::DefaultDays, reports);
    btnXPC = Named<QPushButton>("btnXPC", QStringLiteral("&%"), reports);
    btnTWeek = Named<QPushButton>("btnTWeek", QStringLiteral("&Find"), reports);
    edtLTF = DaysEdit("edtLTF", UtilityReports::DefaultDays, reports);
    btnLost = Named<QPushButton>("btnLost", QStringLiteral("&Lost"), reports);
    connect(btnXPC, &QPushButton::clicked, this, &TfraUtilities::btnXPCClick);
    connect(btnTWeek, &QPushButton::clicked, this, &TfraUtilities::btnTWeekClick);
    connect(btnLost, &QPushButton::clicked, this, &TfraUtilities::btnLostClick);
    // The days field and button of each label. Clinic load takes no days: its nullptr leads the
    // loop to make the button itself the label's buddy, so the label's shortcut, if it has one,
    // goes there.
    const std::array<std::pair<QLineEdit*, QPushButton*>, 3> controls{
        {{edtXDays, btnXPC}, {nullptr, btnTWeek}, {edtLTF, btnLost}}};
    for (size_t i = 0; i < kLabels.size(); ++i) {
        QLabel* label =
            Named<QLabel>(kLabelNames[i], TUtilityPanels::LabelText(kLabels[i]), reports);
        label->setAttribute(Qt::WA_Hover);
        // Lets eventFilter see the mouse enter and leave the label.
        label->installEventFilter(this);
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        if (QLineEdit* days = controls[i].first) {
            label->setBuddy(days);
            row->addWidget(days);
            row->addWidget(new QLabel(QStringLiteral("days"), reports));
        } else {
            label->setBuddy(controls[i].second);
        }
        row->addWidget(controls[i].second);
        row->addStretch();
        reportsLayout->addLayout(row);
        FQueryLabels[i] = label;

        auto* panel = Named<QFrame>(kPanelNames[i], this);
        panel->setFrameShape(QFrame::StyledPanel);
        // A child widget does not fill its own background unless told to; without this the tooltip
        // colour set next would not show.
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::ToolTipBase);
        auto* text = new QLabel(TUtilityPanels::PanelText(kLabels[i]), panel);
        text->setWordWrap(true);
        text->setForegroundRole(QPalette::ToolTipText);
        (new QVBoxLayout(panel))->addWidget(text);
        hints->addWidget(panel);
        FHintPanels[i] = panel;
    }
    auto* ttrRow = new QHBoxLayout;
    auto* lblTTRLast =
        Named<QLabel>("lblTTRLast", QStringLiteral("Clinic time in range last"), reports);
    edtTTRDays = DaysEdit("edtTTRDays", TClinicTtr::DefaultDays, reports);
    lblTTRLast->setBuddy(edtTTRDays);
    btnTTR = Named<QPushButton>("btnTTR", QStringLiteral("&TTR"), reports);
    connect(btnTTR, &QPushButton::clicked, this, &TfraUtilities::btnTTRClick);
    ttrRow->addWidget(lblTTRLast);
    ttrRow->addWidget(edtTTRDays);
    ttrRow->addWidget(new QLabel(QStringLiteral("days"), reports));
    ttrRow->addWidget(btnTTR);
    ttrRow->addStretch();
    reportsLayout->addLayout(ttrRow);
    reportsLayout->addStretch();

    auto* unlock = Named<QGroupBox>("gbxUnlock", this);
    lblUnlock = Named<QLabel>("lblUnlock", QStringLiteral("Unlock Record:"), unlock);
    btnUnlock = Named<QPushButton>("btnUnlock", QStringLiteral("U&nlock"), unlock);
    lblUnlock->setBuddy(btnUnlock);
    connect(btnUnlock, &QPushButton::clicked, this, &TfraUtilities::btnUnlockClick);

    pnlUnlock = Named<QFrame>("pnlUnlock", unlock);
    lblUnlockCaption = Named<QLabel>("lblUnlockCaption", TRecordUnlock::Caption, pnlUnlock);
    lblUnlockHeading = Named<QLabel>("lblUnlockHeading", TRecordUnlock::ColumnHeading, pnlUnlock);
    cbxLocked = MakeLockedRecordsCombo(pnlUnlock);
    cbxLocked->setObjectName(QStringLiteral("cbxLocked"));
    // The focus goes to the combo's inner edit, not to the combo, so the filter and the buddy are
    // both set on that edit, and eventFilter compares against the same one.
    cbxLocked->Edit()->installEventFilter(this);
    lblUnlockCaption->setBuddy(cbxLocked->Edit());
    const int avg = TKXColumns::AverageCharWidth(cbxLocked->ListBox()->fontMetrics());
    // Puts the heading above the list's tabbed column: the tab position in average characters,
    // plus the margin and frame that the list has before its text. Supposing position 30,
    // character width 7, margin 2 and frame 1, the indent is 210 + 2 + 1 = 213 pixels.
    lblUnlockHeading->setIndent(TRecordUnlock::SsnTabPosition * avg + TKXListBox::TextMargin +
                                cbxLocked->ListBox()->frameWidth());
    // Room for the edit and ten list rows below it; at 16 pixels a row that is 160 pixels of list.
    // The width leaves 12 average characters after the tab.
    cbxLocked->setMinimumHeight(cbxLocked->EditHeight() +
                                kListRows * cbxLocked->ListBox()->fontMetrics().height());
    cbxLocked->setMinimumWidth((TRecordUnlock::SsnTabPosition + 12) * avg);
    // Alt+U here and Alt+N on btnUnlock: the two stay apart because both buttons show while the
    // lookup is open.
    btnUnlockOK = Named<QPushButton>("btnUnlockOK", QStringLiteral("&Unlock"), pnlUnlock);
    btnUnlockCancel = Named<QPushButton>("btnUnlockCancel", QStringLiteral("&Cancel"), pnlUnlock);
    connect(btnUnlockOK, &QPushButton::clicked, this, &TfraUtilities::btnUnlockOKClick);
    connect(btnUnlockCancel, &QPushButton::clicked, this, &TfraUtilities::btnUnlockCancelClick);

    auto* lookup = new QVBoxLayout(pnlUnlock);
    lookup->setContentsMargins(0, 0, 0, 0);
    lookup->addWidget(lblUnlockCaption);
    lookup->addWidget(lblUnlockHeading);
    lookup->addWidget(cbxLocked, 1);
    auto* lookupButtons = new QHBoxLayout;
    lookupButtons->addStretch();
    lookupButtons->addWidget(btnUnlockOK);
    lookupButtons->addWidget(btnUnlockCancel);
    lookup->addLayout(lookupButtons);

    auto* unlockLayout = new QVBoxLayout(unlock);
    auto* unlockRow = new QHBoxLayout;
    unlockRow->addWidget(lblUnlock);
    unlockRow->addWidget(btnUnlock);
    unlockRow->addStretch();
    unlockLayout->addLayout(unlockRow);
    unlockLayout->addWidget(pnlUnlock, 1);
    unlockLayout->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(reports);
    left->addLayout(hints);
    left->addWidget(BuildAnswers(), 1);

    // Installing this layout on the page gives the layouts built above their owner. The stretch
    // factors 1 and 2 share spare width so that the unlock group gets about two thirds.
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addWidget(unlock, 2);
}

QWidget* TfraUtilities::BuildAnswers() {
    sbxXPC = Named<QScrollArea>("sbxXPC", this);
    sbxXPC->setWidgetResizable(true);
    // Made without a parent: setWidget at the end hands it to the scroll area, which owns it from
    // then on. Its layout is set before that call, as QScrollArea requires.
    auto* box = new QWidget;
    auto* boxLayout = new QVBoxLayout(box);

    pnlPC = Named<QFrame>("pnlPC", box);
    lblXPC = TitleLabel("lblXPC", QString(), pnlPC);
    auto* caption = Named<QLabel>("lblXPCCaption", UtilityReports::NotAtGoalCaption, pnlPC);
    memXPC = AnswerMemo("memXPC", pnlPC);
    memXPC->installEventFilter(this);
    auto* pc = new QVBoxLayout(pnlPC);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->addWidget(lblXPC);
    pc->addWidget(caption);
    pc->addWidget(memXPC, 1);

    pnlTWeek = Named<QFrame>("pnlTWeek", box);
    lblBOX = TitleLabel("lblBOX", UtilityReports::LoadHeading, pnlTWeek);
    memTWeek = AnswerMemo("memTWeek", pnlTWeek);
    memTWeek->installEventFilter(this);
    auto* week = new QVBoxLayout(pnlTWeek);
    week->setContentsMargins(0, 0, 0, 0);
    week->addWidget(lblBOX);
    week->addWidget(memTWeek, 1);

    pnlTTR = Named<QFrame>("pnlTTR", box);
    lblTTR = TitleLabel("lblTTR", QString(), pnlTTR);
    btnTTRPrint = Named<QPushButton>("btnTTRPrint", QStringLiteral("&Print"), pnlTTR);
    // Stays off until btnTTRClick has an answer to print.
    btnTTRPrint->setEnabled(false);
    connect(btnTTRPrint, &QPushButton::clicked, this, &TfraUtilities::btnTTRPrintClick);
    FBands = new QBarSet(QStringLiteral("Patients"));
    // Bars across, the band names beside them: the names need more room than a column has.
    auto* series = new QHorizontalBarSeries;
    // Ownership passes up from here: the series takes the bar set, the chart takes the series and
    // axes, and the view takes the chart. FBands and FBandAxis are therefore only borrowed
    // pointers, good as long as the view lives.
    series->append(FBands);
    series->setLabelsVisible(true);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    QStringList bands;
    // Category b names the bar at position b, so these labels must keep the order in which
    // btnTTRClick appends the values of Bands.
    for (int b = 0; b < TClinicTtr::BandCount; ++b)
        bands << TClinicTtr::BandLabel(b);
    auto* axisBands = new QBarCategoryAxis;
    axisBands->append(bands);
    axisBands->setTruncateLabels(false);
    // The series can attach only to an axis its chart already holds, so addAxis comes before
    // attachAxis, for both axes.
    chart->addAxis(axisBands, Qt::AlignLeft);
    series->attachAxis(axisBands);
    FBandAxis = new QValueAxis;
    FBandAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(FBandAxis, Qt::AlignBottom);
    series->attachAxis(FBandAxis);
    auto* chtTTR = Named<QChartView>("chtTTR", chart, pnlTTR);
    chtTTR->setMinimumHeight(12 * chtTTR->fontMetrics().height());
    memTTR = AnswerMemo("memTTR", pnlTTR);
    memTTR->installEventFilter(this);
    auto* ttr = new QVBoxLayout(pnlTTR);
    ttr->setContentsMargins(0, 0, 0, 0);
    auto* ttrTitle = new QHBoxLayout;
    ttrTitle->addWidget(lblTTR, 1);
    ttrTitle->addWidget(btnTTRPrint);
    ttr->addLayout(ttrTitle);
    ttr->addWidget(chtTTR);
    ttr->addWidget(memTTR, 1);

    boxLayout->addWidget(pnlPC);
    boxLayout->addWidget(pnlTWeek);
    boxLayout->addWidget(pnlTTR);
    boxLayout->addStretch();
    sbxXPC->setWidget(box);
    // Hidden until the first query; ShowAnswers brings it up.
    sbxXPC->hide();
    return sbxXPC;
}

QString TfraUtilities::ClinicName() const {
    // Without a clinic the name is empty, and the titles are made from that.
    return FSession.Clinic ? FSession.Clinic->ClinicName : QString();
}

// Sets all three panels each time, so a query need not know which one ran before it.
void TfraUtilities::ShowAnswers(bool percent, bool load, bool ttr) {
    sbxXPC->show();
    pnlPC->setVisible(percent);
    pnlTWeek->setVisible(load);
    pnlTTR->setVisible(ttr);
}

void TfraUtilities::btnXPCClick() {
    // Cleared before the query, so that neither an unanswered query nor a broker error leaves the
    // previous list in the memo.
    memXPC->clear();
    ShowAnswers(true, false, false);
    const auto answer =
        UtilityReports::PercentInGoal(edtXDays->text(), FSession.ClinicId, ClinicName());
    // Without an answer the memo stays empty and the focus does not move.
    if (!answer.Answered) return;
    lblXPC->setText(answer.Label);
    ShowLines(memXPC, answer.NotAtGoal);
    lblXPC->setFocus();
}

void TfraUtilities::btnTWeekClick() {
    ShowAnswers(false, true, false);
    // Title and clearing come before the query: if it throws, the new title stands over an empty
    // memo, not over another query's lines.
    lblBOX->setText(UtilityReports::LoadTitle(ClinicName()));
    memTWeek->clear();
    ShowLines(memTWeek, UtilityReports::ClinicLoad(FSession.ClinicId));
    lblBOX->setFocus();
}

void TfraUtilities::btnLostClick() {
    ShowAnswers(true, true, false);
    lblXPC->clear();
    // The lost patients go into the same memo as the clinic load, so the title is what tells the
    // two answers apart.
    lblBOX->setText(UtilityReports::LostTitle(ClinicName()));
    memTWeek->clear();
    ShowLines(memTWeek, UtilityReports::LostToFollowUp(edtLTF->text(), FSession.ClinicId));
    lblBOX->setFocus();
}

void TfraUtilities::btnTTRClick() {
    ShowAnswers(false, false, true);
    memTTR->clear();
    // The earlier answer is dropped and printing turned off before the query. If Query throws, the
    // rest is skipped and nothing can be printed until a later query succeeds.
    FShownTtr.reset();
    btnTTRPrint->setEnabled(false);
    const TClinicTtr ttr = TClinicTtr::Query(edtTTRDays->text(), FSession.ClinicId);
    lblTTR->setText(TClinicTtr::Title(ClinicName(), edtTTRDays->text()));
    // The stream operator appends, so without this a second query would draw its bars after the
    // old ones.
    FBands->remove(0, FBands->count());
    int most = 0;
    for (const int patients : ttr.Bands) {
        *FBands << patients;
        most = std::max(most, patients);
    }
    // At least 1, since a range from 0 to 0 has no length when no band has patients. If the
    // fullest band holds 9, the axis runs from 0 to 9.
    FBandAxis->setRange(0, std::max(most, 1));
    ShowLines(memTTR, ttr.Text());
    // The answer and its days are kept together for the printout. Ask for 90, then type 30 without
    // pressing the button, and the print still says 90.
    FShownTtr = ttr;
    FShownTtrDays = edtTTRDays->text();
    btnTTRPrint->setEnabled(true);
    lblTTR->setFocus();
}

void TfraUtilities::btnTTRPrintClick() {
    if (!FShownTtr) return;
    const QString folder = FSession.Clinic ? FSession.Clinic->ReportFolder : QString();
    // The figures and days are those kept from the query, while the date is that of the printing.
    RunReport(FReportProject,
              ReportTemplatePath(folder, TClinicTtr::TemplateFile, SharedDataFolder()),
              TClinicTtr::ReportName,
              FShownTtr->PrintParams(ClinicName(), FShownTtrDays, QDate::currentDate()), true);
}

void TfraUtilities::memXPCEnter() {
    // Runs on each focus-in, so after scrolling down and leaving, the user comes back to the first
    // line.
    memXPC->moveCursor(QTextCursor::Start);
}

void TfraUtilities::memTWeekEnter() {
    memTWeek->moveCursor(QTextCursor::Start);
}

void TfraUtilities::LoadFromSession() {
    // No clinic data is reloaded here: the queries read the clinic from the session at each click.
    updateWidgets();
}

void TfraUtilities::LabelMouseEnter(TUtilityPanels::TLabel label) {
    FPanels.Enter(label);
    updateWidgets();
}

void TfraUtilities::LabelMouseLeave(TUtilityPanels::TLabel label) {
    FPanels.Leave(label);
    updateWidgets();
}

void TfraUtilities::btnUnlockClick() {
    // The list is filled and the panel shown before the focus moves, because the focus-in runs
    // cbxLockedEnter, which picks the first patient from that list.
    FUnlock.Load();
    cbxLocked->Clear();
    cbxLocked->Items().AddStrings(FUnlock.Patients());
    FLookupShown = true;
    updateWidgets();
    cbxLocked->Edit()->setFocus();
}

void TfraUtilities::cbxLockedEnter() {
    if (ScreenReaderRunning()) TSpokenText::Say(cbxLocked, {TRecordUnlock::ScreenReaderPrompt});
    // Item 0 is chosen at each focus-in, also when the user returns to the field. An empty list is
    // left without a choice.
    if (cbxLocked->ListBox()->Count() > 0) cbxLocked->SetItemIndex(0);
}

void TfraUtilities::btnUnlockOKClick() {
    const int i = cbxLocked->ItemIndex();
    // A negative index means no patient is chosen: nothing is sent, yet the lookup closes. If
    // Unlock throws, the lines below do not run and the lookup stays open.
    if (i >= 0) TRecordUnlock::Unlock(cbxLocked->Items()[i]);
    FLookupShown = false;
    updateWidgets();
}

void TfraUtilities::btnUnlockCancelClick() {
    // Only hides the lookup; the next btnUnlockClick loads the list anew.
    FLookupShown = false;
    updateWidgets();
}

void TfraUtilities::updateWidgets() {
    for (size_t i = 0; i < kLabels.size(); ++i)
        FHintPanels[i]->setVisible(FPanels.Shown(kLabels[i]));
    pnlUnlock->setVisible(FLookupShown);
}

bool TfraUtilities::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == cbxLocked->Edit()) cbxLockedEnter();
        if (watched == memXPC) memXPCEnter();
        if (watched == memTWeek) memTWeekEnter();
        if (watched == memTTR) memTTR->moveCursor(QTextCursor::Start);
    }
    // Only the three query labels react to the mouse, and a watched object matches at most one of
    // them.
    for (size_t i = 0; i < kLabels.size(); ++i) {
        if (watched != FQueryLabels[i]) continue;
        if (event->type() == QEvent::Enter)
            LabelMouseEnter(kLabels[i]);
        else if (event->type() == QEvent::Leave)
            LabelMouseLeave(kLabels[i]);
    }
    // The handlers above only observe. The base class returns false, so the widget still gets the
    // event and does its normal work.
    return QWidget::eventFilter(watched, event);
}
