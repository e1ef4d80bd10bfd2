#include "server.h"

#include "procedure.h"
#include "sessioncore.h"
#include "store.h"

#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> gStopRequested{false};

constexpr auto kAcceptSlice = std::chrono::milliseconds(200);
constexpr qsizetype kReceiveChunk = 64 * 1024;

} // namespace

TServer::TServer(TServerOptions options)
    : FOptions(std::move(options)) {}

// Wakes every session thread blocked on its socket and waits for it to finish.
void TServer::EndAllSessions() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(FSessionsMutex);
        for (auto& [id, slot] : FSessions) {
            if (slot.Socket != SocketIo::InvalidHandle) SocketIo::Shutdown(slot.Socket);
            if (slot.Thread.joinable()) threads.push_back(std::move(slot.Thread));
        }
    }
    for (auto& t : threads)
        t.join();
}

TServer::~TServer() {
    Stop();
    EndAllSessions();
    if (FListener != SocketIo::InvalidHandle) SocketIo::Close(FListener);
}

bool TServer::Listen(QString* error) {
    FListener = SocketIo::Listen(FOptions.Bind, FOptions.Port, 128, &FPort);
    if (FListener == SocketIo::InvalidHandle) {
        *error = QStringLiteral("cannot listen on %1:%2 (socket error %3)")
                     .arg(FOptions.Bind)
                     .arg(FOptions.Port)
                     .arg(SocketIo::LastError());
        return false;
    }
    return true;
}

void TServer::RequestStop() {
    gStopRequested = true;
}

bool TServer::Stopping() const {
    return FStop || gStopRequested;
}

void TServer::Stop() {
    {
        std::lock_guard lock(FStopMutex);
        FStop = true;
    }
    FStopSignal.notify_all();
}

bool TServer::WaitForStop(std::chrono::milliseconds time) const {
    // A signal handler cannot notify: wait in slices and look at the flag.
    const auto until = Clock::now() + time;
    std::unique_lock lock(FStopMutex);
    while (!Stopping()) {
        const auto now = Clock::now();
        if (now >= until) return false;
        FStopSignal.wait_for(
            lock, std::min<Clock::duration>(until - now, std::chrono::milliseconds(100)));
    }
    return true;
}

int TServer::SessionCount() const {
    std::lock_guard lock(FSessionsMutex);
    int n = 0;
    for (const auto& [id, slot] : FSessions)
        if (!slot.Finished) ++n;
    return n;
}

bool TServer::IsSessionActive(int sessionId) const {
    std::lock_guard lock(FSessionsMutex);
    const auto it = FSessions.find(sessionId);
    return it != FSessions.end() && !it->second.Finished;
}

std::vector<int> TServer::ActiveSessionIds() const {
    std::lock_guard lock(FSessionsMutex);
    std::vector<int> ids;
    for (const auto& [id, slot] : FSessions)
        if (!slot.Finished) ids.push_back(id);
    return ids;
}

void TServer::Run() {
    while (!Stopping()) {
        Reap();
        QString peer;
        const Handle socket = SocketIo::Accept(FListener, Clock::now() + kAcceptSlice, &peer);
        if (socket == SocketIo::InvalidHandle) {
            // Out of descriptors or a similar failure: do not spin.
            if (SocketIo::LastError() != 10060) WaitForStop(std::chrono::milliseconds(50));
            continue;
        }
        if (SessionCount() >= FOptions.MaxSessions) {
            Reject(socket);
            continue;
        }
        std::lock_guard lock(FSessionsMutex);
        const int id = FNextId++;
        TSlot& slot = FSessions[id];
        slot.Socket = socket;
        slot.Thread = std::thread([this, id, socket, peer] { RunSession(id, socket, peer); });
    }
    SocketIo::Close(FListener);
    FListener = SocketIo::InvalidHandle;
    EndAllSessions();
    std::lock_guard lock(FSessionsMutex);
    FSessions.clear();
}

