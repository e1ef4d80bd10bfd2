/*
 * Puts the weekly dosing schedule with its dose suggestion on the left and the new-entry panel on
 * the right, and gives the owner a small interface to both. Clicks on the panel's buttons are not
 * acted on here: each is passed on as a signal of the page. Values come in through ShowSummary,
 * SetComments and LoadFromSession, and the owner reads them back from the widgets with WeekMgText
 * and Comments. The widget pointers have no initial values and are filled while the constructor
 * runs, so nothing may read them earlier.
 */
#include "newentrypage.h"

#include "dailydosing.h"
#include "dosesuggestionpanel.h"
#include "filingcalls.h"
#include "memolines.h"
#include "named.h"
#include "patientsession.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfraNewEntry::TfraNewEntry(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsNewFSEntry"));
    fraDailyDosing = new TfraDailyDosing(session, this);
    auto* dosing = new QVBoxLayout;
    dosing->addWidget(fraDailyDosing);
    // Takes the schedule by reference, so fraDailyDosing has to be created first.
    fraDoseSuggestion = new TfraDoseSuggestion(session, *fraDailyDosing, BrokerFilingCalls(), this);
    dosing->addWidget(fraDoseSuggestion);
    dosing->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(dosing);
    // Stretch 1 against the schedule's default 0: extra width goes to the panel.
    layout->addWidget(BuildNewEntryPanel(), 1);
}

QWidget* TfraNewEntry::BuildNewEntryPanel() {
    gbxNewEntry = Named<QGroupBox>("gbxNewEntry", QStringLiteral("New Flow Sheet Entry:"), this);
    auto* g = new QGridLayout(gbxNewEntry);
    int r = 0;
    // Adds one caption and value row and moves r on. It captures r by reference, so the rows added
    // after it continue the same count.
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
    // Tab leaves the memo instead of typing a tab character, so the keyboard can reach the
    // buttons.
    memNCom->setTabChangesFocus(true);
    auto* comments = new QLabel(QStringLiteral("C&omments:"), gbxNewEntry);
    comments->setBuddy(memNCom);
    g->addWidget(comments, r++, 0, 1, 2);
    g->addWidget(memNCom, r++, 0, 1, 2);
    // r - 1 is the memo's row: four summary rows (0 to 3), notice label 4, notice 5, comments
    // label 6, memo 7, so r is 8 here. This has to stay ahead of the button row, which moves r on
    // again.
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
    // Signal to signal: the page adds no logic between the click and its owner.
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
    // Every new summary also refreshes the dose suggestion, so this call does more than fill the
    // labels.
    fraDoseSuggestion->Refresh();
}

QString TfraNewEntry::WeekMgText() const {
    return fraDailyDosing->edtTotM->text();
}

QStringList TfraNewEntry::Comments() const {
    return MemoLines(*memNCom);
}

void TfraNewEntry::SetComments(const QStringList& lines) {
    // Reverses Comments(): "a" and "b" become two lines and are read back as two. A list holding
    // just one empty string comes back as an empty list.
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
    fraDailyDosing->LoadFromSession();
}

void TfraNewEntry::ClinicChanged() {
    fraDailyDosing->ClinicChanged();
}
