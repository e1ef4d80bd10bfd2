#pragma once
// One connection's protocol, without the socket: bytes go in (Append), the steps to take come out
// (Next) — an answer to send, possibly with a delay, or an instruction to close, drop or hang.
// The socket loop (TServer) and the fuzz target drive the same code.
//
// Reading: a request is parsed only when a 0x04 has arrived that could end it. A request that
// is not a request is answered "U411" and everything up to and including the next 0x04 is
// discarded, so the next request is read cleanly. A request longer than --max-message-bytes is
// discarded up to its end (for one that cannot be read, the first 0x04 beyond the limit) and
// answered with a server error; the buffer never holds more than the limit plus one receive. Calls
// are checked (connect command first, parameter limits, procedure known, sign-on, context) before
// the procedure runs; every call is journaled.
//
// Not thread-safe: one core per session thread.

#include "requestframe.h"
#include "wirecodec.h"

#include <QByteArray>
#include <chrono>
#include <optional>

class TServer;
class TStore;
struct TSessionState;
struct TProcedureDef;

struct TSessionStep {
    enum class TKind {
        Send,         // send Bytes, go on
        SendAndClose, // send Bytes, then end the session (goodbye)
        Drop,         // end the session without an answer (--fault-drop-after)
        Hang,         // never answer; wait for the peer to go (--fault-hang)
    };
    TKind Kind = TKind::Send;
    QByteArray Bytes;
    int DelayMs = 0; // wait this long before sending (--fault-delay-ms)
};

class TSessionCore {
public:
    TSessionCore(TServer& server, TStore& store, TSessionState& state);

    void Append(QByteArrayView bytes);
    // The next step for what has arrived; nullopt when more bytes are needed.
    std::optional<TSessionStep> Next();
    qsizetype Buffered() const { return FBuffer.size(); }
    // The connect command has been accepted.
    bool Connected() const { return FConnected; }
    // Bytes the reader has looked at so far, framing and parsing together: grows with the bytes
    // received, not with the number of receives they came in (tests measure it).
    qint64 ReadWork() const { return FFrame.Examined() + FParsed; }

    // The reply texts the core sends (tests compare against them).
    static QString UnknownProcedureText(const QString& name);
    static QString NotSignedOnText(const QString& name);
    static QString NotInContextText(const QString& name, const QString& context);

private:
    std::optional<TSessionStep> Oversized();
    TSessionStep Unreadable(std::chrono::steady_clock::time_point start);
    TSessionStep TooLong();
    TSessionStep Dispatch(const Wire::TWireRequest& request,
                          std::chrono::steady_clock::time_point received);
    TSessionStep Command(const Wire::TWireRequest& request,
                         std::chrono::steady_clock::time_point start);
    TSessionStep Call(const Wire::TWireRequest& request,
                      std::chrono::steady_clock::time_point start);
    TSessionStep Answer(const QString& security, const QString& application,
                        const QString& data) const;
    QString AccessProblem(const TProcedureDef& def, const QString& name) const;
    QString LimitProblem(const Wire::TWireRequest& request) const;
    TSessionStep Journaled(TSessionStep step, const Wire::TWireRequest* request,
                           const TProcedureDef* def, const QString& outcome, int lines,
                           std::chrono::steady_clock::time_point start) const;

    TServer& FServer;
    TStore& FStore;
    TSessionState& FState;
    QByteArray FBuffer;
    TRequestFrame FFrame;      // where the request at the buffer's start ends
    qsizetype FResyncFrom = 0; // an unreadable request: no 0x04 before this position
    qint64 FParsed = 0;        // bytes given to Wire::ParseRequest
    bool FDiscarding = false;  // an oversized request is skipped up to its end
    bool FConnected = false;   // the connect command has been accepted
};

// Joins result lines into the data of a response: every line ends with CR LF. A 0x04 (which
// would end the response early) or a leading 0x18 (which would read as a server error) inside
// a line becomes a blank.
QString ResultData(const QStringList& lines);
