// Arbitrary bytes as the server's answer to one call: the reader must end every exchange with
// data or an EBrokerError, never crash, hang or leak. The bytes are written to one end of a
// socket pair whose writing side is then shut, so every input ends in a closed connection.

#include "exceptions.h"
#include "qjnwinsock.h"
#include "wirecodec.h"

#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Large enough for the retries of several "U411" answers; well under the socket buffer.
constexpr size_t kMaxInput = 64 * 1024;

const QByteArray& Request() {
    static const QByteArray message = [] {
        TParams params;
        params[0].PType = TParamType::literal;
        params[0].Value = QStringLiteral("1");
        return Wire::BuildCallMessage(QStringLiteral("KXPL FUZZ"), QStringLiteral("0"), params);
    }();
    return message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    int big = int(kMaxInput) * 4;
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    for (size_t at = 0; at < size;) {
        const ssize_t n = ::write(ends[1], data + at, size - at);
        if (n <= 0) std::abort();
        at += size_t(n);
    }
    ::shutdown(ends[1], SHUT_WR);

    TQJNWinsock winsock;
    TQJNWinsock::CallTiming().CallTimeLimit = 2;
    try {
        const QString text = winsock.NetCall(ends[0], Request());
        (void)text;
    } catch (const EBrokerError& e) {
        if (e.Message().isEmpty()) std::abort();
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return 0;
}
