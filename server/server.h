#pragma once
// TServer: the listening socket, one thread per connection, the session limits and the orderly
// stop. A new connection holds no session slot until its connect command: while it is silent it
// costs a thread and a socket only, and silent connections are bounded (per peer address and in
// all) by closing the oldest; the limits are applied when the connect command arrives, on the
// connection's own thread, so the accept loop never waits for a peer. Each session thread opens its
// own TStore on the database and runs a TSessionCore over its socket; whatever ends a session
// (goodbye, dropped connection, idle time-out, a fault switch, the server stopping), the
// session-end hooks run before its thread finishes.
//
// Threading: Listen and Run on one thread (main); Stop and RequestStop from any thread,
// RequestStop also from a signal handler. Procedures reach the server through TCallEnv::Server
// and may call the const members from their session thread.

#include "journal.h"
#include "options.h"
#include "signonthrottle.h"
#include "socketio.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class TServer {
public:
    using Handle = SocketIo::Handle;
    using Clock = std::chrono::steady_clock;

    explicit TServer(TServerOptions options);
    ~TServer();
    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Opens the listening socket; false with a reason.
    bool Listen(QString* error);
    QString Host() const { return FOptions.Bind; }
    int Port() const { return FPort; }

    // Accepts connections until Stop or RequestStop; returns when every session has ended.
    void Run();
    void Stop();
    // Async-signal-safe: asks every running server to stop.
    static void RequestStop();
    bool Stopping() const;
    // Waits up to `time`; true as soon as the server is stopping.
    bool WaitForStop(std::chrono::milliseconds time) const;

    const TServerOptions& Options() const { return FOptions; }
    TJournal& Journal() { return FJournal; }
    // The user of --signed-on, 0 when the switch is not given.
    qint64 SignedOnDuz() const { return FSignedOnDuz; }
    void SetSignedOnDuz(qint64 duz) { FSignedOnDuz = duz; }

    // Sign-on attempts of every session go through this throttle.
    TSignOnThrottle& SignOnThrottle() { return FThrottle; }
    // At the connect command of session `id`: empty when it may become a session, else the
    // reason it is refused (the most sessions, or too many from its address signing on).
    QString AdmitSession(int id);
    void MarkSignedOn(int id);

    int SessionCount() const;
    bool IsSessionActive(int sessionId) const;
    std::vector<int> ActiveSessionIds() const;

private:
    struct TSlot {
        std::thread Thread;
        Handle Socket = SocketIo::InvalidHandle;
        QString Peer;
        bool Connected = false; // the connect command was accepted
        bool SignedOn = false;
        bool Evicted = false; // closed while silent to make room
        bool Finished = false;
    };

    void EndAllSessions();
    void RunSession(int id, Handle socket, const QString& peer, Clock::time_point accepted);
    void ServeConnection(int id, Handle socket, const QString& peer, Clock::time_point accepted);
    // Makes room for a new connection from `peer` among the silent ones. Under FSessionsMutex.
    void EvictSilent(const QString& peer);
    bool IsEvicted(int id) const;
    void Reap();
    void CloseSessionSocket(int id, bool abortive);

    TServerOptions FOptions;
    TJournal FJournal;
    TSignOnThrottle FThrottle;
    qint64 FSignedOnDuz = 0;
    Handle FListener = SocketIo::InvalidHandle;
    int FPort = 0;
    int FNextId = 1;

    std::atomic<bool> FStop{false};
    mutable std::mutex FStopMutex;
    mutable std::condition_variable FStopSignal;

    mutable std::mutex FSessionsMutex;
    std::map<int, TSlot> FSessions;
};
