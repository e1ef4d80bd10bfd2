#pragma once
// The context manager's HTTP side: one POST per request on a loopback address, the body an
// application/x-www-form-urlencoded form, the answer a form too (status 200, or 4xx/5xx with
// "exception" and "exceptionMessage"); every connection carries one request and is closed.
// GetNotification waits (long-polls) until a notification is queued or its wait runs out.
// Used on one thread with its event loop.

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;
class TContextManager;

class THttpFront : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MaxRequestBytes = 256 * 1024;
    static constexpr int RequestTimeoutMs = 10000;
    static constexpr int MaxWaitMs = 60000;

    THttpFront(TContextManager& manager, QObject* parent = nullptr);
    bool Listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 Port() const { return FServer.serverPort(); }

private:
    void Accept();
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, int status, const QByteArray& body);
    // Answers the sockets waiting for the participant's notifications.
    void Deliver(const QString& participant);

    TContextManager& FManager;
    QTcpServer FServer;
};
