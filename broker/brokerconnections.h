#pragma once
// The process-wide registry of connected brokers, by socket and by server/port. A broker that
// shares another's socket (the temporary broker of a context change) registers on the same
// socket, so releasing it tells the caller not to close the socket under the other one.
//
// Thread-safe.

#include <QString>

class TRPCBroker;

namespace BrokerConnections {
void RegisterConnection(TRPCBroker* broker);
// Removes the broker; true when another broker is still registered with the same socket.
bool ReleaseConnection(TRPCBroker* broker);
int Count();
} // namespace BrokerConnections
