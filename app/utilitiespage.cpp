#include "utilitiespage.h"

#include "kxcolumns.h"
#include "kxcombobox.h"
#include "named.h"
#include "patientsession.h"
#include "presets.h"
#include "screenreader.h"
#include "spokentext.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using TLabel = TUtilityPanels::TLabel;
constexpr std::array<TLabel, 3> kLabels{TLabel::PercentInGoal, TLabel::ClinicLoad,
                                        TLabel::LostToFollowUp};
constexpr std::array<const char*, 3> kLabelNames{"lblPCLast", "lblClinicLoad", "lblLostFU"};
constexpr std::array<const char*, 3> kPanelNames{"pnlPCLastHint", "pnlClinicLoadHint",
                                                 "pnlLostFUHint"};
constexpr int kListRows = 10;

} // namespace

TfraUtilities::TfraUtilities(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsSTAT"));
    BuildWidgets();
    updateWidgets();
}

void TfraUtilities::BuildWidgets() {
    auto* reports = Named<QGroupBox>("gbxReports", QStringLiteral("Clinic Reports"), this);
    auto* reportsLayout = new QVBoxLayout(reports);
    auto* hints = new QVBoxLayout;
    for (size_t i = 0; i < kLabels.size(); ++i) {
        QLabel* label =
            Named<QLabel>(kLabelNames[i], TUtilityPanels::LabelText(kLabels[i]), reports);
        label->setAttribute(Qt::WA_Hover);
        label->installEventFilter(this);
        reportsLayout->addWidget(label);
        FQueryLabels[i] = label;

        auto* panel = Named<QFrame>(kPanelNames[i], this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::ToolTipBase);
        auto* text = new QLabel(TUtilityPanels::PanelText(kLabels[i]), panel);
        text->setWordWrap(true);
        text->setForegroundRole(QPalette::ToolTipText);
        (new QVBoxLayout(panel))->addWidget(text);
        hints->addWidget(panel);
        FHintPanels[i] = panel;
    }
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
    cbxLocked->Edit()->installEventFilter(this);
    lblUnlockCaption->setBuddy(cbxLocked->Edit());
    const int avg = TKXColumns::AverageCharWidth(cbxLocked->ListBox()->fontMetrics());
    lblUnlockHeading->setIndent(TRecordUnlock::SsnTabPosition * avg + TKXListBox::TextMargin +
                                cbxLocked->ListBox()->frameWidth());
    cbxLocked->setMinimumHeight(cbxLocked->EditHeight() +
                                kListRows * cbxLocked->ListBox()->fontMetrics().height());
    cbxLocked->setMinimumWidth((TRecordUnlock::SsnTabPosition + 12) * avg);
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
    left->addStretch();

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addWidget(unlock, 2);
}

void TfraUtilities::LoadFromSession() {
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
    FUnlock.Load();
    cbxLocked->Clear();
    cbxLocked->Items().AddStrings(FUnlock.Patients());
    FLookupShown = true;
    updateWidgets();
    cbxLocked->Edit()->setFocus();
}

void TfraUtilities::cbxLockedEnter() {
    if (ScreenReaderRunning()) TSpokenText::Say(cbxLocked, {TRecordUnlock::ScreenReaderPrompt});
    if (cbxLocked->ListBox()->Count() > 0) cbxLocked->SetItemIndex(0);
}

void TfraUtilities::btnUnlockOKClick() {
    const int i = cbxLocked->ItemIndex();
    if (i >= 0) TRecordUnlock::Unlock(cbxLocked->Items()[i]);
    FLookupShown = false;
    updateWidgets();
}

void TfraUtilities::btnUnlockCancelClick() {
    FLookupShown = false;
    updateWidgets();
}

void TfraUtilities::updateWidgets() {
    for (size_t i = 0; i < kLabels.size(); ++i)
        FHintPanels[i]->setVisible(FPanels.Shown(kLabels[i]));
    pnlUnlock->setVisible(FLookupShown);
}

bool TfraUtilities::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbxLocked->Edit() && event->type() == QEvent::FocusIn) cbxLockedEnter();
    for (size_t i = 0; i < kLabels.size(); ++i) {
        if (watched != FQueryLabels[i]) continue;
        if (event->type() == QEvent::Enter)
            LabelMouseEnter(kLabels[i]);
        else if (event->type() == QEvent::Leave)
            LabelMouseLeave(kLabels[i]);
    }
    return QWidget::eventFilter(watched, event);
}
