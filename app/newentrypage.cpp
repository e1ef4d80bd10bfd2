#include "newentrypage.h"

#include "kxcombobox.h"
#include "named.h"
#include "patientsession.h"
#include "presets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr int kDayFieldChars = 6;
const QString kStrengthLabel = QStringLiteral("Pill Strength (mg):");
const QString kRequiredMark = QStringLiteral("* ");

// The schedule's figures are disabled while it is only viewed; they keep the text colour of an
// enabled field so they read as clearly as the rest of the page, on the disabled background.
void ReadableWhenDisabled(QLineEdit* field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     palette.color(QPalette::Active, QPalette::Text));
    field->setPalette(palette);
}

} // namespace

TfraNewEntry::TfraNewEntry(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsNewFSEntry"));
    QWidget* ts = this;
    gbxDailyDosing = Named<QGroupBox>("gbxDailyDosing", ts);
    auto* grid = new QGridLayout(gbxDailyDosing);
    grid->addWidget(new QLabel(QStringLiteral("Tablets:"), gbxDailyDosing), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("mg:"), gbxDailyDosing), 2, 0);
    const int fieldWidth = fontMetrics().horizontalAdvance(QString(kDayFieldChars, u'0')) + 12;
    for (size_t d = 0; d < kDays.size(); ++d) {
        const QString day = QString::fromLatin1(kDays[d]);
        auto* heading = new QLabel(day, gbxDailyDosing);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, int(d) + 1);
        edtCT[d] = Named<QLineEdit>(QStringLiteral("edtCT") + day, gbxDailyDosing);
        edtCM[d] = Named<QLineEdit>(QStringLiteral("edtCM") + day, gbxDailyDosing);
        grid->addWidget(edtCT[d], 1, int(d) + 1);
        grid->addWidget(edtCM[d], 2, int(d) + 1);
    }
    auto* total = new QLabel(QStringLiteral("Total"), gbxDailyDosing);
    total->setAlignment(Qt::AlignCenter);
    grid->addWidget(total, 0, 8);
    edtTotT = Named<QLineEdit>("edtTotT", gbxDailyDosing);
    edtTotM = Named<QLineEdit>("edtTotM", gbxDailyDosing);
    grid->addWidget(edtTotT, 1, 8);
    grid->addWidget(edtTotM, 2, 8);
    for (QLineEdit* e : edtCT)
        e->setFixedWidth(fieldWidth);
    for (QLineEdit* e : edtCM)
        e->setFixedWidth(fieldWidth);
    for (QLineEdit* e : {edtTotT, edtTotM}) {
        e->setReadOnly(true);
        e->setFixedWidth(fieldWidth + fieldWidth / 3);
    }
    for (QLineEdit* e : edtCT)
        ReadableWhenDisabled(e);
    for (QLineEdit* e : edtCM)
        ReadableWhenDisabled(e);
    ReadableWhenDisabled(edtTotT);
    ReadableWhenDisabled(edtTotM);
    grid->setColumnStretch(9, 1);

    lblPS = Named<QLabel>("lblPS", kStrengthLabel, ts);
    cboPS = MakePillStrengthCombo(ts);
    cboPS->setFixedWidth(2 * fieldWidth);
    lblPS->setBuddy(cboPS->Edit());
    ckbTWD = Named<QCheckBox>("ckbTWD", QStringLiteral("Record total weekly dose"), ts);
    ckbTWD->setChecked(true);

    auto* strength = new QHBoxLayout;
    strength->addWidget(lblPS);
    strength->addWidget(cboPS);
    strength->addSpacing(16);
    strength->addWidget(ckbTWD);
    strength->addStretch();

    auto* dosing = new QVBoxLayout;
    dosing->addWidget(gbxDailyDosing);
    dosing->addLayout(strength);
    dosing->addStretch();
    auto* layout = new QHBoxLayout(ts);
    layout->addLayout(dosing);
    layout->addWidget(BuildNewEntryPanel(), 1);
    updateWidgets();
}

