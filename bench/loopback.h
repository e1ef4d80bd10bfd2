#pragma once
// The raw exchange the benchmarks hold the broker and the server against: whole sends and
// receives on a loopback TCP socket with TCP_NODELAY, as the broker's own socket. Each request
// starts with its own size and the answer's (two 32-bit numbers); the echo reads the rest of the
// request and sends an answer of that size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <vector>

namespace Loopback {

inline constexpr size_t kHeader = 8;

inline bool SendAll(int fd, const char* bytes, size_t size) {
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

inline bool ReceiveAll(int fd, char* buffer, size_t size) {
    for (size_t got = 0; got < size;) {
        const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

inline void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Answers the requests on `fd` until the other end goes.
inline void ServeEcho(int fd) {
    NoDelay(fd);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        uint32_t sizes[2];
        if (!ReceiveAll(fd, reinterpret_cast<char*>(sizes), kHeader)) return;
        const size_t largest = std::max(sizes[0], sizes[1]);
        if (buffer.size() < largest) buffer.resize(largest);
        if (sizes[0] < kHeader || !ReceiveAll(fd, buffer.data(), sizes[0] - kHeader) ||
            !SendAll(fd, buffer.data(), sizes[1]))
            return;
    }
}

} // namespace Loopback
