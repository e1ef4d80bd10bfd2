#include "enterinfopage.h"

#include "named.h"
#include "newentrypage.h"
#include "outsidelabpage.h"
#include "patientsession.h"

#include <QLabel>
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
    fraOutsideLab = new TfraOutsideLab(session);
    fraNewEntry = new TfraNewEntry(session);
    tsOLD = fraOutsideLab;
    tsNewFSEntry = fraNewEntry;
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

void TfraEnterInfo::LoadFromSession() {
    fraOutsideLab->LoadFromSession();
    fraNewEntry->LoadFromSession();
    const TFlowsheetHandOver& h = FSession.HandOver;
    bool ok = false;
    const int code = h.ContinuedVisitCode.toInt(&ok);
    FVisitCode = h.ContinuedEntryIndex >= 0 && ok && code >= 0 && code <= 3 ? code : 0;
    ShowHandOverPage();
}

void TfraEnterInfo::ClinicChanged() {
    fraNewEntry->ClinicChanged();
}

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
    return fraOutsideLab->Location();
}
