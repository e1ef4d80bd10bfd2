#pragma once
// Which visit-related questions the server wants asked for this patient, visit date and
// location ("KXWEVX SCSEL"). An Allow flag means the question is asked; a Dflt flag is the
// server's default-answer flag, carried but presetting nothing; AskAny is true when any Allow
// flag is.
//
// The reply is one line of eight ";"-separated fields in question order, each "allow^default";
// a flag is set only by a piece that is exactly "1", so a short, empty or odd reply leaves the
// missing questions not asked.

#include <QString>
#include <QStringList>

struct TSCConditions {
    bool SCAllow = false;
    bool SCDflt = false;
    bool AOAllow = false;
    bool AODflt = false;
    bool IRAllow = false;
    bool IRDflt = false;
    bool ECAllow = false;
    bool ECDflt = false;
    bool MSTAllow = false;
    bool MSTDflt = false;
    bool HNCAllow = false;
    bool HNCDflt = false;
    bool CVAllow = false;
    bool CVDflt = false;
    bool SHDAllow = false;
    bool SHDDflt = false;
    bool AskAny = false;

    bool operator==(const TSCConditions&) const = default;
};

// The conditions in the reply line of "KXWEVX SCSEL".
TSCConditions ReadSCConditions(const QString& reply);

// "KXWEVX SCSEL" for the patient, the encounter date/time (server form) and the encounter
// location. Server errors reach the caller.
TSCConditions FetchSCConditions(const QString& patientId, const QString& encounterDateTime,
                                const QString& encounterLocation);

// "KXWEVX SCDIS": the patient's service connection and rated disabilities, every result line
// unchanged and in order; `lines` is emptied first. Server errors reach the caller.
void FetchSCDisabilityText(const QString& patientId, QStringList& lines);
