#pragma once
// TfraNewEntry: "New Flow Sheet Entry" (`tsNewFSEntry`) of the Enter Information page: the weekly
// dosing schedule (TfraDailyDosing) the last flowsheet entry hands over, or a new patient's
// suggested one. User-interface thread only; the session outlives the page.

#include "dailydosing.h"

#include <QWidget>

class TPatientSession;

class TfraNewEntry : public QWidget {
    Q_OBJECT
public:
    TfraNewEntry(TPatientSession& session, QWidget* parent = nullptr);

    void LoadFromSession();
    // A new patient's schedule follows the new clinic's default strength.
    void ClinicChanged();
    float PillStrength() const { return fraDailyDosing->Schedule().PillStrength(); }
    float PrevPillStrength() const { return fraDailyDosing->Schedule().PrevPillStrength(); }
    bool DailyDosingOpen() const { return fraDailyDosing->Editing(); }

    TfraDailyDosing* fraDailyDosing;

private:
    TPatientSession& FSession;
};
