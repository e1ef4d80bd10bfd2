#pragma once
// What the encounter dialog's OK refuses: a question the server asks that has no answer. The
// exposure questions (Agent Orange, ionizing radiation, Southwest Asia, shipboard hazard) need
// none while the service-connection Yes box is checked.

#include "evxdata.h"
#include "scconditions.h"

#include <QString>
#include <optional>

struct TMissingAnswer {
    QString Text;
    QString Title;
};

// The first missing answer in the order service connection, Agent Orange, ionizing radiation,
// Southwest Asia, MST, head and/or neck cancer, combat, shipboard hazard; nullopt when every
// asked question is answered. `scYesChecked` is the service-connection Yes box as it shows.
std::optional<TMissingAnswer> FirstMissingAnswer(const TSCConditions& conditions,
                                                 const TEVXData& answers, bool scYesChecked);
