/*
 * Decides whether an order needs a provider and sends one lab order, making its remote calls
 * through the TFilingCalls it is given.
 */
#include "laborder.h"

#include "kxfn.h"
#include "messagebox.h"
#include "rpcnames.h"

namespace {

bool HoldsKey(TFilingCalls& calls, const QString& key) {
    // value(0) gives an empty string for an empty answer, which then counts as not holding the
    // key.
    return calls.Remote(Rpc::KxwuHaskey, {key}).value(0) == u"1";
}

} // namespace

bool OrderProviderNeeded(TFilingCalls& calls) {
    if (HoldsKey(calls, Rpc::KeyKxes)) return false;
    return !HoldsKey(calls, Rpc::KeyKxelse) || !HoldsKey(calls, Rpc::KeyProvider);
}

TypedValues LabOrderParameters(const TLabOrderContext& c, const QString& providerId,
                               const QString& test) {
    // Any test text other than LabTest::Cbc gets the INR order item.
    return {c.PatientId, providerId, c.EncounterLocation,
            test == LabTest::Cbc ? c.CbcOrderItem : c.InrOrderItem, c.DrawText};
}

bool PlaceLabOrder(const TLabOrderContext& context, const QString& providerId, const QString& test,
                   TFilingCalls& calls) {
    const QString line =
        calls.Remote(Rpc::KxplOrder, LabOrderParameters(context, providerId, test)).value(0);
    if (PieceAt(line, u'^', 1) != u"0") return true;
    // The button pressed is not used: OK and Cancel both lead to false.
    TopMessageBox(PieceAt(line, u'^', 2), LabOrderText::OrderFailedCaption,
                  MsgBox::IconError | MsgBox::OkCancel);
    return false;
}
