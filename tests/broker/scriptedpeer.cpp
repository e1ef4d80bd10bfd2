/*
 * Runs a TCP server on the loopback interface that plays the remote end of the Wire protocol with
 * scripted answers. One thread accepts connections and each connection gets a serving thread,
 * which cuts the byte stream into requests, records each one, looks up a handler by request name
 * and carries out the reply it returns. FMutex guards the handlers, the recorded requests and the
 * connection list, while a mutex per connection keeps whole messages apart. The standard script is
 * in place before the first connection, and tests override entries by name.
 */
#include "scriptedpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often the serving threads look at the stop flag while waiting.
constexpr int kPollMs = 50;

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    // A hang-up or socket error also counts as readable, so the caller's next recv() reports it. A
    // timeout gives false, which lets the caller look at the stop flag.
    return ::poll(&p, 1, kPollMs) > 0;
}

} // namespace

QString TPeerRequest::Literal(size_t i) const {
    // An index past the last parameter gives an empty string, so handlers needn't check the count.
    return i < Request.Params.size() ? Request.Params[i].Value : QString();
}

TPeerReply TPeerReply::Data(const QString& data) {
    return Segments({}, {}, data);
}

TPeerReply TPeerReply::Lines(const QStringList& lines) {
    return Data(lines.join(QStringLiteral("\r\n")));
}

TPeerReply TPeerReply::Segments(const QString& security, const QString& application,
                                const QString& data) {
    return Raw(Wire::BuildResponse(security, application, data));
}

TPeerReply TPeerReply::Raw(QByteArray bytes) {
    TPeerReply r;
    r.Bytes = std::move(bytes);
    return r;
}

TPeerReply TPeerReply::Silent() {
    TPeerReply r;
    r.Kind = TKind::Silent;
    return r;
}

TPeerReply TPeerReply::Close() {
    TPeerReply r;
    r.Kind = TKind::Close;
    return r;
}

// The && methods work on temporaries and return the changed reply by value, so they chain:
// Data(x).InChunks(4).ThenClose(). With size 4, a 10-byte reply goes out as 4, 4 and 2 bytes.
TPeerReply TPeerReply::InChunks(int size) && {
    ChunkSize = size;
    return std::move(*this);
}

TPeerReply TPeerReply::After(std::chrono::milliseconds delay) && {
    Delay = delay;
    return std::move(*this);
}

TPeerReply TPeerReply::ThenClose() && {
    CloseAfter = true;
    return std::move(*this);
}

