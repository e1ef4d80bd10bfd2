/*
 * Keeps two thread-safe indexes of connected brokers, by socket and by server and port.
 * Registering adds a broker to both, releasing removes it from both, and one mutex keeps them in
 * step.
 */
#include "brokerconnections.h"

#include "rpcbroker.h"

#include <QMultiMap>
#include <mutex>

namespace {

struct TRegistry {
    std::mutex Mutex;
    QMultiMap<QString, TRPCBroker*> BySocket;
    QMultiMap<QString, TRPCBroker*> ByServer;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

QString SocketKey(const TRPCBroker* b) {
    return QString::number(b->Socket());
}
QString ServerKey(const TRPCBroker* b) {
    return b->Server() + u'/' + QString::number(b->ListenerPort());
}

} // namespace

namespace BrokerConnections {

void RegisterConnection(TRPCBroker* broker) {
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    r.BySocket.insert(SocketKey(broker), broker);
    r.ByServer.insert(ServerKey(broker), broker);
}

bool ReleaseConnection(TRPCBroker* broker) {
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    // The socket must still be the one the broker registered with, since the key is worked out
    // afresh here.
    const QString key = SocketKey(broker);
    r.BySocket.remove(key, broker);
    // Searches by value, so the entry goes even if the broker's server or port has changed since
    // registration.
    for (auto it = r.ByServer.begin(); it != r.ByServer.end();) {
        if (it.value() == broker)
            it = r.ByServer.erase(it);
        else
            ++it;
    }
    return r.BySocket.contains(key);
}

int Count() {
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    return int(r.BySocket.size());
}

} // namespace BrokerConnections
