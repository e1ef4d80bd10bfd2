/*
 * Accepts connections on one thread and serves each on a thread of its own. Run joins finished
 * threads, accepts, makes room among silent connections and starts RunSession, which wraps
 * ServeConnection; that waits for the first bytes, opens a store and then alternates between
 * draining TSessionCore::Next and receiving. The slots in FSessions are the shared state, guarded
 * by FSessionsMutex. Other threads only shut a session's socket down to wake it; its own thread
 * closes it. Listen has to succeed before Run.
 */
#include "server.h"

#include "procedure.h"
#include "sessioncore.h"
#include "store.h"

#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Process-wide and never cleared: once set, every TServer in the process is stopping, including
// one created later.
std::atomic<bool> gStopRequested{false};

// Bounds each wait in Accept, so Run looks at the stop flags and reaps finished sessions even when
// nobody connects.
constexpr auto kAcceptSlice = std::chrono::milliseconds(200);
constexpr qsizetype kReceiveChunk = 64 * 1024;

} // namespace

namespace {

TSignOnThrottle::TSettings ThrottleSettings(const TServerOptions& o) {
    // The values are matched by position, so their order has to follow that of TSettings.
    return {o.SignOnDelayMs, o.SignOnLockoutFailures, o.SignOnAddressFailures,
            o.SignOnLockoutSeconds};
}

} // namespace

// The throttle reads FOptions, not the moved-from parameter. This relies on FOptions being
// declared before FThrottle, since members are initialised in declaration order.
TServer::TServer(TServerOptions options)
    : FOptions(std::move(options))
    , FThrottle(ThrottleSettings(FOptions)) {}

// Wakes every session thread blocked on its socket and waits for it to finish.
void TServer::EndAllSessions() {
    // Threads are moved out under the lock but joined after it is released: an ending session
    // takes the same mutex to close its socket and set Finished, so joining with the lock held
    // would deadlock.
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
    // The stop flag has to be set before the join, or a session could go on serving. After a
    // completed Run there are no sessions and no listener left to deal with.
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
        // FStop is atomic, yet it is set under the mutex so that a waiter cannot test it, miss the
        // notification and only then start to wait.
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
        // With 250 ms to wait, the slices are about 100, 100 and 50 ms. A time of zero returns
        // false at once unless the server is already stopping.
        if (now >= until) return false;
        FStopSignal.wait_for(
            lock, std::min<Clock::duration>(until - now, std::chrono::milliseconds(100)));
    }
    return true;
}

// Counts each slot whose thread has not finished, silent connections included, so it can exceed
// the number of admitted sessions.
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
        // The connect and sign-on limits of the session count from this moment, not from when its
        // thread gets to run.
        const auto accepted = Clock::now();
        // Held until the slot is filled. The new thread may start at once, but it blocks on this
        // mutex before using its slot, so it cannot set Finished before Thread and Socket are
        // stored.
        std::lock_guard lock(FSessionsMutex);
        EvictSilent(peer);
        // Ids only grow, so the order of the map is the order of arrival; EvictSilent takes the
        // first match as the oldest.
        const int id = FNextId++;
        TSlot& slot = FSessions[id];
        slot.Socket = socket;
        slot.Peer = peer;
        // The socket and peer are captured by value: RunSession takes the peer by reference, and
        // the loop's own variable is gone after this pass.
        slot.Thread = std::thread(
            [this, id, socket, peer, accepted] { RunSession(id, socket, peer, accepted); });
    }
    // Closed first so that no connection is accepted while the sessions end; the invalid handle
    // then keeps the destructor from closing it again.
    SocketIo::Close(FListener);
    FListener = SocketIo::InvalidHandle;
    EndAllSessions();
    std::lock_guard lock(FSessionsMutex);
    // Safe for the map only after the join, because RunSession writes to its slot as its last act.
    FSessions.clear();
}

