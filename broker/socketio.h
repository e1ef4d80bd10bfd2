#pragma once
// The only place that touches the operating system's sockets. Blocking TCP sockets with real
// deadlines: the last stretch of every wait is a poll on the time left (precise to the
// millisecond, unlike a socket's receive time-out, which the kernel rounds to a coarse timer),
// so a silent peer never blocks a caller past its deadline; a receive still far from its
// deadline waits in recv itself, bounded by a receive time-out of half a second set once on the
// socket.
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

// The connect in its steps, each failing on its own. An IPv6 stream socket (an IPv4 one where
// the machine has no IPv6 at all); InvalidHandle and LastError on failure.
Handle OpenStreamSocket();
// Switches the IPv6-only option off so the socket reaches IPv4 servers too (nothing to do on an
// IPv4 socket); false and LastError on failure.
bool AllowIPv4(Handle socket);
// Connects `socket` to `host`:`port`, trying each address in turn within `timeout` in all;
// false and LastError on failure (the socket stays the caller's to close).
bool ConnectByName(Handle socket, const QString& host, int port, std::chrono::milliseconds timeout,
                   TEndpoints* endpoints);
// The three steps in one: InvalidHandle and LastError on failure.
Handle ConnectByName(const QString& host, int port, std::chrono::milliseconds timeout,
                     TEndpoints* endpoints);

// Sends every byte; false and LastError on failure (a closed peer gives 10054).
bool SendAll(Handle socket, QByteArrayView bytes);

// Waits until the socket has something to read (or the peer closed or failed); false with
// LastError 10060 when the deadline passes first, or with the failure's code.
bool WaitReadable(Handle socket, const Deadline& deadline);
// Receives up to `capacity` bytes: >0 bytes read, 0 peer closed, -1 failure or deadline passed.
// A deadline already passed still takes what waits.
qsizetype Receive(Handle socket, char* buffer, qsizetype capacity, const Deadline& deadline);
// Receives what is waiting without waiting: >0 bytes read, 0 peer closed, -1 failure,
// NothingWaiting when there is nothing to read yet.
constexpr qsizetype NothingWaiting = -2;
qsizetype ReceiveWaiting(Handle socket, char* buffer, qsizetype capacity);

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
