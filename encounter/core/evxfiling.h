#pragma once
// The parameters of the encounter filing call "KXPLX EVXSET", built from the visit's filing
// state and the encounter answers. Building sends nothing; the completion makes the call, and
// only when the visit's data are to be filed.

#include "evxdata.h"
#include "typedvalue.h"

#include <QString>

// What the completion knows about the visit when it files the encounter.
struct TEncounterFiling {
    QString PatientId;
    // The signed-on user's provider identifier.
    QString UserId;
    // The co-signer chosen for the note; empty when none.
    QString CosignerId;
    // The clinic's value passed with every encounter.
    QString EncounterExtra;
    // "0" when the visit's data are not filed.
    QString VisitTypeCode;
    QString IndicationCode;
    QString EncounterLocation;
    // Server date/time form, the one the questions were loaded for.
    QString EncounterDateTime;
    // "A" face to face, "T" telephone or letter.
    QString ServiceCategory;
    // The indication as the indication box shows it.
    QString IndicationText;
    QString AutoPrimaryCode;
    QString AutoPrimaryText;
    QString AutoSecondaryCode;
    QString AutoSecondaryText;
};

// Providers, extra, visit type, indication code (trimmed) and the answers, joined by "|".
// The providers are "cosigner~user" when a co-signer was chosen, else the user alone.
QString EncounterText(const TEncounterFiling& filing, const TEVXData& answers);

// The eight literal texts of "KXPLX EVXSET": patient, encounter text, location, date/time,
// service category, indication text, "primary code^text", "secondary code^text".
TypedValues EvxSetParameters(const TEVXData& answers, const TEncounterFiling& filing);
