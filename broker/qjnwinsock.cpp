#include "qjnwinsock.h"

#include "ansicodec.h"
#include "brokererrors.h"
#include "brokerhooks.h"
#include "exceptions.h"
#include "timetrace.h"
#include "wirecodec.h"

#include <thread>

namespace {

constexpr qsizetype kChunk = 32767;
// A buffer grown past this for a large answer is given back after the exchange.
constexpr qsizetype kKeptBuffer = 1 << 20;
constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr int kConnectCommandLimit = 30;
// Closing must not hang on a server that stopped answering.
constexpr int kGoodbyeLimit = 5;
constexpr int kInProgress = 10036;

struct TExchangeState {
    bool Running = false;
    bool Waited = false; // the desktop was told of the wait
};

TExchangeState& ExchangeState() {
    thread_local TExchangeState state;
    return state;
}

} // namespace

// Marks the exchange running for its lifetime and tells the desktop when a wait it was shown
// is over, however the exchange ended.
class TQJNWinsock::TExchange {
public:
    TExchange() {
        TExchangeState& s = ExchangeState();
        s.Running = true;
        s.Waited = false;
    }
    ~TExchange() {
        TExchangeState& s = ExchangeState();
        s.Running = false;
        if (s.Waited) {
            s.Waited = false;
            BrokerUi().CallWaitEnded();
        }
    }
    TExchange(const TExchange&) = delete;
    TExchange& operator=(const TExchange&) = delete;
};

TQJNWinsock::TCallTiming& TQJNWinsock::CallTiming() {
    thread_local TCallTiming timing;
    return timing;
}

bool TQJNWinsock::ExchangeInProgress() {
    return ExchangeState().Running;
}

// Another exchange on the socket would read the waiting one's answer as its own.
void TQJNWinsock::RefuseNestedExchange() {
    if (ExchangeInProgress()) throw EBrokerError::ForCode(QStringLiteral("send"), kInProgress);
}

SocketIo::Deadline TQJNWinsock::CallDeadline() const {
    const TCallTiming& t = CallTiming();
    if (t.CallTimeLimit <= 0) return std::nullopt;
    return t.CallStartTime + std::chrono::seconds(t.CallTimeLimit);
}

void TQJNWinsock::NetError(const QString& action, int errorType) {
    BrokerUi().RestoreDefaultCursor();
    int code = errorType > 0 ? errorType : 0;
    TCallTiming& t = CallTiming();
    if (errorType == 0) {
        if (t.CallPending && t.CallTimeLimit > 0 &&
            Clock::now() >= t.CallStartTime + std::chrono::seconds(t.CallTimeLimit))
            code = BrokerCode::TimedOut;
        if (code == 0) code = SocketIo::LastError();
        SocketError = code;
    }
    // The failed exchange is over: a later failure outside any exchange (a connect long after)
    // must not be classified as its time-out.
    t.CallPending = false;
    if (code == BrokerCode::Interrupted || code == BrokerCode::TimedOut) xFlush = true;
    throw EBrokerError::ForCode(action, code);
}

// The peer closed its end: no socket error is pending, so the code reads 0.
void TQJNWinsock::ConnectionLost() {
    SocketIo::SetLastError(0);
    NetError(ConnectionLostAction, 0);
}

TQJNWinsock::Handle TQJNWinsock::NetworkConnect(bool, const QString& server, int, int port) {
    RefuseNestedExchange();
    xFlush = false;
    IsConnected = false;
    Handle socket = 0;
    NetStart(&socket, server, port);
    return socket;
}

void TQJNWinsock::NetStart(Handle* socket, const QString& server, int port) {
    TBusyCursor busy;
    IPprotocol = 0;
    QString canonical;
    if (!SocketIo::ResolveCanonicalName(server, &canonical))
        NetError(QStringLiteral("getaddrinfo (Server)"), 0);
    const Handle s = SocketIo::OpenStreamSocket();
    if (s == SocketIo::InvalidHandle) NetError(QStringLiteral("socket"), 0);
    *socket = s;
    const auto failStep = [&](const char* action) {
        const int code = SocketIo::LastError();
        SocketIo::Close(s);
        *socket = 0;
        SocketIo::SetLastError(code);
        NetError(QString::fromLatin1(action), 0);
    };
    if (!SocketIo::AllowIPv4(s)) failStep("setsocketopt (Local)");
    SocketIo::TEndpoints ends;
    if (!SocketIo::ConnectByName(s, canonical, port, kConnectTimeout, &ends))
        failStep("WSAConnectByName");
    IPprotocol = ends.RemoteAddress.contains(u':') ? 6 : 4;

    QString localName;
    if (!SocketIo::ResolveCanonicalName(ends.LocalAddress, &localName))
        failStep("getaddrinfo (Client)");
    if (localName.contains(u':')) {
        localName = SocketIo::HostName().left(255);
        if (localName.isEmpty()) failStep("gethostname (local)");
    }

    CallTiming().CallTimeLimit = kConnectCommandLimit;
    FExchangeName = QStringLiteral("TCPConnect");
    QString answer;
    try {
        answer = NetCall(s, Wire::BuildConnectMessage(ends.LocalAddress, localName));
    } catch (...) {
        SocketIo::Close(s);
        *socket = 0;
        throw;
    }
    if (answer == u"accept") {
        IsConnected = true;
    } else if (answer == u"(connection lost)") {
        // The handle is closed here; an invalid handle makes the next exchange fail instead of
        // writing into whatever the number is reused for.
        SocketIo::CloseAbortive(s);
        *socket = SocketIo::InvalidHandle;
    } else {
        SocketIo::Close(s);
        *socket = 0;
        NetError(QStringLiteral("NetCall"), BrokerCode::ServerError);
    }
}

