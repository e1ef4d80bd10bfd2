#pragma once
// Whether a screen reader is running: the platform's accessibility switch is on, or a running
// process is the JAWS reader ("jfw.exe"), or the process the environment variable "SCREADER"
// names. Decided on first use and remembered for the rest of the run. User-interface thread.

#include <QString>
#include <QStringList>
#include <optional>

bool ScreenReaderRunning();
// Begins the look at the process list on a thread of its own, so that the program's start-up
// goes on meanwhile; the first ScreenReaderRunning waits for it. Once, before that first use.
void StartScreenReaderCheck();

// The process-list rule on its own: `processes` are executable names or full paths; names are
// compared without letter case, a path by its file name or as a whole.
bool ScreenReaderInProcessList(const QStringList& processes, const QString& screaderVariable);

// Executable names and paths of the running processes, as far as the system shows them.
QStringList RunningProcesses();

// Tests fix the answer (nullopt: decide again on next use).
void SetScreenReaderRunningForTesting(std::optional<bool> running);
