/*
 * Wraps POSIX TCP sockets in calls that open, connect, listen, send, receive and close, with waits
 * bounded by deadlines. Failures are reported by return value, with the reason left in a
 * per-thread error code that uses Winsock's numbering whatever the system's own errno values are.
 * Waiting is built on poll, which is restarted until the deadline has really passed; long receives
 * block in recv instead. A table indexed by descriptor number records which sockets are prepared
 * for that, so sockets must be opened and closed through these functions to keep it true.
 */
#include "socketio.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SocketIo {

namespace {

// Each thread has its own code, so it must be read on the thread whose call failed. Successful
// calls generally leave it alone; it means something only after a failure.
thread_local int tLastError = 0;

int MapErrno(int e) {
    switch (e) {
    case 0:
        return 0;
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    case EAGAIN:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EPFNOSUPPORT:
        return 10046;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case EPIPE:
        return 10054; // the peer is gone: the same as a reset
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ESHUTDOWN:
        return 10058;
    case ETOOMANYREFS:
        return 10059;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case ELOOP:
        return 10062;
    case ENAMETOOLONG:
        return 10063;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    case ENOTEMPTY:
        return 10066;
    case EUSERS:
        return 10068;
    case EDQUOT:
        return 10069;
    case ESTALE:
        return 10070;
    case EREMOTE:
        return 10071;
    default:
        return 10000 + e; // not a known code: still distinct and never 0
    }
}

// For EAI_SYSTEM the real reason is in errno, so this has to run before another system call can
// overwrite it.
int MapGaiError(int e) {
    switch (e) {
    case EAI_NONAME:
        return 11001;
    case EAI_AGAIN:
        return 11002;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return 11004;
#endif
    case EAI_SYSTEM:
        return MapErrno(errno);
    default:
        return 11003;
    }
}

// Call this directly after the failing call, before any clean-up such as close or freeaddrinfo,
// which may change errno.
void FailErrno() {
    tLastError = MapErrno(errno);
}

// A receive whose deadline is far blocks in recv itself, one system call instead of a poll and
// a recv: the socket's own receive time-out, set once per socket, ends each such wait after
// kBlockingSlice at most, and the last stretch before the deadline is waited for with poll,
// which is precise. The sockets that have the time-out set are noted by number; a number is
// forgotten when its socket is closed or opened here.
constexpr auto kBlockingSlice = std::chrono::milliseconds(500);
// Blocking is used only with more than 550 ms left, so a full 500 ms slice that ends slightly late
// still falls before the deadline.
constexpr auto kBlockingMargin = std::chrono::milliseconds(50);
constexpr int kNotedSockets = 1 << 16;
// Starts out all false. Relaxed ordering is enough because a flag guards no other data; two
// threads that both find it false merely set the same socket option twice.
std::atomic<bool> gSliced[kNotedSockets];

void Forget(int fd) {
    if (fd >= 0 && fd < kNotedSockets) gSliced[fd].store(false, std::memory_order_relaxed);
}

// Sets the receive time-out on first use and remembers it. False, for a number outside the table
// or a refused option, sends the caller to the poll route, which needs no preparation.
bool HasReceiveSlice(int fd) {
    if (fd < 0 || fd >= kNotedSockets) return false;
    if (gSliced[fd].load(std::memory_order_relaxed)) return true;
    // 500 ms becomes 500000 in the microseconds field. That field must stay below 1000000, so a
    // slice of a second or more would have to use the seconds field too.
    const timeval slice{0, long(std::chrono::microseconds(kBlockingSlice).count())};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) != 0) return false;
    gSliced[fd].store(true, std::memory_order_relaxed);
    return true;
}

// Milliseconds left until the deadline for poll: -1 waits without end, 0 when passed.
int PollTimeout(const Deadline& deadline) {
    if (!deadline) return -1;
    // Rounded up: 0.3 ms left gives 1, not 0, which keeps WaitFor from spinning through
    // zero-length polls just before the deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left <= 0) return 0;
    // A wait too long for an int is cut to INT_MAX; WaitFor sees that the deadline is still ahead
    // and polls again.
    return left > INT_MAX ? INT_MAX : int(left);
}

// Waits for `events`; false with LastError 10060 when the deadline passes first. Never returns
// the time-out before the deadline, however the kernel rounds.
bool WaitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out afresh on each pass, so signals do not lengthen the wait. A
        // deadline already passed still gets one poll of 0 ms, which finds a socket that is ready
        // now.
        const int rc = ::poll(&p, 1, PollTimeout(deadline));
        // Also true when poll reports an error or hang-up instead of the wanted event; the
        // caller's next socket call then brings out the actual result.
        if (rc > 0) return true;
        if (rc == 0) {
            if (deadline && Clock::now() < *deadline) continue;
            tLastError = 10060;
            return false;
        }
        if (errno != EINTR) {
            FailErrno();
            return false;
        }
    }
}

// Lets Receive tell two meanings of EAGAIN apart: on a blocking socket the receive slice ran out,
// on a non-blocking one there is simply no data yet.
bool IsBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

