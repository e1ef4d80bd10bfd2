/*
 * Answers requests with a signed assertion about the holder of the TLS client certificate.
 * handleRequest() checks the path, the method, the certificate and the body in that order, and the
 * first failed check decides the HTTP status. After that it fills the assertion fields, has them
 * rendered and signed, and writes the result. The identity comes from the certificate alone: the
 * body is only tested for its request type, and none of its content enters the assertion.
 */
#include "stsserver.h"

#include "samlassertion.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslSocket>
#include <cstdio>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace {

const QByteArray kPath = QByteArrayLiteral("/STS/RequestSecurityToken");
const char kTrustNs[] = "http://docs.oasis-open.org/ws-sx/ws-trust/200512";
const char kValidate[] = "http://schemas.xmlsoap.org/ws/2005/02/trust/Validate";
// This is 65536 bytes, and a body of exactly that size still passes.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

struct TXmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};
struct TDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Searches depth-first in document order through `node`, its descendants and its following
// siblings. The namespace URI is compared, not the prefix, so the sender may choose any prefix; an
// element without a namespace never matches. The result belongs to the document.
const xmlNode* FindElement(const xmlNode* node, const char* ns, const char* name) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(node->name, BAD_CAST name) && node->ns &&
            xmlStrEqual(node->ns->href, BAD_CAST ns))
            return node;
        if (const xmlNode* inner = FindElement(node->children, ns, name)) return inner;
    }
    return nullptr;
}

QString First(const QStringList& values) {
    return values.isEmpty() ? QString() : values.first().trimmed();
}

void Log(const QString& line) {
    std::fprintf(stderr, "halden-sts: %s\n", line.toLocal8Bit().constData());
}

} // namespace

TStsServer::TStsServer(TStsSettings settings, QObject* parent)
    : QAbstractHttpServer(parent)
    , FSettings(std::move(settings)) {}

// All three outputs are written even when the result is false. SerialNumber here is an attribute
// of the subject, not the certificate's own serial number. A subject with CN=user1,
// serialNumber=42 and no UID gives upn "user1", subjectId "user1" and secId "42".
bool TStsServer::HolderOf(const QSslCertificate& certificate, QString* upn, QString* subjectId,
                          QString* secId) {
    *upn = First(certificate.subjectInfo(QSslCertificate::CommonName));
    *secId = First(certificate.subjectInfo(QSslCertificate::SerialNumber));
    const QString uid = First(certificate.subjectInfo(QByteArrayLiteral("UID")));
    *subjectId = uid.isEmpty() ? *upn : uid;
    return !upn->isEmpty() && !secId->isEmpty();
}

bool TStsServer::IsValidateRequest(const QByteArray& body) {
    // Checked before parsing, which also keeps the size within the int that xmlReadMemory() takes.
    if (body.isEmpty() || body.size() > kMaxRequestBytes) return false;
    // No network, no DTD loading and no entity substitution; a document with a DTD is refused.
    std::unique_ptr<xmlDoc, TDocFree> doc(
        xmlReadMemory(body.constData(), int(body.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || doc->intSubset || doc->extSubset) return false;
    // The first RequestType in document order decides; later ones are not looked at.
    const xmlNode* type = FindElement(xmlDocGetRootElement(doc.get()), kTrustNs, "RequestType");
    if (!type) return false;
    std::unique_ptr<xmlChar, TXmlFree> text(xmlNodeGetContent(type));
    // Whitespace around the URI is ignored, but the comparison is otherwise exact, including case.
    return text && QByteArray(reinterpret_cast<const char*>(text.get())).trimmed() == kValidate;
}

// Returns true on error paths too, because the response has already been written; false would hand
// the request to missingHandler().
bool TStsServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    using Status = QHttpServerResponder::StatusCode;
    if (request.url().path().toUtf8() != kPath) {
        responder.write(Status::NotFound);
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Post) {
        responder.write(Status::MethodNotAllowed);
        return true;
    }
    // The cast gives null for a socket without TLS, and such a request is refused like one whose
    // certificate names no user.
    const auto* tls = qobject_cast<QSslSocket*>(socket);
    QString upn, subjectId, secId;
    if (!tls || !HolderOf(tls->peerCertificate(), &upn, &subjectId, &secId)) {
        Log(QStringLiteral("refused: the client certificate names no user"));
        responder.write(Status::Forbidden);
        return true;
    }
    if (!IsValidateRequest(request.body())) {
        responder.write(Status::BadRequest);
        return true;
    }
    TAssertionFields f;
    f.Issuer = FSettings.Issuer;
    f.Audience = FSettings.Audience;
    f.Upn = upn;
    f.SubjectId = subjectId;
    f.SecId = secId;
    // The clock is read once, so the three times agree: with a lifetime of 300 seconds, an
    // assertion issued at 12:00:00 is valid from then until just before 12:05:00.
    f.IssueInstant = QDateTime::currentDateTimeUtc();
    f.NotBefore = f.IssueInstant;
    f.NotOnOrAfter = f.IssueInstant.addSecs(FSettings.LifetimeSeconds);
    QString error;
    const QByteArray signedAssertion =
        SignAssertion(AssertionXml(f), FSettings.SigningKeyPem, &error);
    // An empty result is the failure signal. The reason goes to the log only; the client sees just
    // the status.
    if (signedAssertion.isEmpty()) {
        Log(QStringLiteral("cannot issue an assertion: ") + error);
        responder.write(Status::InternalServerError);
        return true;
    }
    Log(QStringLiteral("issued an assertion for %1").arg(upn));
    responder.write(signedAssertion, QByteArrayLiteral("text/xml"));
    return true;
}

// The base class calls this for requests that handleRequest() declines by returning false.
void TStsServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