void TServer::Reap() {
    std::vector<std::thread> done;
    {
        std::lock_guard lock(FSessionsMutex);
        for (auto it = FSessions.begin(); it != FSessions.end();) {
            if (it->second.Finished) {
                if (it->second.Thread.joinable()) done.push_back(std::move(it->second.Thread));
                it = FSessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& t : done)
        t.join();
}

// Over the session limit: the connect command is answered with a server error, so the client
// reports why instead of a bare reset.
void TServer::Reject(Handle socket) {
    char chunk[4096];
    (void)SocketIo::Receive(socket, chunk, sizeof chunk,
                            Clock::now() + std::chrono::milliseconds(200));
    const QString text =
        QChar(char16_t(Wire::ServerErrorMark)) +
        QStringLiteral("The server is serving the most sessions it allows (%1); try again later.")
            .arg(FOptions.MaxSessions);
    SocketIo::SendAll(socket, Wire::BuildResponse({}, {}, text));
    SocketIo::Shutdown(socket);
    SocketIo::Close(socket);
}

void TServer::CloseSessionSocket(int id, bool abortive) {
    std::lock_guard lock(FSessionsMutex);
    TSlot& slot = FSessions[id];
    if (slot.Socket == SocketIo::InvalidHandle) return;
    if (abortive)
        SocketIo::CloseAbortive(slot.Socket);
    else
        SocketIo::Close(slot.Socket);
    slot.Socket = SocketIo::InvalidHandle;
}

void TServer::RunSession(int id, Handle socket, const QString& peer) {
    try {
        ServeConnection(id, socket, peer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halden-server: session %d ended by an error: %s\n", id, e.what());
    } catch (...) {
        std::fprintf(stderr, "halden-server: session %d ended by an error\n", id);
    }
    CloseSessionSocket(id, false);
    std::lock_guard lock(FSessionsMutex);
    FSessions[id].Finished = true;
}

void TServer::ServeConnection(int id, Handle socket, const QString& peer) {
    std::unique_ptr<TStore> store;
    try {
        store = TStore::Open(FOptions.DbPath);
    } catch (const EStoreError& e) {
        std::fprintf(stderr, "halden-server: session %d: %s\n", id, e.what());
        return;
    }
    TSessionState state;
    state.SessionId = id;
    state.PeerAddress = peer;
    TSessionCore core(*this, *store, state);

    // Session-end hooks run however the loop below is left, exceptions included.
    struct TEndHooks {
        TStore& Store;
        TSessionState& State;
        ~TEndHooks() { RunSessionEndHooks(Store, State); }
    } endHooks{*store, state};

    auto idleDeadline = [&] {
        return Clock::now() + std::chrono::seconds(std::max(1, state.TimeoutSeconds));
    };
    auto deadline = idleDeadline();
    QByteArray chunk(kReceiveChunk, Qt::Uninitialized);
    for (;;) {
        while (auto step = core.Next()) {
            if (step->Kind == TSessionStep::TKind::Drop) {
                CloseSessionSocket(id, false);
                return;
            }
            if (step->Kind == TSessionStep::TKind::Hang) {
                // Never answered: wait until the peer goes, the session idles out or the server
                // stops.
                const auto until = idleDeadline();
                while (!Stopping() &&
                       SocketIo::Receive(socket, chunk.data(), chunk.size(), until) > 0) {
                }
                return;
            }
            if (step->DelayMs > 0 && WaitForStop(std::chrono::milliseconds(step->DelayMs))) return;
            if (!SocketIo::SendAll(socket, step->Bytes)) return;
            if (step->Kind == TSessionStep::TKind::SendAndClose) return;
            deadline = idleDeadline();
        }
        if (Stopping()) return;
        const qsizetype n = SocketIo::Receive(socket, chunk.data(), chunk.size(), deadline);
        if (n <= 0) return; // peer closed, failure, or idle past the time-out
        core.Append(QByteArrayView(chunk.constData(), n));
    }
}