QWidget* TfraNewEntry::BuildNewEntryPanel() {
    gbxNewEntry = Named<QGroupBox>("gbxNewEntry", QStringLiteral("New Flow Sheet Entry:"), this);
    auto* g = new QGridLayout(gbxNewEntry);
    int r = 0;
    const auto summaryRow = [&](const QString& caption, const char* name) {
        auto* value = Named<QLabel>(name, QString(), gbxNewEntry);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        g->addWidget(new QLabel(caption, gbxNewEntry), r, 0);
        g->addWidget(value, r++, 1);
        return value;
    };
    lblNEInr = summaryRow(QStringLiteral("INR:"), "lblNEInr");
    lblNEInrDate = summaryRow(QStringLiteral("INR Date:"), "lblNEInrDate");
    lblNENoteDate = summaryRow(QStringLiteral("Note Date:"), "lblNENoteDate");
    lblNETwd = summaryRow(QStringLiteral("TWD:"), "lblNETwd");
    edtPtNote = Named<QLineEdit>("edtPtNote", gbxNewEntry);
    auto* notice = new QLabel(QStringLiteral("Patient &Notice:"), gbxNewEntry);
    notice->setBuddy(edtPtNote);
    g->addWidget(notice, r++, 0, 1, 2);
    g->addWidget(edtPtNote, r++, 0, 1, 2);
    memNCom = Named<QPlainTextEdit>("memNCom", gbxNewEntry);
    memNCom->setTabChangesFocus(true);
    auto* comments = new QLabel(QStringLiteral("C&omments:"), gbxNewEntry);
    comments->setBuddy(memNCom);
    g->addWidget(comments, r++, 0, 1, 2);
    g->addWidget(memNCom, r++, 0, 1, 2);
    g->setRowStretch(r - 1, 1);
    g->setColumnStretch(1, 1);
    // Enter in the notice goes on to the comments.
    connect(edtPtNote, &QLineEdit::returnPressed, memNCom, [this] { memNCom->setFocus(); });

    btnNEntry = Named<QPushButton>("btnNEntry", QStringLiteral("&Update"), gbxNewEntry);
    btnClose = Named<QPushButton>("btnClose", QStringLiteral("&OK"), gbxNewEntry);
    btnCanEnt = Named<QPushButton>("btnCanEnt", QStringLiteral("&Cancel"), gbxNewEntry);
    btnNoINR = Named<QPushButton>("btnNoINR", VisitEntryText::ClearInr, gbxNewEntry);
    btnMissedAppt =
        Named<QPushButton>("btnMissedAppt", QStringLiteral("&Missed Appt"), gbxNewEntry);
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnNEntry, 0, 0);
    buttons->addWidget(btnClose, 0, 1);
    buttons->addWidget(btnCanEnt, 0, 2);
    buttons->addWidget(btnNoINR, 1, 0);
    buttons->addWidget(btnMissedAppt, 1, 1);
    g->addLayout(buttons, r++, 0, 1, 2);
    connect(btnNEntry, &QPushButton::clicked, this, &TfraNewEntry::UpdatePressed);
    connect(btnClose, &QPushButton::clicked, this, &TfraNewEntry::OkPressed);
    connect(btnCanEnt, &QPushButton::clicked, this, &TfraNewEntry::CancelPressed);
    connect(btnNoINR, &QPushButton::clicked, this, &TfraNewEntry::ClearInrPressed);
    connect(btnMissedAppt, &QPushButton::clicked, this, &TfraNewEntry::MissedApptPressed);
    return gbxNewEntry;
}

void TfraNewEntry::ShowSummary(const TEntrySummary& summary) {
    lblNEInr->setText(summary.Inr);
    lblNEInrDate->setText(summary.InrDate);
    lblNENoteDate->setText(summary.NoteDate);
    lblNETwd->setText(summary.Twd);
}

QString TfraNewEntry::WeekMgText() const {
    return edtTotM->text();
}

QStringList TfraNewEntry::Comments() const {
    const QString text = memNCom->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TfraNewEntry::SetComments(const QStringList& lines) {
    memNCom->setPlainText(lines.join(u'\n'));
}

void TfraNewEntry::ClearNotes() {
    memNCom->clear();
    edtPtNote->clear();
}

void TfraNewEntry::ShowClearCaption(const QString& caption) {
    btnNoINR->setText(caption);
}

void TfraNewEntry::LoadFromSession() {
    FSchedule = TScheduleDisplay::Start(FSession.HandOver.Schedule);
    ShowSchedule();
    ckbTWD->setChecked(FSchedule.RecordWeeklyDose);
    // A continued entry brings its caption, comments and notice.
    const TFlowsheetHandOver& h = FSession.HandOver;
    if (h.ContinuedEntryIndex >= 0) {
        gbxNewEntry->setTitle(TContinuedEntry::PanelCaption);
        SetComments(h.Continued.Comments);
        edtPtNote->setText(h.Continued.Notice);
    }
    updateWidgets();
}

void TfraNewEntry::ShowSchedule() {
    for (size_t d = 0; d < 7; ++d) {
        edtCT[d]->setText(FSchedule.DayTablets[d]);
        edtCM[d]->setText(FSchedule.DayMg[d]);
    }
    edtTotT->setText(FSchedule.WeekTabletsText);
    edtTotM->setText(FSchedule.WeekMgText);
    gbxDailyDosing->setTitle(FSchedule.Caption);
    // A strength outside the list leaves the list-only box empty; the schedule keeps its value.
    const int strength = cboPS->Items().IndexOf(FSchedule.StrengthText);
    if (strength >= 0)
        cboPS->SetItemIndex(strength);
    else
        cboPS->SetText(FSchedule.StrengthText);
    cboPS->Edit()->deselect();
}

void TfraNewEntry::ClinicChanged() {
    if (!FSession.NewPatient || !FSession.Clinic) return;
    TScheduleDisplay::FollowClinicStrength(FSchedule, FSession.Clinic->DefaultPillStrength);
    ShowSchedule();
}

void TfraNewEntry::updateWidgets() {
    // Viewing the schedule: the day and total fields are shown, not edited, until it is changed.
    for (QLineEdit* e : edtCT)
        e->setEnabled(false);
    for (QLineEdit* e : edtCM)
        e->setEnabled(false);
    edtTotT->setEnabled(false);
    edtTotM->setEnabled(false);
    const bool required = FSession.NewPatient;
    lblPS->setText(required ? kRequiredMark + kStrengthLabel : kStrengthLabel);
    // Every field a new patient must fill is yellow.
    if (required && !FStrengthMarked) {
        cboPS->SetColor(Qt::yellow);
        FStrengthMarked = true;
    }
}