// Reads the flags first so that only O_NONBLOCK changes and the others are kept.
bool SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    return ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// A failed query gives AF_UNSPEC, which both callers treat as not IPv6.
int SocketFamily(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return AF_UNSPEC;
    return ss.ss_family;
}

// One address on the socket within the deadline; false with LastError.
bool ConnectOne(int fd, const addrinfo* ai, Clock::time_point deadline) {
    // The socket must already be non-blocking, otherwise connect itself would wait and ignore the
    // deadline.
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
        // Becoming writable only says that the attempt has ended. SO_ERROR tells how, and putting
        // it into errno lets the failure branch below serve both immediate and delayed errors.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        errno = err;
        rc = err == 0 ? 0 : -1;
    }
    if (rc != 0) {
        FailErrno();
        return false;
    }
    return true;
}

} // namespace

int LastError() {
    return tLastError;
}
void SetLastError(int code) {
    tLastError = code;
}

// On failure the output is left untouched; when the lookup succeeds without a canonical name, the
// host as given is returned.
bool ResolveCanonicalName(const QString& host, QString* canonical) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    const int rc = ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &res);
    if (rc != 0) {
        tLastError = MapGaiError(rc);
        return false;
    }
    *canonical = res->ai_canonname ? QString::fromUtf8(res->ai_canonname) : host;
    ::freeaddrinfo(res);
    return true;
}

Handle OpenStreamSocket() {
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    // IPv4 is tried only when the system has no IPv6 at all; other failures, such as too many open
    // descriptors, are reported as they are. SOCK_CLOEXEC keeps the socket from being inherited by
    // programs started later.
    if (fd < 0 && errno == EAFNOSUPPORT)
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        FailErrno();
        return InvalidHandle;
    }
    Forget(fd);
    return fd;
}

// Has to come before connecting, because the option cannot be changed once the socket is bound. An
// IPv4 socket needs nothing and counts as success.
bool AllowIPv4(Handle socket) {
    const int fd = int(socket);
    if (SocketFamily(fd) != AF_INET6) return true;
    int off = 0;
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
        FailErrno();
        return false;
    }
    return true;
}

// Tries the host's addresses in turn on the given socket, all sharing one deadline. On failure the
// socket remains open and closing it is up to the caller, as the overload below does.
bool ConnectByName(Handle socket, const QString& host, int port, std::chrono::milliseconds timeout,
                   TEndpoints* endpoints) {
    const int fd = int(socket);
    // The clock starts before the name lookup, so a slow lookup shortens the time left for
    // connecting, though the lookup itself is not interrupted.
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    // An IPv6 socket reaches IPv4 servers through mapped addresses.
    const bool v6 = SocketFamily(fd) == AF_INET6;
    hints.ai_family = v6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = (v6 ? AI_V4MAPPED | AI_ALL : 0) | AI_NUMERICSERV;
    const QByteArray service = QByteArray::number(port);
    addrinfo* res = nullptr;
    const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &res);
    if (rc != 0) {
        tLastError = MapGaiError(rc);
        return false;
    }
    if (!SetBlocking(fd, false)) {
        FailErrno();
        ::freeaddrinfo(res);
        return false;
    }
    bool connected = false;
    // Set in advance for the case where the lookup used up the time and the loop body never runs;
    // a failed attempt replaces it with its own code.
    tLastError = 10060;
    for (addrinfo* ai = res; ai && !connected && Clock::now() < deadline; ai = ai->ai_next)
        connected = ConnectOne(fd, ai, deadline);
    ::freeaddrinfo(res);
    if (!connected) return false;
    // Back to blocking, since SendAll treats EAGAIN as a failure and relies on send to wait for
    // buffer space.
    SetBlocking(fd, true);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (endpoints) {
        // Zeroed, so if a query below fails the family stays unspecified and the text comes out
        // empty.
        sockaddr_storage local{}, remote{};
        socklen_t ll = sizeof local, rl = sizeof remote;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll);
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &rl);
        endpoints->LocalAddress = SockAddrToText(&local);
        endpoints->RemoteAddress = SockAddrToText(&remote);
    }
    tLastError = 0;
    return true;
}

// The caller owns the returned socket. After a failure it is closed here, and LastError holds the
// code of the step that failed.
Handle ConnectByName(const QString& host, int port, std::chrono::milliseconds timeout,
                     TEndpoints* endpoints) {
    const Handle s = OpenStreamSocket();
    if (s == InvalidHandle) return InvalidHandle;
    if (!AllowIPv4(s) || !ConnectByName(s, host, port, timeout, endpoints)) {
        const int code = tLastError;
        Close(s);
        tLastError = code;
        return InvalidHandle;
    }
    return s;
}

