/*
 * Lowers the count to 0, testing for the first tick before the decrement.
 */
#include "timeoutrules.h"

bool TTimeoutCountdown::Tick() {
    if (FCount <= 0) return false;
    const bool first = FCount == TimeoutRules::WarningSeconds;
    --FCount;
    return first;
}
