/*
 * Drives the server code in two ways: over a socket, with raw bytes or the real broker, and in
 * process, with bytes fed straight into a session core. On the raw path Fill appends what arrives
 * to a buffer, Read waits until the buffer holds one whole response and cuts it off, and
 * ParseResponse splits it into two segments and the data. Bytes behind that response stay buffered
 * for the next Read. The in-process path depends on the process-wide registration, which the
 * harness runs before it creates its server and store.
 */
#include "servertestutil.h"

#include "ansicodec.h"
#include "codehash.h"
#include "coreprocedures.h"
#include "coreschema.h"
#include "demo.h"
#include "scrambler.h"
#include "wirecodec.h"

#include <gtest/gtest.h>
#include <mutex>

TRawClient::~TRawClient() {
    Close();
}

bool TRawClient::Connect(int port) {
    FSocket = SocketIo::ConnectByName(QStringLiteral("127.0.0.1"), port, std::chrono::seconds(5),
                                      nullptr);
    return FSocket != SocketIo::InvalidHandle;
}

// Has to come before any call on a connection, since the session refuses calls until the connect
// command was accepted. It also fails when no whole answer arrives within Read's default time.
bool TRawClient::Handshake() {
    if (!Send(Wire::BuildConnectMessage(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))))
        return false;
    const auto r = Read();
    return r && r->Data == "accept";
}

bool TRawClient::Send(QByteArrayView bytes) {
    return SocketIo::SendAll(FSocket, bytes);
}

// A closed connection, an error and a passed deadline all give false, so Read cannot tell them
// apart and returns nullopt for each.
bool TRawClient::Fill(SocketIo::Deadline deadline) {
    char chunk[65536];
    const qsizetype n = SocketIo::Receive(FSocket, chunk, sizeof chunk, deadline);
    if (n <= 0) return false;
    FBuffer.append(chunk, n);
    return true;
}

// The layout is a length byte and the security segment, a length byte and the application segment,
// the data, then 0x04. For 00 04 "U411" 04, s is 0, a is 4 and dataAt is 6; with 7 bytes in all,
// the data is 7 - 6 - 1 = 0 bytes long.
std::optional<TRawResponse> ParseResponse(const QByteArray& bytes) {
    if (bytes.size() < 3) return std::nullopt;
    // The cast keeps lengths from 128 to 255 positive where char is signed.
    const int s = uchar(bytes[0]);
    if (bytes.size() < 1 + s + 1) return std::nullopt;
    const int a = uchar(bytes[1 + s]);
    const qsizetype dataAt = 2 + s + a;
    if (bytes.size() < dataAt + 1 || bytes.back() != Wire::EndOfMessage) return std::nullopt;
    TRawResponse r;
    r.Security = TAnsiCodec::Wire().Decode(QByteArrayView(bytes).sliced(1, s));
    r.Application = TAnsiCodec::Wire().Decode(QByteArrayView(bytes).sliced(2 + s, a));
    r.Data = bytes.mid(dataAt, bytes.size() - dataAt - 1);
    return r;
}

std::optional<TRawResponse> TRawClient::Read(int timeoutMs) {
    // One deadline covers the whole response, however many pieces it arrives in.
    const auto deadline = SocketIo::Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Two length-prefixed segments, then data up to 0x04.
    for (;;) {
        if (FBuffer.size() >= 2) {
            const int s = uchar(FBuffer[0]);
            if (FBuffer.size() >= 2 + s) {
                const int a = uchar(FBuffer[1 + s]);
                const qsizetype dataAt = 2 + s + a;
                // The search starts behind both segments, because a length byte can itself be
                // 0x04, as it is in front of "U411".
                const qsizetype end =
                    FBuffer.size() > dataAt ? FBuffer.indexOf(Wire::EndOfMessage, dataAt) : -1;
                if (end >= 0) {
                    auto r = ParseResponse(FBuffer.left(end + 1));
                    FBuffer.remove(0, end + 1);
                    return r;
                }
            }
        }
        if (!Fill(deadline)) return std::nullopt;
    }
}

