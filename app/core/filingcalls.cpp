/*
 * Sends the filing calls to the server through the one shared broker. Both kinds of call block
 * until the broker returns, and BrokerFilingCalls hands out a single object without state of its
 * own.
 */
#include "filingcalls.h"

#include "kxnet.h"
#include "rpcbroker.h"

namespace {

class TBrokerFilingCalls : public TFilingCalls {
public:
    QStringList Remote(const QString& procedure, const TypedValues& params) override {
        CallRemote(procedure, params);
        return ProvideBroker().Results.toStringList();
    }
    void List(const QString& procedure, const TListElements& elements) override {
        TRPCBroker& broker = ProvideBroker();
        broker.SetClearParameters(true);
        // Param belongs to the shared broker, so what an earlier call left there must go before
        // the list is built.
        broker.Param.Clear();
        broker.RemoteProcedure = procedure;
        broker.Param[0].PType = TParamType::list;
        for (const auto& [subscript, value] : elements)
            broker.Param[0].Mult[subscript] = value;
        broker.Call();
    }
};

} // namespace

TFilingCalls& BrokerFilingCalls() {
    static TBrokerFilingCalls calls;
    return calls;
}
