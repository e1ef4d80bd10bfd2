#pragma once
// The one shared state of a run for one patient: the run values set at start-up and read by
// every workflow, the clinic list and configuration, the indications and the patient's record,
// contact data, labs, flowsheet, chart and figures. The window renders it; workflows read and
// change it. Building one needs no window and no server (tests fill it from answer lines).
// Not thread-safe: used on the user-interface thread only.

#include "clinicconfig.h"
#include "cliniclist.h"
#include "contactinfo.h"
#include "flowsheet.h"
#include "flowsheethandover.h"
#include "goalfigures.h"
#include "indicationlist.h"
#include "inrchart.h"
#include "labsummary.h"
#include "patientrecord.h"
#include "timeinrange.h"
#include "usualgoal.h"
#include "visitentry.h"
#include "visittype.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TPatientSession {
public:
    static constexpr int DefaultTimeoutSeconds = 300;

    // Run values.
    QString PatientId;
    QString PatientName;
    QString PatientSex;
    QString PatientSSN; // with hyphens, "000-00-0000"
    QString NoteDate;   // the server's today as a short date text
    QString ClinicId;
    QString RecordClinicId; // the clinic the record was loaded with
    int TimeoutSeconds = DefaultTimeoutSeconds;
    QString EncounterDateTime;
    bool NewPatient = false;
    QString UserId, UserName, UserShortName;
    QString LetterName;
    int ReminderState = 0; // 0 none, 1 exists, 2 due and not yet announced
    QString ReminderMessage;
    QString NoteId;
    QString NoteTitle;      // the title of the note being written
    bool NoteFiled = false; // signed (or its signing sent): the closing leaves it alone
    int FCreateProgress = 0;
    QString SaveMode; // "SAVE", or "TEMPSAVE" after "&Temp Save"

    // The completion's filing state. NoDrawDays starts as the record's (ReadRecord) and follows the
    // restriction boxes; the encounter fields follow the visit type and the note actions.
    QString NoDrawDays; // digits "1" Monday to "5" Friday
    QString NextDrawText;
    TEncounterClass Encounter;
    QString IndicationCode;
    QString CosignerId; // the note's co-signer or the orders' provider; empty when none
    int CosignMode = 0; // 0 none, 1 note co-signer, 2 order provider
    QStringList LetterInstructions;

    // Clinic and record.
    TClinicList Clinics;
    std::optional<TClinicConfiguration> Clinic;
    TIndicationList Indications;
    TUsualGoals UsualGoals;
    TLabSummary Labs;
    TContactInfo Contact;
    TPatientRecord Record;
    bool RecordRead = false;
    TFlowsheet Flowsheet;
    TFlowsheetHandOver HandOver;
    TInrChart Chart;
    TGoalFigures GoalFigures;
    TShowRate ShowRate;
    TTimeInRange TimeInRange;
    // The visit's new entry (StartEntry sets it from the loaded record).
    TVisitEntry Entry;

    // The "KXPL PATIENT" line: number ^ name ^ sex ^ ... ^ SSN ^ today ^ clinic ^ time-out ^
    // encounter date-time.
    void ReadPatientLine(const QString& line);
    // The "KXPL PROVIDER" line: number ^ name ^ short name.
    void ReadProviderLine(const QString& line);
    // Takes the record and sets the reminder state and message for `today`.
    void ReadRecord(const QStringList& lines, const QDate& today);
    void BuildLetterName() { LetterName = LetterNameFor(PatientName, PatientSex); }
    // The time in range over the chart's points as they stand, for the record's goal.
    void LoadTimeInRange(const QDate& today);
    // The goal changed: the record (and so the write-back and the chart's title) and the time in
    // range follow it, and the percent in goal, computed for the old goal, is stale.
    void SetGoal(const QString& goal);
    // The visit entry starts from the record's last INR, today and a continued entry.
    void StartEntry();

    // The reminder heading shown above the reminder memo.
    QString ReminderHeading() const;
    // The first ";"-piece of the clinic key.
    QString LocationNumber() const { return ClinicId.section(u';', 0, 0); }
    // The user changed the clinic since start-up (the interim note says so).
    bool ClinicChanged() const { return ClinicId != RecordClinicId; }
    // A due reminder is announced once: the text to show now, or empty; the state becomes 1.
    QString TakeDueReminder();

    static QString FormatSsn(const QString& digits);
    static QString LetterNameFor(const QString& name, const QString& sex);
    // The "D=" switch: the last argument whose text before its first "=" is "D" in any case
    // gives the text after that "=" up to a second one; nullopt when there is none.
    static std::optional<QString> PatientSwitch(const QStringList& arguments);
};
