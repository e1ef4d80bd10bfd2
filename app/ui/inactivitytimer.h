#pragma once
// The inactivity time-out: one TACTimeoutTimer per process, owned by the application object.
// An application-wide event filter counts key releases and mouse button presses, releases,
// double clicks and wheel turns as activity (plain moves do not) and restarts the full interval.
// When the interval runs out: stop; timed out := condition() (true skips the warning), else
// ShowTimeoutWarning(); record that in the process-wide flag; restart the timer when the user
// stays, else run the action and stay stopped. While the warning is up, activity does not
// restart the timer; the warning's answer decides. An expiry while a call waits for the server
// counts as activity: the full interval starts again.
//
// User-interface thread only.

#include <QObject>
#include <QTimer>
#include <functional>

using TACTimeoutTimerAction = std::function<void()>;
using TACTimeoutTimerCondition = std::function<bool()>;

class TACTimeoutTimer : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 InitialIntervalMs = 120000;

    TACTimeoutTimer(TACTimeoutTimerAction action, TACTimeoutTimerCondition condition,
                    QObject* parent);
    ~TACTimeoutTimer() override;

    quint32 Interval() const { return uTimeoutInterval; }
    void SetInterval(quint32 milliseconds);
    // The full interval runs from now.
    void Reset();
    bool IsRunning() const { return FTimer.isActive(); }
    // The timer event: what happens when the interval runs out.
    void Expire();

    // How often activity or an expiry restarted the full interval (tests).
    int RestartCount() const { return FRestarts; }
    // Replaces the warning (tests; nullptr restores ShowTimeoutWarning).
    void SetWarning(std::function<bool()> warning) { FWarning = std::move(warning); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer FTimer;
    bool FHooked = false;
    bool FExpiring = false;
    int FRestarts = 0;
    TACTimeoutTimerAction FUserAction;
    TACTimeoutTimerCondition FUserCondition;
    std::function<bool()> FWarning;
    quint32 uTimeoutInterval = InitialIntervalMs;
};

// True for the input that counts as activity.
bool IsActivityEvent(const QEvent& event);

// Creates the timer with the initial 2 minutes and starts watching input; nothing when it exists.
void StartTimeoutTimer(TACTimeoutTimerAction action, TACTimeoutTimerCondition condition);
// Sets and (re)starts the interval when the timer exists.
void SetTimeoutInterval(quint32 milliseconds);
void ResetTimeout();
// Stops the timer, stops watching input and forgets the timer.
void StopTimeoutTimer();
// The timer, or nullptr.
TACTimeoutTimer* TimeoutTimer();
// Shows the warning modally; true ("timed out") unless the user chose to continue.
bool ShowTimeoutWarning();
// Whether the last expiry ended in a time-out.
bool TimedOut();
