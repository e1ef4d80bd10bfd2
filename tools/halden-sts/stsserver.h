#pragma once
// TStsServer: halden-sts's HTTPS service. Every connection must present a TLS client certificate
// signed by the configured client CA (the handshake fails otherwise). A POST of a WS-Trust
// Validate request to "/STS/RequestSecurityToken" is answered with a signed SAML 2 assertion
// about the certificate's holder (text/xml); anything else gets an HTTP error and no assertion.
//
// The holder: "upn" is the certificate subject's CN, the subject-id its UID (the CN when it has
// none) and the secid its serialNumber; a certificate without CN or serialNumber is refused.
//
// Runs on the thread of its event loop.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QSslCertificate>
#include <QString>

struct TStsSettings {
    QString Issuer;
    QString Audience;
    int LifetimeSeconds = 300;
    QByteArray SigningKeyPem;
};

class TStsServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit TStsServer(TStsSettings settings, QObject* parent = nullptr);

    // The assertion fields for the holder of `certificate`; false when it names no user.
    static bool HolderOf(const QSslCertificate& certificate, QString* upn, QString* subjectId,
                         QString* secId);
    // True when `body` is a well-formed WS-Trust request with the Validate request type.
    static bool IsValidateRequest(const QByteArray& body);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    TStsSettings FSettings;
};
