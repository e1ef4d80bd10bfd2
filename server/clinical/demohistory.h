#pragma once
// Builds a patient's visit history for the demo clinic: flowsheet entries with comments,
// dispositions and complications, the clinic's INR and haemoglobin results and the kept or
// missed appointments behind them. Values come from a fixed-seed generator, so the same plan on
// the same day gives the same history.

#include <QDate>
#include <QString>

class TStore;

struct THistoryPlan {
    qint64 Patient = 0;
    qint64 Clinic = 0;
    QDate First; // the first visit
    QDate Until; // no visit after this day
    QString Goal = QStringLiteral("2.0-3.0");
    QString Indication; // as shown, "A Fib"
    double PillStrength = 5;
    double StartWeeklyMg = 35;
    qint64 Clinician = 101;          // enters most entries
    qint64 Colleague = 103;          // enters the others
    int OutsideEvery = 0;            // every n-th visit drawn at an outside lab (0: never)
    int ComplicationEvery = 0;       // every n-th visit notes a complication (0: never)
    QDate ComplexFrom, ComplexUntil; // visits in this span are filed as complex
    bool MissedVisits = true;        // some visits are missed appointments
    quint32 Seed = 1;
};

struct THistoryResult {
    int Entries = 0;
    QDate LastVisit;
    QDate NextDraw; // the draw the last entry scheduled
};

THistoryResult SeedHistory(TStore& store, const THistoryPlan& plan);

// Inserts one flowsheet entry with its comment lines; returns its entry number.
qint64 InsertEntry(TStore& store, qint64 patient, qint64 clinic, const QDate& day,
                   const QTime& time, const QString& inr, const QString& lab, double pillStrength,
                   double weeklyMg, const QString& notice, qint64 enteredBy,
                   const QString& indication, const QString& goal, int visitCode, bool complex,
                   const QString& status, const QStringList& comments);
// The short name a demo user signs comment lines with ("AC" when the user is unknown).
QString DemoInitials(TStore& store, qint64 duz);
// "5|5|7.5|5|5|5|5": the weekly dose in half tablets spread over Sunday to Saturday.
QString DailyMg(double weeklyMg, double pillStrength);
