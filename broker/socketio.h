#pragma once
// The only place that touches the operating system's sockets. Blocking TCP sockets with real
// deadlines: every wait is bounded by a poll, so a silent peer never blocks a caller forever.
// Failures report the socket error codes the broker speaks everywhere (10004-11004), readable
// with LastError() on the failing thread.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace SocketIo {

using Handle = std::intptr_t; // 0 means "no socket"
constexpr Handle InvalidHandle = -1;
using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>; // none: wait as long as it takes

// Last failure on this thread as a broker socket code (10060 after a passed deadline).
int LastError();
void SetLastError(int code);

// getaddrinfo with the canonical name; false and LastError on failure.
bool ResolveCanonicalName(const QString& host, QString* canonical);

struct TEndpoints {
    QString LocalAddress;  // SockAddrToText of the local end
    QString RemoteAddress; // SockAddrToText of the remote end
};

// Connects a dual-stack stream socket to `host`:`port`, trying each address in turn within
// `timeout` in all. InvalidHandle and LastError on failure.
Handle ConnectByName(const QString& host, int port, std::chrono::milliseconds timeout,
                     TEndpoints* endpoints);

// Sends every byte; false and LastError on failure (a closed peer gives 10054).
bool SendAll(Handle socket, QByteArrayView bytes);

// Receives up to `capacity` bytes: >0 bytes read, 0 peer closed, -1 failure or deadline passed.
qsizetype Receive(Handle socket, char* buffer, qsizetype capacity, const Deadline& deadline);

// Linger on with time-out 0, then close: the peer sees a reset, nothing waits in TIME_WAIT.
// False when the linger option could not be set (the socket is closed all the same).
bool CloseAbortive(Handle socket);
void Close(Handle socket);

// Server side: a listening socket on `address`:`port` (0 picks a free port).
Handle Listen(const QString& address, int port, int backlog, int* boundPort);
// Waits for a connection until `deadline`; InvalidHandle on time-out or failure.
Handle Accept(Handle listener, const Deadline& deadline, QString* peerAddress);
// Half-closes both directions so a thread blocked on the socket returns.
void Shutdown(Handle socket);

// IPv4 dotted; IPv6 as eight groups of four upper-case hex digits, never shortened; an
// IPv4-mapped IPv6 address as dotted IPv4.
QString SockAddrToText(const void* sockaddr);
QString HostName();

} // namespace SocketIo
