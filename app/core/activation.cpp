/*
 * Takes the session's due reminder and picks the outside-lab page for a location other than VOZA.
 */
#include "activation.h"

TActivation Activate(TPatientSession& session, const QString& outsideLocation) {
    TActivation a;
    a.Reminder = session.TakeDueReminder();
    a.ShowOutsideLabPage = !outsideLocation.isEmpty() && outsideLocation != u"VOZA";
    return a;
}
