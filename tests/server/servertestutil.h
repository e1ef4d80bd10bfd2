#pragma once
// Helpers of the server tests: a raw protocol client for the byte-level cases, a signed-on
// broker, and an in-process session core for the cases that need no socket.

#include "haldenserverprocess.h"
#include "options.h"
#include "procedure.h"
#include "rpcbroker.h"
#include "server.h"
#include "sessioncore.h"
#include "socketio.h"
#include "store.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// One response as it arrived.
struct TRawResponse {
    QString Security;
    QString Application;
    QByteArray Data; // without the final 0x04
};

// A client that speaks the wire protocol byte by byte, for what the broker never sends.
class TRawClient {
public:
    TRawClient() = default;
    ~TRawClient();
    bool Connect(int port);
    // Sends the connect command; true when the server answered "accept".
    bool Handshake();
    bool Send(QByteArrayView bytes);
    // The next response; nullopt when the connection closed or nothing came within `timeoutMs`.
    std::optional<TRawResponse> Read(int timeoutMs = 10000);
    // True when the server closed the connection within `timeoutMs` (all data read and dropped).
    bool WaitClosed(int timeoutMs = 10000);
    void Close();

private:
    bool Fill(SocketIo::Deadline deadline);
    SocketIo::Handle FSocket = SocketIo::InvalidHandle;
    QByteArray FBuffer;
};

// A call message as the client builds it, with literal parameters.
QByteArray CallMessage(const QString& name, const QStringList& literals = {});

// A broker signed on to `server` with the codes, in the anticoagulation context when
// `context` is set. Null (with the failure recorded in `error`) when it could not sign on.
std::unique_ptr<TRPCBroker>
SignedOnBroker(const THaldenServerProcess& server,
               const QString& accessVerify = QStringLiteral("PLN1DEMO;PLN1DEMO!!"),
               bool context = true, QString* error = nullptr);
QStringList CallLines(TRPCBroker& broker, const QString& name, const QStringList& literals = {});

// Core schema and procedures registered once in this test process; the scrambler's table
// installed from the build's share folder.
void RegisterCoreOnce();

// A session core over a store in a temporary folder, with the core procedures and the demo
// users (cheap hashes), for in-process protocol tests.
class TCoreHarness {
public:
    explicit TCoreHarness(TServerOptions options = {});
    // Feeds bytes and collects every step that results.
    std::vector<TSessionStep> Feed(QByteArrayView bytes);
    qsizetype Buffered() const { return FCore->Buffered(); }
    qint64 ReadWork() const { return FCore->ReadWork(); }
    TSessionState State;
    TServer& Server() { return *FServer; }
    TStore& Store() { return *FStore; }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TServer> FServer;
    std::unique_ptr<TStore> FStore;
    std::unique_ptr<TSessionCore> FCore;
};

// Splits a response's bytes into its parts; nullopt when they are not one whole response.
std::optional<TRawResponse> ParseResponse(const QByteArray& bytes);
