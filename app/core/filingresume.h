#pragma once
// What the server's filing figures ("KXPL1 FILINGSTATE": record ^ orders ^ last encounter ^
// last flowsheet entry ^ note status) tell of a step an earlier attempt started and never saw
// answered, read once before the filing and once now.

#include "filingjournal.h"

#include <QString>
#include <optional>

// What the step files when it runs.
struct TStepExpectation {
    int Orders = 0;    // orders the step places
    bool Note = false; // a note is there to sign
};

// The record write-back and the erase of follow-ups leave nothing to read.
bool ServerCanTell(TFilingStep step);

// True: the step took effect; false: it did not; nullopt: the figures cannot tell (missing, or
// only some of the orders arrived).
std::optional<bool> FiledOnServer(TFilingStep step, const QString& before, const QString& now,
                                  const TStepExpectation& expected);
