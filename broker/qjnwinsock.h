#pragma once
// One broker connection's protocol: the connect command, one request and one response per
// call, the goodbye command, and the classification of every failure into an EBrokerError.
//
// Blocking: each exchange runs on the caller's thread. Every receive has a real deadline, the
// call's time limit (30 s for the connect command), so a server that stops answering fails the
// call with 10060 instead of freezing the caller; the socket is then drained before the next
// exchange. The socket handle is owned by the broker, which may share it between connection
// objects. The call-timing state belongs to the calling thread.

#include "params.h"
#include "socketio.h"

#include <QByteArray>
#include <QString>

class TQJNWinsock {
public:
    using Handle = SocketIo::Handle;
    using Clock = SocketIo::Clock;

    struct TCallTiming {
        int CallTimeLimit = 0; // seconds, 0 = none
        bool CallPending = false;
        Clock::time_point CallStartTime{};
    };
    // The timing of the exchange running on this thread.
    static TCallTiming& CallTiming();

    TQJNWinsock() = default;
    TQJNWinsock(const TQJNWinsock&) = delete;
    TQJNWinsock& operator=(const TQJNWinsock&) = delete;

    const int CountWidth = 3;
    bool xFlush = false;
    int SocketError = 0;
    bool IsConnected = false;
    int IPprotocol = 0;
    QString SecuritySegment;
    QString ApplicationSegment;

    // Connects, sends the connect command and returns the socket. `foreground` (the broker's
    // debug mode) changes nothing. `timeout` is the broker's time limit, kept for the caller.
    Handle NetworkConnect(bool foreground, const QString& server, int timeout, int port);
    // Goodbye and close when connected; failures while stopping are swallowed.
    void NetworkDisconnect(Handle socket);
    // One remote procedure call; returns the response data.
    QString tCall(Handle socket, const QString& name, const QString& version, TParams& params,
                  int timeout, QString* applicationSegment, QString* securitySegment);
    QByteArray BuildPar(const QString& name, const QString& version, TParams& params);
    // Sends `message` (already on the wire code page) and reads one response.
    QString NetCall(Handle socket, const QByteArray& message);

    [[noreturn]] void NetError(const QString& action, int errorType);

private:
    void NetStart(Handle* socket, const QString& server, int port);
    void NetStop(Handle socket);
    void Drain(Handle socket);
    [[noreturn]] void ConnectionLost();
    QString GetServerPacket(Handle socket);
    bool Fill(Handle socket, const char* action, bool retryOnce);
    SocketIo::Deadline CallDeadline() const;

    // Bytes received but not yet read within the current exchange.
    QByteArray FBuffer;
    qsizetype FBufferPos = 0;
};
