#pragma once
// What the main window does each time it becomes active, as far as it is not about widgets: a
// reminder that was due at start-up is announced once per run, and the Enter Information page
// opens on the outside-lab page while an outside lab location is filled in.

#include "patientsession.h"

#include <QString>

struct TActivation {
    // The text of the "Reminder" box to show now (information icon); empty for none.
    QString Reminder;
    // "Enter Outside Lab Data" instead of "New Flow Sheet Entry".
    bool ShowOutsideLabPage = false;
};

// `outsideLocation` is the outside-lab location field as it stands.
TActivation Activate(TPatientSession& session, const QString& outsideLocation);

namespace ActivationText {
inline const QString ReminderCaption = QStringLiteral("Reminder");
}