void TServer::Reap() {
    std::vector<std::thread> done;
    {
        std::lock_guard lock(FSessionsMutex);
        for (auto it = FSessions.begin(); it != FSessions.end();) {
            if (it->second.Finished) {
                // The thread is moved out before the erase, since destroying a joinable
                // std::thread terminates the process. The join waits until the lock is released.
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

// Silent connections from one address stay below its limit of connections not signed on, and
// all silent connections together below the session limit: beyond either, the oldest silent one
// is closed. A client sends its connect command as soon as it is connected, so only a
// connection that stays silent is ever closed this way.
void TServer::EvictSilent(const QString& peer) {
    // The per-address count includes connections that sent their connect command but have not
    // signed on, though only a silent one can be chosen. With a limit of 5 and 5 such connections,
    // the oldest silent one goes and the newcomer makes 5 again. If none of them is silent, only
    // the overall limit can still pick a victim.
    int fromPeer = 0, silent = 0;
    TSlot* oldestOfPeer = nullptr;
    TSlot* oldest = nullptr;
    for (auto& [id, slot] : FSessions) {
        if (slot.Finished || slot.Evicted || slot.SignedOn || slot.Peer != peer) continue;
        ++fromPeer;
        if (!slot.Connected && !oldestOfPeer) oldestOfPeer = &slot;
    }
    for (auto& [id, slot] : FSessions) {
        if (slot.Finished || slot.Evicted || slot.Connected) continue;
        ++silent;
        if (!oldest) oldest = &slot;
    }
    TSlot* victim = nullptr;
    if (fromPeer >= FOptions.MaxUnauthenticatedPerAddress) victim = oldestOfPeer;
    if (!victim && silent >= FOptions.MaxSessions) victim = oldest;
    if (!victim) return;
    // The flag takes the slot out of later counts while its thread is still winding down. The
    // socket is shut down, not closed, because that thread may still be using the handle.
    victim->Evicted = true;
    if (victim->Socket != SocketIo::InvalidHandle) SocketIo::Shutdown(victim->Socket);
}

// A socket that was shut down can also report that it is readable, so ServeConnection asks this
// before it spends a database connection.
bool TServer::IsEvicted(int id) const {
    std::lock_guard lock(FSessionsMutex);
    const auto it = FSessions.find(id);
    return it != FSessions.end() && it->second.Evicted;
}

// The counts and the setting of Connected happen under one lock, so two connect commands cannot
// both take the last place. The session itself is left out of the counts: with a limit of 10, the
// tenth is admitted and the eleventh refused.
QString TServer::AdmitSession(int id) {
    std::lock_guard lock(FSessionsMutex);
    const auto me = FSessions.find(id);
    if (me == FSessions.end() || me->second.Connected) return {};
    int sessions = 0, signingOn = 0;
    for (const auto& [other, slot] : FSessions) {
        if (other == id || slot.Finished || !slot.Connected) continue;
        ++sessions;
        // Only admitted connections count here, unlike in EvictSilent, where silent ones from the
        // address count too.
        if (!slot.SignedOn && slot.Peer == me->second.Peer) ++signingOn;
    }
    if (sessions >= FOptions.MaxSessions)
        return QStringLiteral(
                   "The server is serving the most sessions it allows (%1); try again later.")
            .arg(FOptions.MaxSessions);
    if (signingOn >= FOptions.MaxUnauthenticatedPerAddress)
        return QStringLiteral("The address %1 has the most connections signing on that the "
                              "server allows from one address (%2); try again later.")
            .arg(me->second.Peer)
            .arg(FOptions.MaxUnauthenticatedPerAddress);
    me->second.Connected = true;
    return {};
}

void TServer::MarkSignedOn(int id) {
    std::lock_guard lock(FSessionsMutex);
    const auto it = FSessions.find(id);
    if (it != FSessions.end()) it->second.SignedOn = true;
}

void TServer::CloseSessionSocket(int id, bool abortive) {
    std::lock_guard lock(FSessionsMutex);
    TSlot& slot = FSessions[id];
    // Makes a second call harmless: after a Drop step has closed the socket, the closing call in
    // RunSession does nothing. Closing under the mutex also keeps EvictSilent and EndAllSessions
    // from shutting down a handle that is already closed.
    if (slot.Socket == SocketIo::InvalidHandle) return;
    if (abortive)
        SocketIo::CloseAbortive(slot.Socket);
    else
        SocketIo::Close(slot.Socket);
    slot.Socket = SocketIo::InvalidHandle;
}

void TServer::RunSession(int id, Handle socket, const QString& peer, Clock::time_point accepted) {
    // An exception that left the thread function would terminate the whole process, so both kinds
    // are caught and end only this session.
    try {
        ServeConnection(id, socket, peer, accepted);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halden-server: session %d ended by an error: %s\n", id, e.what());
    } catch (...) {
        std::fprintf(stderr, "halden-server: session %d ended by an error\n", id);
    }
    CloseSessionSocket(id, false);
    std::lock_guard lock(FSessionsMutex);
    // Set last, since Reap may erase the slot as soon as it sees the flag.
    FSessions[id].Finished = true;
}

void TServer::ServeConnection(int id, Handle socket, const QString& peer,
                              Clock::time_point accepted) {
    const auto connectBy = accepted + std::chrono::seconds(FOptions.ConnectTimeoutSeconds);
    const auto signOnBy = accepted + std::chrono::seconds(FOptions.SignOnTimeoutSeconds);
    // A silent connection costs no database connection: wait for its first bytes.
    if (!SocketIo::WaitReadable(socket, connectBy) || IsEvicted(id) || Stopping()) return;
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
        // Declared after the store and the state, so it is destroyed before them and the hooks
        // still find both alive. An exception escaping from this destructor would terminate the
        // process.
        TStore& Store;
        TSessionState& State;
        ~TEndHooks() { RunSessionEndHooks(Store, State); }
    } endHooks{*store, state};

    auto idleDeadline = [&] {
        // Read afresh each time, so a changed time-out counts from the next answer. A value of
        // zero or less becomes one second.
        return Clock::now() + std::chrono::seconds(std::max(1, state.TimeoutSeconds));
    };
    // Until sign-on the session's own time limits apply too.
    auto limited = [&](Clock::time_point idle) {
        if (!core.Connected()) idle = std::min(idle, connectBy);
        if (!state.SignedOn) idle = std::min(idle, signOnBy);
        return idle;
    };
    auto deadline = idleDeadline();
    bool signedOn = false;
    QByteArray chunk(kReceiveChunk, Qt::Uninitialized);
    for (;;) {
        // One receive can bring several requests; all whole ones are answered in order before the
        // socket is read again.
        while (auto step = core.Next()) {
            if (state.SignedOn && !signedOn) {
                signedOn = true;
                MarkSignedOn(id);
            }
            if (step->Kind == TSessionStep::TKind::Drop) {
                CloseSessionSocket(id, false);
                return;
            }
            if (step->Kind == TSessionStep::TKind::Hang) {
                // Never answered: wait until the peer goes, the session idles out or the server
                // stops.
                const auto until = idleDeadline();
                // The deadline is fixed before the loop, so a peer that keeps sending does not
                // prolong the wait. What it sends is overwritten and lost.
                while (!Stopping() &&
                       SocketIo::Receive(socket, chunk.data(), chunk.size(), until) > 0) {
                }
                return;
            }
            // A stop during the delay ends the session without sending the answer.
            if (step->DelayMs > 0 && WaitForStop(std::chrono::milliseconds(step->DelayMs))) return;
            if (!SocketIo::SendAll(socket, step->Bytes)) return;
            if (step->Kind == TSessionStep::TKind::SendAndClose) return;
            // Only a sent answer moves the deadline. Bytes of an unfinished request do not, so a
            // slow sender still runs into the idle time-out.
            deadline = idleDeadline();
        }
        if (Stopping()) return;
        const qsizetype n =
            SocketIo::Receive(socket, chunk.data(), chunk.size(), limited(deadline));
        if (n <= 0) return; // peer closed, failure, idle past the time-out or a time limit
        core.Append(QByteArrayView(chunk.constData(), n));
    }
}
