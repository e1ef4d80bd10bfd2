#pragma once
// A minimal broker server for benchmarks: it answers the connect command with "accept", the
// goodbye with an empty answer, and every call with one fixed response, so the same bytes go to
// the broker and to a raw socket client. A request is taken as complete when the bytes received
// end with 0x04, which holds for the requests the benchmarks send.
//
// One thread per connection; the destructor stops and joins them. The response may be replaced
// between exchanges, not during one.

#include <QByteArray>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TBenchPeer {
public:
    TBenchPeer();
    ~TBenchPeer();
    TBenchPeer(const TBenchPeer&) = delete;
    TBenchPeer& operator=(const TBenchPeer&) = delete;

    int Port() const { return FPort; }
    void SetCallResponse(QByteArray response);

private:
    void AcceptLoop();
    void Serve(int fd);

    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FAcceptThread;
    std::mutex FMutex;
    std::shared_ptr<const QByteArray> FResponse;
    std::vector<int> FFds;
    std::vector<std::thread> FThreads;
};

// A plain blocking TCP client: connects to 127.0.0.1 (or uses a connection already open) and
// exchanges one message for one response ending with 0x04.
class TRawClient {
public:
    explicit TRawClient(int port);
    // On a connection that is another's (a broker's socket): not closed here.
    struct TBorrowed {
        int Fd;
    };
    explicit TRawClient(TBorrowed socket);
    ~TRawClient();
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    // Sends `request` and returns the number of response bytes read.
    qsizetype Exchange(const QByteArray& request);

private:
    int FFd = -1;
    bool FOwned = true;
    QByteArray FBuffer;
};
