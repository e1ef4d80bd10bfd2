#pragma once
// A scripted broker server for tests: listens on 127.0.0.1 on a free port, reads requests with
// Wire::ParseRequest and answers each from a handler chosen by the request's name. It records
// every request it read (before answering), so a test can wait on what the peer saw instead of
// sleeping.
//
// One thread accepts, one thread serves each connection; all are stopped and joined by the
// destructor. The handlers run on the serving threads; setting them and reading the record are
// guarded, so tests may do both while a connection is served. Plain POSIX sockets: the peer does
// not use the socket layer under test.

#include "wirecodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TPeerRequest {
    Wire::TWireRequest Request;
    QByteArray Bytes;   // the request as received, 0x04 included
    int Connection = 0; // 1 for the first connection accepted, 2 for the next ...
    int Seen = 0;       // requests of the same name the peer read before this one

    QString Name() const { return Request.Name; }
    // Value of literal parameter i, empty when there is none.
    QString Literal(size_t i) const;
};

// What the peer does with one request.
struct TPeerReply {
    enum class TKind { Send, Silent, Close };
    TKind Kind = TKind::Send;
    QByteArray Bytes;
    int ChunkSize = 0; // > 0: sent in pieces of this size, each with its own send
    bool CloseAfter = false;
    std::chrono::milliseconds Delay{
        0}; // a slow server: the answer leaves this long after the request

    // A normal answer: empty segments, the data, 0x04.
    static TPeerReply Data(const QString& data);
    static TPeerReply Lines(const QStringList& lines); // joined with CR LF
    static TPeerReply Segments(const QString& security, const QString& application,
                               const QString& data);
    static TPeerReply Raw(QByteArray bytes);
    // Reads on and answers nothing; the test may answer later with Push.
    static TPeerReply Silent();
    // Closes the connection without answering.
    static TPeerReply Close();

    TPeerReply InChunks(int size) &&;
    TPeerReply ThenClose() &&;
    // Requests that follow are read only once this answer has left.
    TPeerReply After(std::chrono::milliseconds delay) &&;
};

using TPeerHandler = std::function<TPeerReply(const TPeerRequest&)>;

class TScriptedPeer {
public:
    // Starts with the standard script (see SetStandardScript).
    TScriptedPeer();
    ~TScriptedPeer();
    TScriptedPeer(const TScriptedPeer&) = delete;
    TScriptedPeer& operator=(const TScriptedPeer&) = delete;

    int Port() const { return FPort; }

    // Handler for requests named `name` (procedure name or command word).
    void On(const QString& name, TPeerHandler handler);
    void On(const QString& name, TPeerReply reply);
    // Answers every call with no handler of its own.
    void Otherwise(TPeerHandler handler);

    // A server that accepts the connect command, answers the goodbye and signs on a user with
    // any codes: "ZKS SIGNON SETUP" (line 6 "0"), "ZKS AV CODE" ("42"), "ZKS GET USER INFO",
    // "ZKS DIVISION GET" ("0"), "QJN GET BROKER INFO" ("600"), "QJN CREATE CONTEXT" ("1") and
    // "QJN IM HERE" ("1"). Other calls answer with their name.
    void SetStandardScript();

    std::vector<TPeerRequest> Requests() const;
    std::vector<TPeerRequest> RequestsNamed(const QString& name) const;
    int CountOf(const QString& name) const;
    int Connections() const { return FConnections.load(); }
    // Waits until the peer has read `count` requests named `name`; false after `timeout`.
    bool WaitFor(const QString& name, int count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Sends bytes on the most recent connection from the test's thread.
    void Push(const QByteArray& bytes);

private:
    struct TConnection {
        int Fd = -1;
        std::mutex WriteMutex;
        std::thread Thread;
    };

    void AcceptLoop();
    void Serve(const std::shared_ptr<TConnection>& connection, int number);
    TPeerReply Answer(const TPeerRequest& request);
    static bool SendBytes(TConnection& c, const QByteArray& bytes, int chunkSize);

    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FAcceptThread;

    mutable std::mutex FMutex;
    mutable std::condition_variable FSeen;
    std::map<QString, TPeerHandler> FHandlers;
    TPeerHandler FOtherwise;
    std::vector<TPeerRequest> FRequests;
    std::vector<std::shared_ptr<TConnection>> FOpen;
};
