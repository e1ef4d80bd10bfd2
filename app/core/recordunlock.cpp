/*
 * Fetches the patient list and unlocks a chosen line by its first ^ piece.
 */
#include "recordunlock.h"

#include "kxfn.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"

void TRecordUnlock::Load() {
    CallRemote(Rpc::Kxpl1Getpt, {nullptr});
    // Cleared only after the call, so an error keeps the former list.
    FPatients.clear();
    for (const QString& line : ProvideBroker().Results)
        if (!line.isEmpty()) FPatients << line;
}

bool TRecordUnlock::Unlock(const QString& line) {
    const QString patient = PieceAt(line, u'^', 1);
    if (patient.isEmpty()) return false;
    CallRemote(Rpc::Kxpl1Unlock, {patient});
    return true;
}
