#include "newentrypage.h"

#include "dailydosing.h"
#include "patientsession.h"

#include <QVBoxLayout>

TfraNewEntry::TfraNewEntry(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsNewFSEntry"));
    fraDailyDosing = new TfraDailyDosing(session, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraDailyDosing);
    layout->addStretch();
}

void TfraNewEntry::LoadFromSession() {
    fraDailyDosing->LoadFromSession();
}

void TfraNewEntry::ClinicChanged() {
    fraDailyDosing->ClinicChanged();
}
