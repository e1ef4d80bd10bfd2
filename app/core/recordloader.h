#pragma once
// The server reads that fill a TPatientSession: the clinic configuration and indications, the
// labs, address and phones, the record, the flowsheet, the outside INRs and the chart figures.
// Each sends its request through the call layer, stores the answer in the session and shows the
// message its answer calls for through TopMessageBox. The window and the start-up call them;
// they never touch a widget. Broker errors propagate, except while reading INR values, where a
// "Connection Error" box is shown and the reading goes on with what was read.

#include "patientsession.h"

#include <QDate>

class TRecordLoader {
public:
    explicit TRecordLoader(TPatientSession& session, QDate today = QDate::currentDate())
        : FSession(session)
        , FToday(today) {}

    // "KXPLSET GET" for the session's clinic, then the indications. False (after the
    // "Configuration Required" box) when the configuration is missing: the program ends.
    bool LoadClinicConfiguration();
    // "KXPLSET INDICS"; false (after its box) when the parameter is broken and the list stays.
    bool LoadIndications();
    // "KXPLSET USUALGOAL" for the session's clinic. A server without the table gives none; only
    // a lost connection reaches the caller.
    void LoadUsualGoals();
    void LoadHct();
    void LoadInr();
    void LoadAddress();
    void LoadPhones();
    void LoadRecord();
    void LoadFlowsheet();
    // "KXPL1 OUTINR" with the flowsheet's recent INRs; adds the points and lets a later outside
    // result replace the shown last INR. True when it did.
    bool LoadOutsideInrs();
    void ShowGoalFigures();
    // "&Switch": flips the figure and asks again.
    void SwitchGoalFigures();
    void ShowShowRate();
    // The user picked another clinic (`item` is its line of the clinic choice): its key becomes
    // the session's clinic, its configuration is loaded and "KXPL APPTMTCH" gives the encounter
    // date-time. False when the configuration is missing: the program ends.
    bool ChangeClinic(const QString& item);

    QDate Today() const { return FToday; }
    // The last LoadIndications found the parameter broken.
    bool IndicationsCorrupt() const { return FIndicationsCorrupt; }

private:
    TPatientSession& FSession;
    QDate FToday;
    bool FIndicationsCorrupt = false;
};
