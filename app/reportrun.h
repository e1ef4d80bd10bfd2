#pragma once
// Runs one report of a template through a report project: opens the template at `path`, sets
// the parameters (after clearing the earlier ones when asked), executes the report and closes
// the file again. A template fault is shown in an error box and answers false. User-interface
// thread only.

#include "letterparams.h"

#include <QString>

class TReportProject;

bool RunReport(TReportProject& project, const QString& path, const QString& report,
               const TLetterParams& params, bool clearFirst);
// An error box with the program's name as its caption.
void ShowReportError(const QString& message);