void TQJNWinsock::NetworkDisconnect(Handle socket) {
    xFlush = false;
    if (!IsConnected) return;
    try {
        NetStop(socket);
    } catch (const EBrokerError&) {
        // The goodbye is a courtesy: the socket is closed whether the server answered it or not.
    }
}

void TQJNWinsock::NetStop(Handle socket) {
    if (!IsConnected || socket == 0) return;
    RefuseNestedExchange();
    TBusyCursor busy;
    IsConnected = false;
    if (socket == SocketIo::InvalidHandle) return;
    TCallTiming& t = CallTiming();
    const int savedLimit = t.CallTimeLimit;
    t.CallTimeLimit = kGoodbyeLimit;
    FQuietWaits = true;
    FExchangeName = QStringLiteral("#BYE#");
    try {
        NetCall(socket, Wire::BuildGoodbyeMessage());
    } catch (const EBrokerError&) {
        // The socket is closed below all the same.
    }
    FQuietWaits = false;
    t.CallTimeLimit = savedLimit;
    if (!SocketIo::CloseAbortive(socket)) NetError(QStringLiteral("setsockopt (connect)"), 0);
}

QByteArray TQJNWinsock::BuildPar(const QString& name, const QString& version, TParams& params) {
    return Wire::BuildCallMessage(name, version, params);
}

QString TQJNWinsock::tCall(Handle socket, const QString& name, const QString& version,
                           TParams& params, int timeout, QString* applicationSegment,
                           QString* securitySegment) {
    RefuseNestedExchange();
    CallTiming().CallTimeLimit = timeout;
    TBusyCursor busy(name != u"QJN IM HERE");
    // The request is built into the buffer the last one used: no allocation per call.
    Wire::BuildCallMessage(FRequest, name, version, params);
    FExchangeName = name;
    QString data = NetCall(socket, FRequest);
    if (applicationSegment) *applicationSegment = ApplicationSegment.left(255);
    if (securitySegment) *securitySegment = SecuritySegment.left(255);
    return data;
}

// Receives more bytes into the buffer. A closed peer is "connection lost"; `retryOnce`
// gives a failing receive one more chance after 100 ms.
bool TQJNWinsock::Fill(Handle socket, const char* action, bool retryOnce) {
    if (FBufferPos > 0 && FBufferPos == FBuffer.size()) {
        FBuffer.resize(0); // keeps the capacity for the next exchange
        FBufferPos = 0;
    }
    const qsizetype old = FBuffer.size();
    // At least a chunk, or all the room the buffer already has.
    const qsizetype room = std::max(kChunk, FBuffer.capacity() - old);
    FBuffer.resize(old + room);
    qsizetype n = ReceiveSome(socket, FBuffer.data() + old, room, CallDeadline());
    if (n < 0 && retryOnce && SocketIo::LastError() != BrokerCode::TimedOut) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        n = ReceiveSome(socket, FBuffer.data() + old, room, CallDeadline());
    }
    FBuffer.resize(old + std::max<qsizetype>(n, 0));
    if (n < 0) NetError(QString::fromLatin1(action), 0);
    if (n == 0) ConnectionLost();
    return true;
}

QString TQJNWinsock::GetServerPacket(Handle socket) {
    if (FBufferPos >= FBuffer.size()) Fill(socket, "recv", true);
    const int length = uchar(FBuffer[FBufferPos++]);
    while (FBuffer.size() - FBufferPos < length)
        Fill(socket, "recv", false);
    const QString text =
        TAnsiCodec::Wire().Decode(QByteArrayView(FBuffer).sliced(FBufferPos, length));
    FBufferPos += length;
    return text;
}