// Send may take only part: of 10 bytes it may accept 6, and the next pass offers the remaining 4.
// There is no deadline, and after false some of the bytes may already have gone out.
bool SendAll(Handle socket, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
        // process by default; this way it comes back as EPIPE, code 10054.
        const ssize_t n = ::send(int(socket), p, size_t(left), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno();
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool WaitReadable(Handle socket, const Deadline& deadline) {
    return WaitFor(int(socket), POLLIN, deadline);
}

// Returns the bytes read, 0 when the peer has closed its side, or -1 with LastError. With 1200 ms
// to go and no data, recv blocks for 500, then for 500 more as 700 remain, and poll covers the
// last 200.
qsizetype Receive(Handle socket, char* buffer, qsizetype capacity, const Deadline& deadline) {
    const int fd = int(socket);
    for (;;) {
        if ((!deadline || *deadline - Clock::now() > kBlockingSlice + kBlockingMargin) &&
            HasReceiveSlice(fd)) {
            const ssize_t n = ::recv(fd, buffer, size_t(capacity), 0);
            if (n >= 0) return n;
            // The slice ended (or a signal came): the deadline is looked at again.
            if (errno == EINTR) continue;
            // A blocking socket gives EAGAIN only because its slice ended, so the loop starts
            // again. A non-blocking one drops through to poll, as retrying recv would spin.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && IsBlocking(fd)) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                FailErrno();
                return -1;
            }
        }
        if (!WaitFor(fd, POLLIN, deadline)) return -1;
        // MSG_DONTWAIT keeps a false wake-up from blocking here beyond the deadline.
        const ssize_t n = ::recv(fd, buffer, size_t(capacity), MSG_DONTWAIT);
        if (n >= 0) return n;
        // Woken with nothing to read after all: wait for the rest of the time.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        FailErrno();
        return -1;
    }
}

qsizetype ReceiveWaiting(Handle socket, char* buffer, qsizetype capacity) {
    for (;;) {
        const ssize_t n = ::recv(int(socket), buffer, size_t(capacity), MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        // An empty queue is not a failure, so LastError is left alone.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return NothingWaiting;
        FailErrno();
        return -1;
    }
}

bool CloseAbortive(Handle socket) {
    Forget(int(socket));
    // Linger switched on with zero seconds makes close discard unsent data and reset the
    // connection instead of ending it in the normal way.
    linger l{1, 0};
    // The result covers only this option; the socket is closed either way and the handle must not
    // be used again.
    const bool ok = ::setsockopt(int(socket), SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0;
    if (!ok) FailErrno();
    ::close(int(socket));
    return ok;
}

void Close(Handle socket) {
    Forget(int(socket));
    ::close(int(socket));
}

// An empty address listens on all local interfaces. With port 0 the system picks a free port,
// which boundPort then reports. The first address that can be both bound and listened on is used.
Handle Listen(const QString& address, int port, int backlog, int* boundPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int rc = ::getaddrinfo(address.isEmpty() ? nullptr : address.toUtf8().constData(),
                                 service.constData(), &hints, &res);
    if (rc != 0) {
        tLastError = MapGaiError(rc);
        return InvalidHandle;
    }
    int fd = -1;
    for (addrinfo* ai = res; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        // Allows binding again while connections of an earlier listener on this port are still in
        // their closing wait.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
            FailErrno();
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(res);
    if (fd < 0) return InvalidHandle;
    if (boundPort) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
        *boundPort = ss.ss_family == AF_INET6
                         ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                         : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
    return fd;
}

Handle Accept(Handle listener, const Deadline& deadline, QString* peerAddress) {
    if (!WaitFor(int(listener), POLLIN, deadline)) return InvalidHandle;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    const int fd = ::accept4(int(listener), reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC);
    if (fd < 0) {
        FailErrno();
        return InvalidHandle;
    }
    Forget(fd);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (peerAddress) *peerAddress = SockAddrToText(&ss);
    return fd;
}

// Ends both directions, which also wakes a thread blocked in a receive on this socket. The
// descriptor stays open, so Close is still needed.
void Shutdown(Handle socket) {
    ::shutdown(int(socket), SHUT_RDWR);
}

QString SockAddrToText(const void* address) {
    const auto* sa = static_cast<const sockaddr*>(address);
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        // The address is stored in network order, so its bytes can be printed in sequence without
        // swapping.
        const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr);
        return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    }
    if (sa->sa_family == AF_INET6) {
        const auto* b = reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr.s6_addr;
        QString text;
        for (int i = 0; i < 16; ++i) {
            // Each byte gives two upper-case digits, with a colon after every second byte but the
            // last. Groups are never shortened: ::1 comes out as seven groups of 0000 and then
            // 0001.
            text += QStringLiteral("%1").arg(b[i], 2, 16, QLatin1Char('0')).toUpper();
            if (i % 2 == 1 && i < 15) text += u':';
        }
        if (text.startsWith(u"0000:0000:0000:0000:0000:FFFF"))
            return QStringLiteral("%1.%2.%3.%4").arg(b[12]).arg(b[13]).arg(b[14]).arg(b[15]);
        return text;
    }
    return {};
}

QString HostName() {
    char name[256] = {};
    // The last byte is held back and stays zero, so even a truncated name is terminated.
    if (::gethostname(name, sizeof name - 1) != 0) {
        FailErrno();
        return {};
    }
    return QString::fromLocal8Bit(name);
}

} // namespace SocketIo
