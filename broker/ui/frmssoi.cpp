/*
 * Fetches a single-sign-on token with one HTTPS POST and waits for it in a local event loop, so
 * that the caller gets a plain return value. TokenServiceReachable is a separate, cheaper check
 * that opens a TCP connection and sends nothing over it. GetMyToken shows the window around
 * RequestToken, which checks the address, prepares TLS from the settings, posts the envelope and
 * reads the reply. A step that fails there gives an empty string, so the caller learns that there
 * is no token but not why.
 */
#include "frmssoi.h"

#include "ssoisettings.h"
#include "ssoitoken.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The answer is an assertion of a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxTokenBytes = 1024 * 1024;

// QSslKey has to be told the algorithm, so RSA is tried first and then EC. A file that cannot be
// opened, holds neither kind or needs a passphrase (none is passed) gives a null key, which
// IdentityServiceTls refuses.
QSslKey ReadKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pem = file.readAll();
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) return key;
    }
    return {};
}

// The TLS settings of the request; false when a configured file cannot be used.
bool IdentityServiceTls(QSslConfiguration* tls) {
    const QString caPath = SSOiSettingValue(SSOiSetting::CACertificates);
    if (!caPath.isEmpty()) {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(caPath, QSsl::Pem);
        // A configured but unusable CA file fails the request; going on would quietly check the
        // server against the default CAs instead.
        if (cas.isEmpty()) return false;
        tls->setCaCertificates(cas);
    }
    const QString certPath = SSOiSettingValue(SSOiSetting::Certificate);
    const QString keyPath = SSOiSettingValue(SSOiSetting::Key);
    // Certificate and key are set both or not at all: a certificate path with an empty key path
    // gives false != true and stops here.
    if (certPath.isEmpty() != keyPath.isEmpty()) return false;
    if (!certPath.isEmpty()) {
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(certPath, QSsl::Pem);
        const QSslKey key = ReadKey(keyPath);
        if (certs.isEmpty() || key.isNull()) return false;
        // Just the first certificate of the file is used, so the client's own must come before any
        // others.
        tls->setLocalCertificate(certs.first());
        tls->setPrivateKey(key);
    }
    tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
    return true;
}

} // namespace

TQJNSSOiFrm::TQJNSSOiFrm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("QJNSSOiFrm"));
    setWindowTitle(QStringLiteral("Authenticate User"));
    lblWait = new QLabel(QStringLiteral("Please Wait..."), this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWait);
}

QString TQJNSSOiFrm::GetSTSServer() {
    return ::GetSTSServer();
}

QString TQJNSSOiFrm::GetLocalComputerName() {
    const QString host = QHostInfo::localHostName();
    if (host.isEmpty()) return {};
    const QString domain = QHostInfo::localDomainName();
    // A host name that has a dot is qualified already; without a domain the host name is all
    // there is.
    return domain.isEmpty() || host.contains(u'.') ? host : host + u'.' + domain;
}

QByteArray TQJNSSOiFrm::CreatePost(const QString& text) {
    return text.toLatin1();
}

bool TQJNSSOiFrm::TokenServiceReachable() {
    const QUrl address(GetSTSServer());
    if (!address.isValid() || address.scheme() != u"https" || address.host().isEmpty())
        return false;
    QTcpSocket probe;
    QEventLoop wait;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&probe, &QTcpSocket::connected, &wait, &QEventLoop::quit);
    connect(&probe, &QTcpSocket::errorOccurred, &wait, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    probe.connectToHost(address.host(), quint16(address.port(443)));
    limit.start(SSOiTimeoutMs());
    // A connection that failed at once has already emitted its signal, and a quit() before exec()
    // is lost; waiting would then last until the timer fires. User input stays queued during the
    // wait.
    if (probe.state() != QAbstractSocket::UnconnectedState)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    const bool reached = probe.state() == QAbstractSocket::ConnectedState;
    probe.abort();
    return reached;
}

QString TQJNSSOiFrm::GetMyToken() {
    show();
    const QString token = RequestToken();
    hide();
    return WithoutLineBreaks(token);
}

QString TQJNSSOiFrm::RequestToken() {
    const QUrl address(GetSTSServer());
    // The request carries the workstation's identity: never over anything but TLS.
    if (!address.isValid() || address.scheme() != u"https") return {};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!IdentityServiceTls(&tls)) return {};

    QNetworkRequest request(address);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect is not followed, so the envelope goes to the configured address alone.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // This also ends the wait below, which has no timer of its own: on expiry the reply finishes
    // with an error.
    request.setTransferTimeout(SSOiTimeoutMs());

    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString envelope = SSOiTokenRequest(GetLocalComputerName(), program, SSOiIssuer());
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(request, CreatePost(envelope));
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    if (!reply->isFinished()) wait.exec(QEventLoop::ExcludeUserInputEvents);
    QString token;
    // The status is checked as well because an answer such as 302 arrives without an error when
    // redirects are not followed.
    if (reply->error() == QNetworkReply::NoError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
        token = QString::fromUtf8(reply->read(kMaxTokenBytes));
    reply->deleteLater();
    return token;
}
