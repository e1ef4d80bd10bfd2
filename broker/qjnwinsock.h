#pragma once
// One broker connection's protocol: the connect command, one request and one response per
// call, the goodbye command, and the classification of every failure into an EBrokerError.
//
// Blocking: each exchange runs on the caller's thread. An exchange has one real deadline, its
// time limit (30 s for the connect command) counted from its start, which covers the drain of a
// late answer, the sends and the retries, so a server that stops answering fails the call with
// 10060 within the limit instead of freezing the caller; the socket is then drained before the
// next exchange. While an exchange waits, the desktop is told in slices (TBrokerUi::CallWaiting)
// and may cancel it, which ends it as a time-out. One exchange at a time per thread: a call
// started while another waits (from an event handled during the wait) is refused with 10036
// before anything is sent. The socket handle is owned by the broker, which may share it between
// connection objects. The call-timing state belongs to the calling thread.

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
    // True while an exchange (a call, the connect command, the goodbye) runs on this thread.
    static bool ExchangeInProgress();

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
    class TExchange;
    void Drain(Handle socket);
    [[noreturn]] void ConnectionLost();
    QString GetServerPacket(Handle socket);
    bool Fill(Handle socket, const char* action, bool retryOnce);
    SocketIo::Deadline CallDeadline() const;
    // Waits for the server within `deadline`, telling the desktop in slices; then receives.
    // -1 with LastError 10060 when the deadline passed or the wait was cancelled.
    qsizetype ReceiveSome(Handle socket, char* buffer, qsizetype capacity,
                          const SocketIo::Deadline& deadline);
    bool Await(Handle socket, const SocketIo::Deadline& deadline);
    // The desktop's slice; zero when the wait is not told.
    std::chrono::milliseconds WaitSlice() const;
    static void RefuseNestedExchange();

    // Empties the buffer, giving back the memory of a large answer.
    void ReleaseBuffer();

    // The goodbye waits on its own: it is short, and runs while the program ends.
    bool FQuietWaits = false;
    // Bytes received but not yet read within the current exchange.
    QByteArray FBuffer;
    qsizetype FBufferPos = 0;
    // The last call's request, whose memory the next one reuses.
    QByteArray FRequest;
    // What the exchange running is, for the time marks.
    QString FExchangeName;
};
