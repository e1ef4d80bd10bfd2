#pragma once
// TServer: the listening socket, one thread per connection, the session limit and the orderly
// stop. Each session thread opens its own TStore on the database and runs a TSessionCore over
// its socket; whatever ends a session (goodbye, dropped connection, idle time-out, a fault
// switch, the server stopping), the session-end hooks run before its thread finishes.
//
// Threading: Listen and Run on one thread (main); Stop and RequestStop from any thread,
// RequestStop also from a signal handler. Procedures reach the server through TCallEnv::Server
// and may call the const members from their session thread.

#include "journal.h"
#include "options.h"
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

    int SessionCount() const;
    bool IsSessionActive(int sessionId) const;
    std::vector<int> ActiveSessionIds() const;

private:
    struct TSlot {
        std::thread Thread;
        Handle Socket = SocketIo::InvalidHandle;
        bool Finished = false;
    };

    void EndAllSessions();
    void RunSession(int id, Handle socket, const QString& peer);
    void ServeConnection(int id, Handle socket, const QString& peer);
    void Reject(Handle socket);
    void Reap();
    void CloseSessionSocket(int id, bool abortive);

    TServerOptions FOptions;
    TJournal FJournal;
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
