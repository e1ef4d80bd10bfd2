#pragma once
// Closing the run: the chart is unlocked (a new patient was never locked), a progress note that
// was created but not filed is filed or deleted after asking, and the chart's points are discarded.
// Filing the note belongs to the note workflow, which the window passes in as `fileNote`. An
// unattended closing (the inactivity time-out) asks nothing: a question nobody answers would keep
// the chart open, so the note stays unsigned on the server, where its author finds it. Broker
// errors propagate to the caller.

#include "patientsession.h"

#include <functional>

enum class TClosing { Attended, Unattended };

void CloseSession(TPatientSession& session, const std::function<void()>& fileNote,
                  TClosing closing = TClosing::Attended);

namespace ClosingText {
inline const QString FileNoteCaption = QStringLiteral("File Progress Note?");
inline const QString FileNote = QStringLiteral("You have a progress note, do you want to file it?");
} // namespace ClosingText
