#pragma once
// Throttles code guessing across connections: failed sign-ons are counted per access code (by
// its index key, so the code itself is never kept and an unknown code is treated exactly like a
// known one) and per peer address. After a failure the next attempt for the same code waits a
// delay that doubles with each further failure; so does the next attempt from the same address
// once more than half the address's failures before its lock-out are used up (many people may sign
// on from one address). Enough failures lock the code or the address out for the lock-out time.
// Failures are forgotten the lock-out time after the last one. At most one attempt per access code
// is checked at a time, and the attempts in flight from one address count against its limit, so
// parallel connections cannot get more guesses than one connection.
//
// Thread-safe: every session's sign-on goes through the server's one throttle.

#include <QHash>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class TSignOnThrottle {
public:
    using Clock = std::chrono::steady_clock;

    struct TSettings {
        int DelayMs = 1000;       // after the first failure; doubles up to 16 times
        int AccountFailures = 5;  // lock-out of one access code
        int AddressFailures = 20; // lock-out of one address
        int LockoutSeconds = 900;
    };

    enum class TKind { Admitted, Wait, Locked };
    struct TDecision {
        TKind Kind = TKind::Admitted;
        Clock::time_point Until;    // Wait: ask again then; Locked: the lock-out ends then
        bool AddressLocked = false; // Locked: the address, not the access code
    };

    explicit TSignOnThrottle(TSettings settings)
        : FSettings(settings) {}

    // Decides at `now` without waiting. Admitted marks the attempt in flight: Finish must follow.
    // An empty `account` (codes that could not be read) counts against the address only.
    TDecision TryBegin(const QString& account, const QString& address, Clock::time_point now);
    // Waits until the attempt is admitted or locked out; `stopping` ends the wait early (then
    // the answer is Locked with Until = now).
    TDecision Begin(const QString& account, const QString& address,
                    const std::function<bool()>& stopping);
    // Ends an admitted attempt; says which lock-outs this failure started.
    struct TLockouts {
        bool Account = false;
        bool Address = false;
    };
    TLockouts Finish(const QString& account, const QString& address, bool failed,
                     Clock::time_point now);

    // Ends an admitted attempt that could not be checked (a database failure): neither a failure
    // nor a success.
    void Abandon(const QString& account, const QString& address);

    // The delay before the next attempt after `failures` failures.
    Clock::duration DelayAfter(int failures) const;
    const TSettings& Settings() const { return FSettings; }
    // Failures remembered for the access code / the address (tests, the journal).
    int AccountFailures(const QString& account, Clock::time_point now);
    int AddressFailures(const QString& address, Clock::time_point now);

private:
    struct TKey {
        int Failures = 0;
        Clock::time_point LastFailure;
        Clock::time_point NextAttempt;
        bool Busy = false; // an attempt for this access code is being checked
        int InFlight = 0;  // attempts from this address being checked
    };
    TKey& At(QHash<QString, TKey>& table, const QString& name, Clock::time_point now);
    void Forget(QHash<QString, TKey>& table, const QString& name);
    void Prune(Clock::time_point now);
    TDecision Decide(const QString& account, const QString& address, Clock::time_point now);

    const TSettings FSettings;
    std::mutex FMutex;
    std::condition_variable FChanged;
    QHash<QString, TKey> FAccounts;
    QHash<QString, TKey> FAddresses;
    qsizetype FPruneAt = 4096;
};
