#pragma once
// Writing flowsheet entries and the results that belong to them. Shared by the filing procedure
// and the demo clinic, so a filed entry and a seeded one are the same rows. Internal to
// halden_clinical; callers run inside a store transaction.

#include <QString>
#include <QStringList>

class TStore;

namespace Clinical {

// One flowsheet entry as stored; the texts are kept as filed.
struct TFlowsheetRow {
    qint64 Patient = 0;
    qint64 Clinic = 0; // 0: none
    QString InrDate;   // as filed
    QString InrDay;    // the same as a server date
    QString Inr;       // empty, a number or a number after ">" or "<"
    QString Lab;       // location|phone|fax; "VOZA" the clinic's own lab
    QString PillStrength;
    QString WeeklyDose; // "---" when the total is not recorded
    QString DailyMg;    // Sunday..Saturday joined by "|"
    QString Notice;
    QString EncounterDt; // server date
    qint64 EnteredBy = 0;
    QString Indication, Goal, VisitCode;
    bool Complex = false;
    QString Status = QStringLiteral("COMPLETE"); // or "TEMPSAVE"
    QString EnteredDt;                           // server date
    QStringList Comments;
};

// Inserts the entry and its comment lines; `id` > 0 keeps an entry number (a replaced entry
// in progress), else the next one is taken. Returns the entry number.
qint64 InsertFlowsheetEntry(TStore& store, const TFlowsheetRow& row, qint64 id = 0);
// One complication line of an entry; `date` is a date text or empty.
void InsertComplication(TStore& store, qint64 entry, qint64 seq, const QString& code,
                        const QString& date, const QString& text);
// A result of the clinic's own laboratory ("INR", "HGB", "HCT"); `entry` > 0 ties it to the
// flowsheet entry that filed it, so it goes when that entry is replaced.
void InsertLabResult(TStore& store, qint64 patient, const QString& test, const QString& value,
                     const QString& collectedDt, const QString& location, qint64 entry = 0);
// An INR result of another facility; `entry` as above.
void InsertOutsideLab(TStore& store, qint64 patient, const QString& value,
                      const QString& collectedDay, const QString& facility, const QString& phone,
                      const QString& fax, qint64 entry = 0);

} // namespace Clinical
