#pragma once
// Shared test environment: where the test settings live and where the built programs are.

#include <QString>

namespace TestEnv {
// The temporary folder that QSettings writes to during this test run.
QString SettingsDir();
// The folder holding the built programs (halden-server, halden-call).
QString BinDir();
} // namespace TestEnv

#include "qtprint.h"
