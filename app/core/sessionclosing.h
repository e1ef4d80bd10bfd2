#pragma once
// Closing the run: the chart is unlocked (a new patient was never locked), an unfinished
// progress note is filed or deleted after asking, and the chart's points are discarded. Filing
// the note belongs to the note workflow, which the window passes in as `fileNote`.
// Broker errors propagate to the caller.

#include "patientsession.h"

#include <functional>

void CloseSession(TPatientSession& session, const std::function<void()>& fileNote);

namespace ClosingText {
inline const QString FileNoteCaption = QStringLiteral("File Progress Note?");
inline const QString FileNote = QStringLiteral("You have a progress note, do you want to file it?");
} // namespace ClosingText
