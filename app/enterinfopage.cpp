#include "enterinfopage.h"

#include "datepicker.h"
#include "datetext.h"
#include "kxcombobox.h"
#include "named.h"
#include "patientsession.h"
#include "presets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr int kLocationLength = 30;
constexpr int kLabValueLength = 6;
constexpr int kDayFieldChars = 6;
const QString kStrengthLabel = QStringLiteral("Pill Strength (mg):");
const QString kRequiredMark = QStringLiteral("* ");
const QString kEntryComplete =
    QStringLiteral("Flow Sheet Entry Complete!\n\nProceed to the Exit tab to complete your visit, "
                   "the Complications tab to "
                   "document a bleed \nor clot, or return to any tab to modify your entry.");

// The schedule's figures are disabled while it is only viewed; they keep the text colour of an
// enabled field so they read as clearly as the rest of the page, on the disabled background.
void ReadableWhenDisabled(QLineEdit* field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     palette.color(QPalette::Active, QPalette::Text));
    field->setPalette(palette);
}

} // namespace

TfraEnterInfo::TfraEnterInfo(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsInfo"));
    BuildWidgets();
    updateWidgets();
}

void TfraEnterInfo::BuildWidgets() {
    pcInfo = Named<QTabWidget>("pcInfo", this);
    tsOLD = BuildOutsideLabPage();
    tsNewFSEntry = BuildNewEntryPage();
    tsComplications = Named<QWidget>("tsComplications");
    tsHidden = Named<QWidget>("tsHidden");
    auto* complete = Named<QLabel>("lblEntryComplete", kEntryComplete, tsHidden);
    complete->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(tsHidden))->addWidget(complete);

    pcInfo->addTab(tsOLD, QStringLiteral("Enter Outside Lab Data"));
    pcInfo->addTab(tsNewFSEntry, QStringLiteral("New Flow Sheet Entry"));
    pcInfo->addTab(tsComplications, QStringLiteral("Complications"));
    pcInfo->addTab(tsHidden, QString());
    pcInfo->setTabVisible(pcInfo->indexOf(tsHidden), false);
    pcInfo->setCurrentWidget(tsNewFSEntry);
    connect(pcInfo, &QTabWidget::currentChanged, this, &TfraEnterInfo::InfoPageChanged);

    auto* page = new QVBoxLayout(this);
    page->addWidget(pcInfo);
}

QWidget* TfraEnterInfo::BuildOutsideLabPage() {
    auto* ts = Named<QWidget>("tsOLD");
    edtNewInr = Named<QLineEdit>("edtNewInr", ts);
    edtNewInr->setMaxLength(kLabValueLength);
    edtNewHCT = Named<QLineEdit>("edtNewHCT", ts);
    edtNewHCT->setMaxLength(kLabValueLength);
    dtpINR = Named<QDateEdit>("dtpINR", ts);
    dtpINR->setCalendarPopup(true);
    UseWindowDateFormat(*dtpINR);
    edtLoc = Named<QLineEdit>("edtLoc", ts);
    edtLoc->setMaxLength(kLocationLength);
    edtLPhone = Named<QLineEdit>("edtLPhone", ts);
    edtLFax = Named<QLineEdit>("edtLFax", ts);
    // Room for a location of the full length in capitals, as labs are usually written.
    const QString widest = QStringLiteral("NORTHFIELD MEDICAL LABORATORY ");
    const int width = edtLoc->fontMetrics().horizontalAdvance(widest.left(kLocationLength)) + 12;
    for (QLineEdit* e : {edtLoc, edtLPhone, edtLFax})
        e->setMinimumWidth(width);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&INR:"), edtNewInr);
    lblNewHCT = Named<QLabel>("lblNewHCT", QStringLiteral("&HCT:"), ts);
    lblNewHCT->setBuddy(edtNewHCT);
    form->addRow(lblNewHCT, edtNewHCT);
    form->addRow(QStringLiteral("&Date Drawn:"), dtpINR);
    form->addRow(QStringLiteral("Lab &Location:"), edtLoc);
    form->addRow(QStringLiteral("Lab &Phone:"), edtLPhone);
    form->addRow(QStringLiteral("Lab &Fax:"), edtLFax);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* layout = new QVBoxLayout(ts);
    layout->addLayout(form);
    layout->addWidget(BuildFeeBasisGroup(ts), 0, Qt::AlignLeft);
    layout->addStretch();
    return ts;
}

