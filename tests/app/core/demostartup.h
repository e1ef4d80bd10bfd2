#pragma once
// The real start-up of one demo patient against the demo suite's server, signed on as the first
// demo clinician, with the timer left out and the start-up's own boxes (a bad address, say)
// answered as they come: what the page tests that look at a loaded session need first.

#include "kxnet.h"
#include "messagebox.h"
#include "rpcbroker.h"
#include "startup.h"

#include <gtest/gtest.h>

inline void RunDemoStartup(TPatientSession& session, int port,
                           const QString& patient = QStringLiteral("1001")) {
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    TMessageBoxScript anyBox([](const QString&) {});
    TStartupHooks hooks;
    hooks.StartTimeoutTimer = [] {};
    TStartup startup(session, hooks);
    ASSERT_TRUE(
        startup.Run({QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(port),
                     QStringLiteral("D=") + patient}));
}
