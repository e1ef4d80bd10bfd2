#pragma once
// The desktop side of the broker's waits for tests: the broker waits in short slices and tells
// this object after each; it records the elapsed times, runs `OnWaiting` with each and cancels
// the wait when that returns true. Installed for its lifetime; the previous one comes back.

#include "brokerhooks.h"

#include <functional>
#include <vector>

class TScriptedWaitUi : public TBrokerUi {
public:
    TScriptedWaitUi()
        : FPrevious(&BrokerUi()) {
        SetBrokerUi(this);
    }
    ~TScriptedWaitUi() override { SetBrokerUi(FPrevious); }
    TScriptedWaitUi(const TScriptedWaitUi&) = delete;
    TScriptedWaitUi& operator=(const TScriptedWaitUi&) = delete;

    std::chrono::milliseconds WaitSlice() override { return std::chrono::milliseconds(10); }
    bool CallWaiting(std::chrono::milliseconds elapsed) override {
        Reports.push_back(elapsed);
        return OnWaiting && OnWaiting(elapsed);
    }
    void CallWaitEnded() override { ++Ended; }

    std::function<bool(std::chrono::milliseconds)> OnWaiting;
    std::vector<std::chrono::milliseconds> Reports;
    int Ended = 0;

private:
    TBrokerUi* FPrevious;
};