// Reads from the socket directly and leaves FBuffer alone, so bytes that Read had already buffered
// stay there.
bool TRawClient::WaitClosed(int timeoutMs) {
    const auto deadline = SocketIo::Clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[4096];
    for (;;) {
        const qsizetype n = SocketIo::Receive(FSocket, chunk, sizeof chunk, deadline);
        if (n == 0) return true;
        // Error 10060 is the one failure that does not count as closed.
        if (n < 0) return SocketIo::LastError() != 10060; // a reset also closes it
    }
}

void TRawClient::Close() {
    if (FSocket != SocketIo::InvalidHandle) SocketIo::Close(FSocket);
    // Resetting the handle lets the destructor run after an explicit Close without closing the
    // socket twice.
    FSocket = SocketIo::InvalidHandle;
}

QByteArray CallMessage(const QString& name, const QStringList& literals) {
    TParams params;
    for (qsizetype i = 0; i < literals.size(); ++i) {
        params[int(i)].PType = TParamType::literal;
        params[int(i)].Value = literals[i];
    }
    return Wire::BuildCallMessage(name, QStringLiteral("0"), params);
}

// Turns a failed sign-on or a refused context into null, so tests can check the result as a
// condition. Only EBrokerError is caught; any other exception reaches the test.
std::unique_ptr<TRPCBroker> SignedOnBroker(const THaldenServerProcess& server,
                                           const QString& accessVerify, bool context,
                                           QString* error) {
    auto broker = std::make_unique<TRPCBroker>();
    server.Prepare(*broker, accessVerify);
    try {
        broker->SetConnected(true);
        if (context && !broker->CreateContext(AnticoagulationContext)) {
            if (error) *error = QStringLiteral("the context was refused");
            return nullptr;
        }
    } catch (const EBrokerError& e) {
        if (error) *error = e.Message() + u'\n' + broker->RPCBError;
        return nullptr;
    }
    return broker;
}

// Fills slots 0 to n-1 and leaves other slots as they are. An EBrokerError from the call passes
// through to the test.
QStringList CallLines(TRPCBroker& broker, const QString& name, const QStringList& literals) {
    broker.RemoteProcedure = name;
    for (qsizetype i = 0; i < literals.size(); ++i) {
        broker.Param[int(i)].PType = TParamType::literal;
        broker.Param[int(i)].Value = literals[i];
    }
    broker.Call();
    return broker.Results.toStringList();
}

void RegisterCoreOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        QString error;
        const auto table = TScrambleTable::FromFile(DefaultScrambleTablePath(), &error);
        // ASSERT_TRUE returns from the lambda only. Without the table the running test is marked
        // failed, nothing below is registered, and the once flag still counts as done.
        ASSERT_TRUE(table) << error.toStdString();
        InstallScrambleTable(*table);
        // Set before any demo user is seeded here, so the hashes made in this process stay cheap.
        CodeHash::SetIterations(1000);
        RegisterCoreSchema();
        RegisterCoreProcedures();
    });
}

// A DbPath given by the caller is replaced with one in the temporary folder. The session state is
// filled in before the core is built on it. FCore is declared last and so destroyed first, while
// the store, the server and the folder it works with still exist.
TCoreHarness::TCoreHarness(TServerOptions options) {
    RegisterCoreOnce();
    options.DbPath = FDir.path() + QStringLiteral("/core.db");
    FServer = std::make_unique<TServer>(options);
    FStore = TStore::Open(options.DbPath);
    SeedDemoUsers(*FStore);
    State.SessionId = 1;
    State.PeerAddress = QStringLiteral("127.0.0.1");
    FCore = std::make_unique<TSessionCore>(*FServer, *FStore, State);
}

// One feed can complete no request, one or several, so Next is asked until it has nothing more. An
// empty result means that the core is still waiting for bytes.
std::vector<TSessionStep> TCoreHarness::Feed(QByteArrayView bytes) {
    FCore->Append(bytes);
    std::vector<TSessionStep> steps;
    while (auto step = FCore->Next())
        steps.push_back(std::move(*step));
    return steps;
}
