#include "signonthrottle.h"

#include <algorithm>

namespace {

constexpr int kMaxDelayFactor = 16;

} // namespace

TSignOnThrottle::Clock::duration TSignOnThrottle::DelayAfter(int failures) const {
    if (failures <= 0 || FSettings.DelayMs <= 0) return Clock::duration::zero();
    const int factor = std::min(kMaxDelayFactor, 1 << std::min(failures - 1, 4));
    return std::chrono::milliseconds(qint64(FSettings.DelayMs) * factor);
}

// The key's state with failures older than the lock-out time forgotten.
TSignOnThrottle::TKey& TSignOnThrottle::At(QHash<QString, TKey>& table, const QString& name,
                                           Clock::time_point now) {
    TKey& key = table[name];
    if (key.Failures > 0 &&
        now - key.LastFailure >= std::chrono::seconds(FSettings.LockoutSeconds)) {
        key.Failures = 0;
        key.NextAttempt = {};
    }
    return key;
}

void TSignOnThrottle::Forget(QHash<QString, TKey>& table, const QString& name) {
    const auto it = table.find(name);
    if (it != table.end() && it->Failures == 0 && !it->Busy && it->InFlight == 0) table.erase(it);
}

// Keeps the tables from growing without end under a stream of made-up codes.
void TSignOnThrottle::Prune(Clock::time_point now) {
    if (FAccounts.size() + FAddresses.size() < FPruneAt) return;
    const auto lockout = std::chrono::seconds(FSettings.LockoutSeconds);
    for (QHash<QString, TKey>* table : {&FAccounts, &FAddresses}) {
        for (auto it = table->begin(); it != table->end();) {
            const bool idle = !it->Busy && it->InFlight == 0;
            if (idle && (it->Failures == 0 || now - it->LastFailure >= lockout))
                it = table->erase(it);
            else
                ++it;
        }
    }
    FPruneAt = std::max<qsizetype>(4096, 2 * (FAccounts.size() + FAddresses.size()));
}

TSignOnThrottle::TDecision TSignOnThrottle::Decide(const QString& account, const QString& address,
                                                   Clock::time_point now) {
    const auto lockout = std::chrono::seconds(FSettings.LockoutSeconds);
    TKey& peer = At(FAddresses, address, now);
    TKey* code = account.isEmpty() ? nullptr : &At(FAccounts, account, now);
    if (peer.Failures >= FSettings.AddressFailures)
        return {TKind::Locked, peer.LastFailure + lockout, true};
    if (code && code->Failures >= FSettings.AccountFailures)
        return {TKind::Locked, code->LastFailure + lockout, false};
    // Attempts in flight may all fail: together with the failures they must stay within the
    // address's limit, and one access code is checked one attempt at a time.
    Clock::time_point until = std::max(peer.NextAttempt, code ? code->NextAttempt : now);
    const bool busy =
        (code && code->Busy) || peer.Failures + peer.InFlight >= FSettings.AddressFailures;
    if (busy || until > now) return {TKind::Wait, std::max(until, now), false};
    ++peer.InFlight;
    if (code) code->Busy = true;
    return {TKind::Admitted, now, false};
}

TSignOnThrottle::TDecision TSignOnThrottle::TryBegin(const QString& account, const QString& address,
                                                     Clock::time_point now) {
    std::lock_guard lock(FMutex);
    Prune(now);
    return Decide(account, address, now);
}

TSignOnThrottle::TDecision TSignOnThrottle::Begin(const QString& account, const QString& address,
                                                  const std::function<bool()>& stopping) {
    std::unique_lock lock(FMutex);
    Prune(Clock::now());
    for (;;) {
        const auto now = Clock::now();
        TDecision d = Decide(account, address, now);
        if (d.Kind != TKind::Wait) return d;
        if (stopping()) return {TKind::Locked, now, false};
        // A busy key wakes us when its attempt finishes; look at the stop flag now and then.
        const auto slice = now + std::chrono::milliseconds(200);
        FChanged.wait_until(lock, d.Until > now ? std::min(d.Until, slice) : slice);
    }
}

TSignOnThrottle::TLockouts TSignOnThrottle::Finish(const QString& account, const QString& address,
                                                   bool failed, Clock::time_point now) {
    TLockouts locked;
    {
        std::lock_guard lock(FMutex);
        TKey& peer = At(FAddresses, address, now);
        peer.InFlight = std::max(0, peer.InFlight - 1);
        TKey* code = account.isEmpty() ? nullptr : &At(FAccounts, account, now);
        if (code) code->Busy = false;
        if (failed) {
            for (TKey* key : {&peer, code}) {
                if (!key) continue;
                ++key->Failures;
                key->LastFailure = now;
            }
            if (code) code->NextAttempt = now + DelayAfter(code->Failures);
            // Many people may sign on from one address (a terminal server): its own delay
            // starts only once more than half its failures before the lock-out are used up.
            peer.NextAttempt = now + DelayAfter(peer.Failures - FSettings.AddressFailures / 2);
            locked.Address = peer.Failures == FSettings.AddressFailures;
            locked.Account = code && code->Failures == FSettings.AccountFailures;
        } else if (code) {
            // The right codes: the user's own mistakes are forgiven. The address keeps its
            // count, or one valid account would let its holder guess others' codes without end.
            code->Failures = 0;
            code->NextAttempt = {};
        }
        if (!account.isEmpty()) Forget(FAccounts, account);
        Forget(FAddresses, address);
    }
    FChanged.notify_all();
    return locked;
}

void TSignOnThrottle::Abandon(const QString& account, const QString& address) {
    {
        std::lock_guard lock(FMutex);
        TKey& peer = FAddresses[address];
        peer.InFlight = std::max(0, peer.InFlight - 1);
        Forget(FAddresses, address);
        if (!account.isEmpty()) {
            FAccounts[account].Busy = false;
            Forget(FAccounts, account);
        }
    }
    FChanged.notify_all();
}

int TSignOnThrottle::AccountFailures(const QString& account, Clock::time_point now) {
    std::lock_guard lock(FMutex);
    const int n = At(FAccounts, account, now).Failures;
    Forget(FAccounts, account);
    return n;
}

int TSignOnThrottle::AddressFailures(const QString& address, Clock::time_point now) {
    std::lock_guard lock(FMutex);
    const int n = At(FAddresses, address, now).Failures;
    Forget(FAddresses, address);
    return n;
}
