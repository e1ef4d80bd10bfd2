/*
 * Runs a loopback TCP peer on a port the system picks, plus a blocking client that measures a bare
 * exchange with it. One thread accepts connections and starts a serving thread for each, which
 * gathers bytes until a read ends in the end-of-message byte and then answers. The call response
 * is the state shared between the caller and the serving threads, swapped under a mutex.
 */
#include "benchpeer.h"

#include "wirecodec.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void SendAll(int fd, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        // A send may take only part of the bytes, so the loop resumes at `at`. MSG_NOSIGNAL turns
        // a closed connection into an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n =
            ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
    }
}

} // namespace

TBenchPeer::TBenchPeer() {
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FListener, 8) != 0)
        throw std::runtime_error("bench peer cannot listen");
    // The bind left the port at 0, so the number actually assigned has to be read back.
    socklen_t len = sizeof addr;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    // Set before the accept thread starts, so Serve never dereferences a null response.
    SetCallResponse(Wire::BuildResponse({}, {}, {}));
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TBenchPeer::~TBenchPeer() {
    FStop = true;
    // Joined first: after this nothing adds to FFds or FThreads, which have no lock. The shutdown
    // then wakes threads blocked in recv, and descriptors are closed only once no thread uses
    // them.
    FAcceptThread.join();
    for (int fd : FFds)
        ::shutdown(fd, SHUT_RDWR);
    for (auto& t : FThreads)
        t.join();
    for (int fd : FFds)
        ::close(fd);
    ::close(FListener);
}

void TBenchPeer::SetCallResponse(QByteArray response) {
    auto shared = std::make_shared<const QByteArray>(std::move(response));
    std::lock_guard lock(FMutex);
    FResponse = std::move(shared);
}

void TBenchPeer::AcceptLoop() {
    while (!FStop) {
        pollfd p{FListener, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop request goes unnoticed.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        FFds.push_back(fd);
        FThreads.emplace_back([this, fd] { Serve(fd); });
    }
}

void TBenchPeer::Serve(int fd) {
    const QByteArray accept = Wire::BuildResponse({}, {}, QStringLiteral("accept"));
    const QByteArray empty = Wire::BuildResponse({}, {}, {});
    QByteArray request;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        request.append(chunk, n);
        if (request.back() != Wire::EndOfMessage) continue;
        if (request.startsWith("[QJN]10")) {
            SendAll(fd, request.contains("TCPConnect") ? accept : empty);
        } else {
            std::shared_ptr<const QByteArray> response;
            {
                // Holds the lock just to copy the pointer; the copy keeps the bytes alive during
                // the send even if the response is replaced.
                std::lock_guard lock(FMutex);
                response = FResponse;
            }
            SendAll(fd, *response);
        }
        request.clear();
    }
}

TRawClient::TRawClient(int port)
    : FBuffer(32767, Qt::Uninitialized) {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("raw client cannot connect");
}

TRawClient::TRawClient(TBorrowed socket)
    : FFd(socket.Fd)
    , FOwned(false)
    , FBuffer(32767, Qt::Uninitialized) {}

TRawClient::~TRawClient() {
    if (FOwned) ::close(FFd);
}

qsizetype TRawClient::Exchange(const QByteArray& request) {
    SendAll(FFd, request);
    qsizetype total = 0;
    for (;;) {
        // Each read overwrites the buffer, as only the count is kept: 40000 bytes take at least
        // two reads.
        const ssize_t n = ::recv(FFd, FBuffer.data(), size_t(FBuffer.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("raw client lost the connection");
        total += n;
        if (FBuffer[qsizetype(n) - 1] == Wire::EndOfMessage) return total;
    }
}
