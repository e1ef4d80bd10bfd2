#pragma once
// Local lab orders placed at the completion of a visit: whether the user may order alone (the
// keys "KXES", "KXELSE" and "PROVIDER"), and `PlaceLabOrder`, one "KXPL ORDER" for the INR or
// the CBC in a provider's name. A refused order shows the server's reason under "Order Failed!"
// with the stop icon and OK and Cancel. Server errors reach the caller as EBrokerError.

#include "filingcalls.h"

#include <QString>

// What every order of one completion shares.
struct TLabOrderContext {
    QString PatientId;
    QString EncounterLocation;
    QString InrOrderItem, CbcOrderItem;
    // The next draw: short date, "@" and "HH:mm" when appointment times are in use.
    QString DrawText;
};

// The orders a completion asks for, handed to the provider dialog when one is needed.
struct TLabOrderRequest {
    TLabOrderContext Context;
    bool Inr = false;
    bool Cbc = false;
};

namespace LabTest {
inline const QString Inr = QStringLiteral("INR");
inline const QString Cbc = QStringLiteral("CBC");
} // namespace LabTest

// A user holding "KXES" orders alone; otherwise one lacking "KXELSE" or "PROVIDER" needs a
// provider.
bool OrderProviderNeeded(TFilingCalls& calls = BrokerFilingCalls());

// Patient, provider, location, the test's order item and the draw text.
TypedValues LabOrderParameters(const TLabOrderContext& context, const QString& providerId,
                               const QString& test);

// One order; false when the server refused it (the box has been shown).
bool PlaceLabOrder(const TLabOrderContext& context, const QString& providerId, const QString& test,
                   TFilingCalls& calls = BrokerFilingCalls());

namespace LabOrderText {
inline const QString OrderFailedCaption = QStringLiteral("Order Failed!");
} // namespace LabOrderText
