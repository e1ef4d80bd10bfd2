#pragma once
// The rules of the inactivity time-out that are not about widgets: the intervals, the
// condition that skips the warning while start-up has not reached the patient record, which
// input counts as activity, and the warning's count-down. The window's event filter and the
// warning dialog drive these.

#include <QString>

namespace TimeoutRules {
// The interval the timer starts with, before the patient's own limit is known.
inline constexpr int InitialIntervalMs = 120000;
inline constexpr int WarningSeconds = 20;
inline constexpr int FirstTickMs = 5000;
inline constexpr int TickMs = 1000;
// Start-up's marker at the loading of the patient record.
inline constexpr int RecordLoadedProgress = 70;

// True: time out at once, without the warning.
inline bool TimeoutCondition(int createProgress) {
    return createProgress < RecordLoadedProgress;
}
inline int IntervalMs(int timeoutSeconds) {
    return timeoutSeconds * 1000;
}

inline const QString WarningCaption = QStringLiteral("PLR Timeout");
inline const QString WarningHeading = QStringLiteral("Halden PLR has been idle and will close!");
inline const QString WarningText = QStringLiteral("Press the button to continue working with PLR.");
inline const QString ContinueButton = QStringLiteral("Don't Close PLR");
} // namespace TimeoutRules

// The warning's count-down: shows 20 for the first 5 seconds (the first tick comes then and
// beeps again), then one less every second; at 0 the dialog closes.
class TTimeoutCountdown {
public:
    int Count() const { return FCount; }
    // The delay until the next tick.
    int NextTickMs() const {
        return FCount == TimeoutRules::WarningSeconds ? TimeoutRules::FirstTickMs
                                                      : TimeoutRules::TickMs;
    }
    // One tick: true when this tick beeps (the first one).
    bool Tick();
    bool Finished() const { return FCount <= 0; }

private:
    int FCount = TimeoutRules::WarningSeconds;
};