QWidget* TfraEnterInfo::BuildFeeBasisGroup(QWidget* parent) {
    auto* group = Named<QGroupBox>("gbxFee", QStringLiteral("Fee Basis"), parent);
    rbFeeNo = Named<QRadioButton>("rbFeeNo", QStringLiteral("&Not fee basis"), group);
    rbFeePrim = Named<QRadioButton>("rbFeePrim", QStringLiteral("P&rimary"), group);
    rbFeeSec = Named<QRadioButton>("rbFeeSec", QStringLiteral("&Secondary"), group);
    rbFeeNo->setChecked(true);
    lblExp = Named<QLabel>("lblExp", QStringLiteral("E&xpiration Date:"), group);
    dtpExp = Named<QDateEdit>("dtpExp", group);
    dtpExp->setCalendarPopup(true);
    UseWindowDateFormat(*dtpExp);
    dtpExp->setDate(QDate::currentDate());
    lblExp->setBuddy(dtpExp);
    auto* row = new QHBoxLayout(group);
    for (QWidget* w : std::initializer_list<QWidget*>{rbFeeNo, rbFeePrim, rbFeeSec})
        row->addWidget(w);
    row->addSpacing(16);
    row->addWidget(lblExp);
    row->addWidget(dtpExp);
    for (QRadioButton* rb : {rbFeeNo, rbFeePrim, rbFeeSec})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) updateWidgets();
        });
    return group;
}

QWidget* TfraEnterInfo::BuildNewEntryPage() {
    auto* ts = Named<QWidget>("tsNewFSEntry");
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

    auto* layout = new QVBoxLayout(ts);
    layout->addWidget(gbxDailyDosing);
    layout->addLayout(strength);
    layout->addStretch();
    return ts;
}

void TfraEnterInfo::LoadFromSession() {
    const TFlowsheetHandOver& h = FSession.HandOver;
    edtLPhone->setText(h.LabPhone);
    edtLFax->setText(h.LabFax);
    edtLoc->setText(h.OutsideLocation);
    for (QLineEdit* e : {edtLoc, edtLPhone, edtLFax})
        e->setCursorPosition(0);
    const QDate noteDate = ReadDateText(FSession.NoteDate);
    dtpINR->setDate(noteDate.isValid() ? noteDate : QDate::currentDate());

    FSchedule = TScheduleDisplay::Start(h.Schedule);
    ShowSchedule();
    ckbTWD->setChecked(FSchedule.RecordWeeklyDose);
    ShowFeeBasis(FSession.Record.FeeBasis, ReadDateText(FSession.Record.FeeExpiration));

    bool ok = false;
    const int code = h.ContinuedVisitCode.toInt(&ok);
    FVisitCode = h.ContinuedEntryIndex >= 0 && ok && code >= 0 && code <= 3 ? code : 0;

    ShowHandOverPage();
    updateWidgets();
}

void TfraEnterInfo::ShowSchedule() {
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

void TfraEnterInfo::ClinicChanged() {
    if (!FSession.NewPatient || !FSession.Clinic) return;
    TScheduleDisplay::FollowClinicStrength(FSchedule, FSession.Clinic->DefaultPillStrength);
    ShowSchedule();
}

void TfraEnterInfo::ShowFeeBasis(int feeBasis, const QDate& expiration) {
    QRadioButton* chosen = feeBasis == 1 ? rbFeePrim : feeBasis == 2 ? rbFeeSec : rbFeeNo;
    chosen->setChecked(true);
    if (expiration.isValid()) dtpExp->setDate(expiration);
    updateWidgets();
}

int TfraEnterInfo::FeeBasis() const {
    return rbFeePrim->isChecked() ? 1 : rbFeeSec->isChecked() ? 2 : 0;
}

QDate TfraEnterInfo::FeeExpiration() const {
    return FeeBasis() != 0 ? dtpExp->date() : QDate();
}

void TfraEnterInfo::ShowHandOverPage() {
    ShowPage(FSession.HandOver.ShowOutsideLabPage ? TPage::OutsideLab : TPage::NewEntry);
}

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
    }
}

QString TfraEnterInfo::OutsideLabLocation() const {
    return edtLoc->text();
}

void TfraEnterInfo::updateWidgets() {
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
    // The expiration belongs to a fee basis.
    const bool fee = FeeBasis() != 0;
    lblExp->setVisible(fee);
    dtpExp->setVisible(fee);
    lblNewHCT->setText(FSession.Labs.HgbShown ? QStringLiteral("&Hgb:") : QStringLiteral("&HCT:"));
}
