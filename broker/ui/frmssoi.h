#pragma once
// TQJNSSOiFrm: "Authenticate User", the small window shown while the workstation asks the
// identity service for a single-sign-on token. GetMyToken posts the WS-Trust request to the token
// service over HTTPS, the user authenticated by the client certificate of the identity service's
// settings, the service by the configured CA certificates (the system's when none are set);
// verification is never switched off. It waits for the answer processing events (user input
// excepted) up to the time-out setting. An error of any kind, a refused certificate, an
// unreachable service or an answer other than 200 gives the empty token.
//
// User-interface thread only.

#include <QDialog>
#include <QString>

class QLabel;

class TQJNSSOiFrm : public QDialog {
    Q_OBJECT
public:
    explicit TQJNSSOiFrm(QWidget* parent = nullptr);

    // The token text, CR and LF removed; empty on any failure.
    QString GetMyToken();
    static QString GetSTSServer();
    // The workstation's fully qualified DNS name; empty when unavailable.
    static QString GetLocalComputerName();
    // One byte per character of `text` (characters beyond Latin-1 become "?").
    static QByteArray CreatePost(const QString& text);
    // Whether the token service's address takes a connection (waiting as GetMyToken waits).
    // Most workstations have no token service: asking this first spares them the window, the
    // TLS set-up and the name lookups of a request that cannot be answered.
    static bool TokenServiceReachable();

    QLabel* lblWait = nullptr;

private:
    QString RequestToken();
};
