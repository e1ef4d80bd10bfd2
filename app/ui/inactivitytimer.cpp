/*
 * Watches the application's input and, after a quiet interval, decides whether the program has
 * timed out. An event filter on qApp passes activity to Reset, which restarts a single-shot timer;
 * when that runs out, Expire asks the condition and the warning, then either starts over or runs
 * the action. The free functions manage the one timer in gTimer, and apart from StartTimeoutTimer
 * they do nothing, or return null, while none exists. gTimedOut is kept apart from the timer, so
 * the answer outlasts it.
 */
#include "inactivitytimer.h"

#include "formscaling.h"
#include "frmtimeout.h"
#include "modalrunner.h"
#include "rpcbroker.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <climits>

namespace {

QPointer<TACTimeoutTimer> gTimer;
bool gTimedOut = false;

} // namespace

// Mouse movement and key presses do not count; a key held down counts once it is released.
bool IsActivityEvent(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

TACTimeoutTimer::TACTimeoutTimer(TACTimeoutTimerAction action, TACTimeoutTimerCondition condition,
                                 QObject* parent)
    : QObject(parent)
    , FUserAction(std::move(action))
    , FUserCondition(std::move(condition)) {
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TACTimeoutTimer::Expire);
    if (qApp) {
        qApp->installEventFilter(this);
        FHooked = true;
    }
    FTimer.start(int(uTimeoutInterval));
}

TACTimeoutTimer::~TACTimeoutTimer() {
    FTimer.stop();
    if (FHooked && qApp) qApp->removeEventFilter(this);
    FHooked = false;
}

void TACTimeoutTimer::SetInterval(quint32 milliseconds) {
    uTimeoutInterval = milliseconds;
    // QTimer takes a signed int, so larger values are capped: 3000000000 would turn negative and
    // becomes 2147483647.
    FTimer.start(int(std::min<quint32>(uTimeoutInterval, INT_MAX)));
}

void TACTimeoutTimer::Reset() {
    // While Expire is deciding, input must not restart the timer; the warning's answer settles it.
    if (FExpiring) return;
    FTimer.stop();
    FTimer.start(int(std::min<quint32>(uTimeoutInterval, INT_MAX)));
    ++FRestarts;
}

void TACTimeoutTimer::Expire() {
    if (FExpiring) return;
    // The user is waiting for the server, not idle; closing now would call the server in the
    // middle of that call.
    if (TRPCBroker::CallInProgress()) {
        Reset();
        return;
    }
    FTimer.stop();
    FExpiring = true;
    const auto warn = [this] { return FWarning ? FWarning() : ShowTimeoutWarning(); };
    // The condition or the warning may run an event loop in which StopTimeoutTimer deletes this
    // object. The guarded pointer shows that before a member is touched again.
    const QPointer<TACTimeoutTimer> self(this);
    // A condition that returns true times out without a warning; one that returns false, or none
    // at all, leaves the decision to the warning.
    const bool timedOut = FUserCondition ? (FUserCondition() || warn()) : warn();
    if (!self) return; // stopped while the warning was up
    FExpiring = false;
    // Set before the action runs, so the action can already ask TimedOut().
    gTimedOut = timedOut;
    if (!timedOut)
        Reset();
    else if (FUserAction)
        FUserAction();
}

bool TACTimeoutTimer::eventFilter(QObject* watched, QEvent* event) {
    // One input reaches several receivers on its way up; counting it more than once is harmless.
    if (IsActivityEvent(*event)) Reset();
    // The base class returns false, so events are only observed and still reach their receivers.
    return QObject::eventFilter(watched, event);
}

void StartTimeoutTimer(TACTimeoutTimerAction action, TACTimeoutTimerCondition condition) {
    // A second start is ignored, and its action and condition are dropped with it.
    if (gTimer) return;
    gTimer = new TACTimeoutTimer(std::move(action), std::move(condition), qApp);
}

void SetTimeoutInterval(quint32 milliseconds) {
    if (gTimer) gTimer->SetInterval(milliseconds);
}

void ResetTimeout() {
    if (gTimer) gTimer->Reset();
}

void StopTimeoutTimer() {
    delete gTimer.data();
    gTimer = nullptr;
}

TACTimeoutTimer* TimeoutTimer() {
    return gTimer;
}

bool ShowTimeoutWarning() {
    TfrmTimeout form(QApplication::activeWindow());
    ScaleFormToFont(form);
    RunModal(form);
    // A countdown that ran out leaves Continued() false, so the result is true: timed out.
    return !form.Continued();
}

bool TimedOut() {
    return gTimedOut;
}