std::chrono::milliseconds TQJNWinsock::WaitSlice() const {
    return FQuietWaits ? std::chrono::milliseconds::zero() : BrokerUi().WaitSlice();
}

bool TQJNWinsock::Await(Handle socket, const SocketIo::Deadline& deadline) {
    TBrokerUi& ui = BrokerUi();
    const auto slice = WaitSlice();
    for (;;) {
        SocketIo::Deadline until = Clock::now() + slice;
        if (deadline && *deadline < *until) until = deadline;
        if (SocketIo::WaitReadable(socket, until)) return true;
        if (SocketIo::LastError() != BrokerCode::TimedOut) return false;
        const auto now = Clock::now();
        if (deadline && now >= *deadline) return false;
        ExchangeState().Waited = true;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - CallTiming().CallStartTime);
        if (ui.CallWaiting(elapsed)) {
            // Cancelled: the exchange ends as if its time had run out.
            SocketIo::SetLastError(BrokerCode::TimedOut);
            return false;
        }
    }
}

qsizetype TQJNWinsock::ReceiveSome(Handle socket, char* buffer, qsizetype capacity,
                                   const SocketIo::Deadline& deadline) {
    // Without slices the receive waits by itself, in one piece.
    if (WaitSlice() == std::chrono::milliseconds::zero())
        return SocketIo::Receive(socket, buffer, capacity, deadline);
    // The wait in slices has seen the bytes: they are taken without waiting again.
    for (;;) {
        if (!Await(socket, deadline)) return -1;
        const qsizetype n = SocketIo::ReceiveWaiting(socket, buffer, capacity);
        if (n != SocketIo::NothingWaiting) return n;
    }
}

// Reads and drops the answer to an abandoned exchange, within this exchange's own time.
void TQJNWinsock::Drain(Handle socket) {
    const TCallTiming& t = CallTiming();
    const SocketIo::Deadline deadline =
        t.CallTimeLimit > 0
            ? CallDeadline()
            : SocketIo::Deadline(t.CallStartTime + std::chrono::seconds(kConnectCommandLimit));
    char chunk[4096];
    for (;;) {
        const qsizetype n = ReceiveSome(socket, chunk, sizeof chunk, deadline);
        if (n == 0) break;
        if (n < 0) {
            // Still nothing complete from the server: fail this call too rather than read a
            // stale answer as the next one's. xFlush stays set.
            if (SocketIo::LastError() == BrokerCode::TimedOut)
                NetError(QStringLiteral("recv"), BrokerCode::TimedOut);
            break;
        }
        if (chunk[n - 1] == Wire::EndOfMessage) break;
    }
    xFlush = false;
}

QString TQJNWinsock::NetCall(Handle socket, const QByteArray& message) {
    TExchange exchange;
    TCallTiming& t = CallTiming();
    // One limit for the whole exchange: the drain, each send and the retries after "U411".
    t.CallPending = true;
    t.CallStartTime = Clock::now();
    if (xFlush) Drain(socket);
    QByteArrayView data;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        FBuffer.resize(0);
        FBufferPos = 0;
        if (!SocketIo::SendAll(socket, message)) NetError(QStringLiteral("send"), 0);
        SecuritySegment = GetServerPacket(socket);
        ApplicationSegment = GetServerPacket(socket);
        // What follows the segments is the data, up to a receive that ends with 0x04; it is
        // received into the same buffer and converted from there.
        while (FBufferPos == FBuffer.size() || FBuffer.back() != Wire::EndOfMessage)
            Fill(socket, "recv", false);
        data = QByteArrayView(FBuffer).sliced(FBufferPos, FBuffer.size() - FBufferPos - 1);
        if (ApplicationSegment != u"U411") break;
        if (attempt == 4)
            NetError(QStringLiteral("Repeated Incomplete Reads on the server"),
                     BrokerCode::RepeatedIncompleteReads);
    }
    t.CallPending = false;
    if (TimeTrace::Enabled())
        TimeTrace::Exchange(FExchangeName.toUtf8(), message.size(), FBuffer.size());
    if (!data.isEmpty() && data[0] == Wire::ServerErrorMark) {
        const QString text = TAnsiCodec::Wire().Decode(data.sliced(1));
        ReleaseBuffer();
        NetError(text, BrokerCode::ServerError);
    }
    QString text = TAnsiCodec::Wire().Decode(data);
    ReleaseBuffer();
    return text;
}

void TQJNWinsock::ReleaseBuffer() {
    FBufferPos = 0;
    if (FBuffer.capacity() > kKeptBuffer)
        FBuffer = QByteArray();
    else
        FBuffer.resize(0);
}