TScriptedPeer::TScriptedPeer() {
    SetStandardScript();
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below.
    addr.sin_port = 0;
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FListener, 16) != 0)
        throw std::runtime_error("scripted peer cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket at once.
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TScriptedPeer::~TScriptedPeer() {
    FStop = true;
    // Once the accepting thread has ended, FOpen can no longer grow and the copy below is
    // complete.
    FAcceptThread.join();
    std::vector<std::shared_ptr<TConnection>> open;
    {
        std::lock_guard lock(FMutex);
        // The joins must happen without the lock: a serving thread takes FMutex to record a
        // request and would otherwise never finish.
        open = FOpen;
    }
    for (auto& c : open) {
        ::shutdown(c->Fd, SHUT_RDWR);
        // The descriptor is closed only after the join, so its number can't be reused while the
        // thread still works with it. Serve therefore only shuts sockets down.
        c->Thread.join();
        ::close(c->Fd);
    }
    ::close(FListener);
}

void TScriptedPeer::On(const QString& name, TPeerHandler handler) {
    std::lock_guard lock(FMutex);
    // A later entry for the same name replaces the earlier one, and open connections use it from
    // their next request.
    FHandlers[name] = std::move(handler);
}

void TScriptedPeer::On(const QString& name, TPeerReply reply) {
    On(name, [reply](const TPeerRequest&) { return reply; });
}

void TScriptedPeer::Otherwise(TPeerHandler handler) {
    std::lock_guard lock(FMutex);
    FOtherwise = std::move(handler);
}

void TScriptedPeer::SetStandardScript() {
    On(QStringLiteral("TCPConnect"), TPeerReply::Data(QStringLiteral("accept")));
    On(QStringLiteral("#BYE#"), TPeerReply::Data(QStringLiteral("#BYE#")));
    On(QStringLiteral("ZKS SIGNON SETUP"),
       TPeerReply::Lines({QStringLiteral("HALDEN"), QStringLiteral("VOL"), QStringLiteral("UCI"),
                          QStringLiteral("/dev/null"), QStringLiteral("5"), QStringLiteral("0"),
                          QStringLiteral("TEST.DOMAIN"), QStringLiteral("0")}));
    // The empty strings keep their places as blank lines, so this reply still has six lines.
    On(QStringLiteral("ZKS AV CODE"),
       TPeerReply::Lines({QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                          QString(), QStringLiteral("0")}));
    On(QStringLiteral("ZKS GET USER INFO"),
       TPeerReply::Lines({QStringLiteral("42"), QStringLiteral("CLINICIAN,ANNA"),
                          QStringLiteral("Anna Clinician"), QStringLiteral("1^MAIN^500"),
                          QStringLiteral("NURSE"), QStringLiteral("CARDIOLOGY"), QString(),
                          QStringLiteral("300")}));
    On(QStringLiteral("ZKS DIVISION GET"), TPeerReply::Data(QStringLiteral("0")));
    On(QStringLiteral("ZKS DIVISION SET"), TPeerReply::Data(QStringLiteral("1")));
    On(QStringLiteral("QJN GET BROKER INFO"), TPeerReply::Data(QStringLiteral("600")));
    On(QStringLiteral("QJN CREATE CONTEXT"), TPeerReply::Data(QStringLiteral("1")));
    On(QStringLiteral("QJN IM HERE"), TPeerReply::Data(QStringLiteral("1")));
    // A request without an entry gets its own name back as data.
    Otherwise([](const TPeerRequest& r) { return TPeerReply::Data(r.Name()); });
}

std::vector<TPeerRequest> TScriptedPeer::Requests() const {
    std::lock_guard lock(FMutex);
    return FRequests;
}

std::vector<TPeerRequest> TScriptedPeer::RequestsNamed(const QString& name) const {
    std::vector<TPeerRequest> out;
    std::lock_guard lock(FMutex);
    for (const TPeerRequest& r : FRequests)
        if (r.Name() == name) out.push_back(r);
    return out;
}

int TScriptedPeer::CountOf(const QString& name) const {
    return int(RequestsNamed(name).size());
}

bool TScriptedPeer::WaitFor(const QString& name, int count,
                            std::chrono::milliseconds timeout) const {
    std::unique_lock lock(FMutex);
    // The predicate is tested before waiting, so requests that arrived earlier count too. Requests
    // are recorded before they are answered, so true doesn't mean that the reply has been sent.
    return FSeen.wait_for(lock, timeout, [&] {
        int n = 0;
        for (const TPeerRequest& r : FRequests)
            if (r.Name() == name) ++n;
        return n >= count;
    });
}

void TScriptedPeer::Push(const QByteArray& bytes) {
    std::shared_ptr<TConnection> last;
    {
        std::lock_guard lock(FMutex);
        // The most recently accepted connection receives the bytes; with no connection the call
        // does nothing.
        if (!FOpen.empty()) last = FOpen.back();
    }
    if (last) SendBytes(*last, bytes, 0);
}

void TScriptedPeer::AcceptLoop() {
    while (!FStop) {
        if (!Readable(FListener)) continue;
        const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Without Nagle's algorithm small chunks go out at once and aren't held back to be merged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<TConnection>();
        c->Fd = fd;
        const int number = ++FConnections;
        std::lock_guard lock(FMutex);
        FOpen.push_back(c);
        c->Thread = std::thread([this, c, number] { Serve(c, number); });
    }
}

bool TScriptedPeer::SendBytes(TConnection& c, const QByteArray& bytes, int chunkSize) {
    // Held for the whole message, so pushed bytes can't land between the chunks of a reply.
    std::lock_guard lock(c.WriteMutex);
    const qsizetype step = chunkSize > 0 ? chunkSize : bytes.size();
    for (qsizetype at = 0; at < bytes.size();) {
        // send() may take fewer bytes than offered, so the position moves by its result.
        // MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE would end the
        // process.
        const ssize_t n = ::send(c.Fd, bytes.constData() + at,
                                 size_t(std::min(step, bytes.size() - at)), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
    }
    return true;
}

TPeerReply TScriptedPeer::Answer(const TPeerRequest& request) {
    TPeerHandler handler;
    {
        std::lock_guard lock(FMutex);
        const auto it = FHandlers.find(request.Name());
        // The handler is copied and then run without the lock, so it may call methods that take
        // FMutex, and a slow one doesn't hold up other connections.
        handler = it != FHandlers.end() ? it->second : FOtherwise;
    }
    return handler ? handler(request) : TPeerReply::Data(QString());
}

void TScriptedPeer::Serve(const std::shared_ptr<TConnection>& c, int number) {
    // One read may hold part of a request or several, so leftover bytes stay here until the parser
    // has enough.
    QByteArray buffer;
    char chunk[65536];
    while (!FStop) {
        if (!Readable(c->Fd)) continue;
        const ssize_t n = ::recv(c->Fd, chunk, sizeof chunk, 0);
        // Zero means the other side closed the connection; a negative result is an error.
        if (n <= 0) break;
        buffer.append(chunk, n);
        for (;;) {
            const Wire::TParseResult parsed = Wire::ParseRequest(buffer);
            if (parsed.Status == Wire::TParseStatus::NeedMore) break;
            if (parsed.Status == Wire::TParseStatus::Invalid) {
                ::shutdown(c->Fd, SHUT_RDWR);
                return;
            }
            TPeerRequest request;
            request.Request = parsed.Request;
            request.Bytes = buffer.left(parsed.Consumed);
            request.Connection = number;
            buffer.remove(0, parsed.Consumed);
            {
                std::lock_guard lock(FMutex);
                // Counts earlier requests of this name over all connections, before this one is
                // added. A handler can use Seen to answer a repeat differently.
                for (const TPeerRequest& r : FRequests)
                    if (r.Name() == request.Name()) ++request.Seen;
                FRequests.push_back(request);
            }
            FSeen.notify_all();
            const TPeerReply reply = Answer(request);
            if (reply.Kind == TPeerReply::TKind::Close) {
                ::shutdown(c->Fd, SHUT_RDWR);
                return;
            }
            // A Silent reply skips this block and leaves the connection open, so the client waits
            // for an answer that doesn't come.
            if (reply.Kind == TPeerReply::TKind::Send) {
                // The delay sleeps in this connection's own thread and holds no lock.
                if (reply.Delay.count() > 0) std::this_thread::sleep_for(reply.Delay);
                SendBytes(*c, reply.Bytes, reply.ChunkSize);
            }
            if (reply.CloseAfter) {
                ::shutdown(c->Fd, SHUT_RDWR);
                return;
            }
        }
    }
}
