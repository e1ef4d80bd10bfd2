#pragma once
// The history of one flowsheet entry from "KXPL1 VERSIONS" (patient, entry number): its
// versions, the one first filed first and the present one last. Each is one line ("m,c|" + INR
// date ^ version ^ INR ^ notice ^ weekly dose ^ made (server date) ^ made by ^ FILED, EDITED or
// DELETED ^ what changed, comma-separated) followed by its m comment and c complication lines.
// Read only; a short or odd answer never crashes the reader. Broker errors propagate.

#include <QList>
#include <QString>
#include <QStringList>

class TFilingCalls;

struct TEntryVersion {
    QString Number;
    QString Date, Inr, Notice, WeeklyDose;
    QString Made; // short date and time, or the text as sent when it is no server date
    QString MadeBy;
    QString Change;  // "FILED", "EDITED" or "DELETED"
    QString Changed; // "INR, COMMENTS"
    QStringList Comments, Complications;
};

QList<TEntryVersion> ReadEntryVersions(const QStringList& lines);
QList<TEntryVersion> LoadEntryVersions(const QString& patientId, const QString& entryNumber,
                                       TFilingCalls& calls);
