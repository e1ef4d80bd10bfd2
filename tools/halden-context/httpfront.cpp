/*
 * Carries the context manager over HTTP: Accept takes connections, Read collects one request per
 * socket, and Answer writes the reply and closes. What a socket is doing is kept in its dynamic
 * properties: the bytes so far, the participant it waits for and whether it was answered. Ordinary
 * requests go straight through the manager's Handle, while GetNotification either takes a queued
 * notification or parks the socket until Deliver or its timer answers it. Everything runs in one
 * event loop, so no locks are needed.
 */
#include "httpfront.h"

#include "contextmanager.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {

// Set only on a socket parked in GetNotification. It exempts the socket from the request timeout,
// makes Read ignore further input and lets Deliver find it.
const char* kParticipant = "participant";

QByteArray Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    // Meant for 503, but any status not listed above gets this text too, so a new status needs its
    // own case.
    default:
        return "Service Unavailable";
    }
}

QByteArray NotificationForm(const TContextManager::TNotification& n) {
    return ContextWire::EncodeForm(
        {{QStringLiteral("method"), n.Method},
         {QStringLiteral("contextCoupon"), QString::number(n.ContextCoupon)}});
}

} // namespace

// The manager is held by reference and must outlive the front.
THttpFront::THttpFront(TContextManager& manager, QObject* parent)
    : QObject(parent)
    , FManager(manager) {
    connect(&FServer, &QTcpServer::newConnection, this, &THttpFront::Accept);
    connect(&FManager, &TContextManager::Notified, this, &THttpFront::Deliver);
}

bool THttpFront::Listen(const QHostAddress& address, quint16 port, QString* error) {
    if (!address.isLoopback()) {
        *error = QStringLiteral("%1 is not a loopback address").arg(address.toString());
        return false;
    }
    if (!FServer.listen(address, port)) {
        *error = FServer.errorString();
        return false;
    }
    return true;
}

void THttpFront::Accept() {
    // One newConnection signal may stand for several connections, hence the loop. The sockets are
    // children of FServer, which is how Deliver finds them.
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        // A request that does not arrive in time is dropped.
        QTimer::singleShot(RequestTimeoutMs, socket, [socket] {
            if (!socket->property(kParticipant).isValid()) socket->abort();
        });
    }
}

void THttpFront::Read(QTcpSocket* socket) {
    if (socket->property(kParticipant).isValid()) return; // waiting already
    // A request may arrive in pieces, so Read runs again for each piece and starts over from
    // everything received so far.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    if (buffer.size() > MaxRequestBytes) return Answer(socket, 413, {});
    socket->setProperty("buffer", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming
    // removes. Without a readable Content-Length the length stays 0 and the body counts as empty.
    const QList<QByteArray> head = buffer.left(headEnd).split('\n');
    const QList<QByteArray> request = head.first().trimmed().split(' ');
    qsizetype length = 0;
    for (const QByteArray& line : head.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    if (length < 0 || length > MaxRequestBytes) return Answer(socket, 413, {});
    // With the head ending at 100 and a length of 20, the request is complete at 124 bytes; until
    // then Read returns and waits for more.
    if (buffer.size() - (headEnd + 4) < length) return;
    if (request.size() < 3 || request[0] != "POST")
        return Answer(socket, 405,
                      ContextWire::EncodeForm(
                          {{QStringLiteral("exception"), QStringLiteral("NotImplemented")},
                           {QStringLiteral("exceptionMessage"),
                            QStringLiteral("Requests are POST forms.")}}));
    const TContextManager::TForm form = ContextWire::DecodeForm(buffer.mid(headEnd + 4, length));

    if (ContextWire::FormValue(form, QStringLiteral("method")) == u"GetNotification") {
        const QString participant =
            ContextWire::FormValue(form, QStringLiteral("participantCoupon"));
        if (!FManager.IsParticipant(participant))
            return Answer(
                socket, 403,
                ContextWire::EncodeForm(
                    {{QStringLiteral("exception"), QStringLiteral("UnknownParticipant")},
                     {QStringLiteral("exceptionMessage"), QStringLiteral("The participant has not "
                                                                         "joined the context.")}}));
        // The queue is looked at before waiting, because Notified was already emitted for what is
        // in it and won't be emitted again.
        TContextManager::TNotification n;
        if (FManager.TakeNotification(participant, &n))
            return Answer(socket, 200, NotificationForm(n));
        // A missing or unreadable wait counts as 0 and 90000 is cut to 60000. The timer belongs to
        // the socket, so it goes when the socket does. An empty method tells the caller that
        // nothing came.
        const int wait =
            std::clamp(ContextWire::FormValue(form, QStringLiteral("wait")).toInt(), 0, MaxWaitMs);
        socket->setProperty(kParticipant, participant);
        QTimer::singleShot(wait, socket, [this, socket] {
            Answer(socket, 200, ContextWire::EncodeForm({{QStringLiteral("method"), QString()}}));
        });
        return;
    }
    // Accepting a change emits Notified from within Handle, so waiting participants are answered
    // before the one that made the change.
    const TContextManager::TAnswer answer = FManager.Handle(form);
    Answer(socket, answer.Status, ContextWire::EncodeForm(answer.Form));
}

void THttpFront::Deliver(const QString& participant) {
    for (QTcpSocket* socket : FServer.findChildren<QTcpSocket*>()) {
        // A wait that has run out is answered already, though its socket is not gone yet.
        if (socket->property(kParticipant).toString() != participant ||
            socket->property("answered").toBool())
            continue;
        // Taken only once a socket is known to be open for an answer, since a taken notification
        // is gone from the queue. Each waiting socket gets one; what is left stays queued for the
        // next GetNotification.
        TContextManager::TNotification n;
        if (!FManager.TakeNotification(participant, &n)) return;
        Answer(socket, 200, NotificationForm(n));
    }
}

void THttpFront::Answer(QTcpSocket* socket, int status, const QByteArray& body) {
    // Deliver and the wait timer can both reach the same socket; the first one answers and the
    // later call does nothing.
    if (socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status) +
                  "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}
