/*
 * Decides whether a signed XML token proves an identity and, if so, copies that identity's fields
 * out. VerifyAssertion checks size and syntax, the root element, its ID and the signature, and
 * reads the time window, audience and attributes only after the signature holds. A refusal is a
 * non-empty reason; those from VerifySignature are passed up unchanged. CheckServiceCertificate
 * runs the same key loader alone, so a bad certificate can be found before the first token
 * arrives. The only state kept between calls is the outcome of the library's initialisation.
 */
#include "ssoassertion.h"

#include <functional>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <memory>
#include <mutex>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace {

const char kSamlNs[] = "urn:oasis:names:tc:SAML:2.0:assertion";
const char kDsigNs[] = "http://www.w3.org/2000/09/xmldsig#";
// Inclusive, in bytes: 65536 pass, 65537 are refused before parsing. The limit also keeps the int
// cast for xmlReadMemory in range.
constexpr qsizetype kMaxTokenBytes = 64 * 1024;

// The outcome sticks: after a failed initialisation later calls return false without trying again.
// Threads that arrive meanwhile wait in call_once, so they read ok only once it is final.
bool InitXmlSec() {
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        ok = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
             xmlSecCryptoInit() >= 0;
    });
    return ok;
}

struct TXmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};
struct TDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct TCtxFree {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};
struct TKeyFree {
    void operator()(xmlSecKey* k) const { xmlSecKeyDestroy(k); }
};

// Null, which libxml2 returns for an absent attribute, becomes an empty string, so callers handle
// missing and empty alike.
QString Text(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Finds only an attribute without a namespace prefix; libxml2 returns a copy that must be freed.
QString Prop(const xmlNode* node, const char* name) {
    std::unique_ptr<xmlChar, TXmlFree> value(xmlGetNoNsProp(node, BAD_CAST name));
    return Text(value.get());
}

QString Content(const xmlNode* node) {
    std::unique_ptr<xmlChar, TXmlFree> value(xmlNodeGetContent(node));
    return Text(value.get());
}

// Compares the namespace URI, not the prefix, so a token may bind any prefix it likes. An element
// without a namespace never matches.
bool Is(const xmlNode* n, const char* ns, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, BAD_CAST ns) &&
           xmlStrEqual(n->name, BAD_CAST name);
}

// The children of `parent` that are `ns`:`name`.
std::vector<xmlNode*> Children(const xmlNode* parent, const char* ns, const char* name) {
    std::vector<xmlNode*> out;
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (Is(n, ns, name)) out.push_back(n);
    return out;
}

// Visits `node`, its following siblings and all their descendants in document order. It recurses
// once per nesting level; libxml2's own depth limit bounds that, because the token is parsed
// without XML_PARSE_HUGE.
void Walk(xmlNode* node, const std::function<void(xmlNode*)>& visit) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        visit(node);
        Walk(node->children, visit);
    }
}

// Ignores case and namespace, so ID, Id, id and xml:id all count.
bool HasIdAttribute(const xmlNode* node) {
    for (const xmlAttr* a = node->properties; a; a = a->next)
        if (xmlStrcasecmp(a->name, BAD_CAST "id") == 0) return true;
    return false;
}

// Requires an explicit zone: 10:00:00+02:00 becomes 08:00:00 UTC, while a time without Z or offset
// would depend on the server's zone and gives an invalid result.
QDateTime ReadTime(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() && t.timeSpec() != Qt::LocalTime ? t.toUTC() : QDateTime();
}

// Returns null when no key can be read; otherwise the caller owns the key.
xmlSecKey* LoadCertificateKey(const QByteArray& pem) {
    return xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(pem.constData()),
                                        static_cast<xmlSecSize>(pem.size()),
                                        xmlSecKeyDataFormatCertPem, nullptr, nullptr, nullptr);
}

// The first attribute with this name decides, and of its values the first. A missing attribute, a
// missing value and a blank one all give an empty string.
QString AttributeValue(const xmlNode* statement, const QString& name) {
    for (const xmlNode* a : Children(statement, kSamlNs, "Attribute")) {
        if (Prop(a, "Name") != name) continue;
        const auto values = Children(a, kSamlNs, "AttributeValue");
        return values.empty() ? QString() : Content(values.front()).trimmed();
    }
    return {};
}

// The signature check; empty when it verified and covers exactly the assertion `root`.
QString VerifySignature(xmlDoc* doc, xmlNode* root, const QString& id,
                        const QByteArray& certificatePem) {
    // Both counts are needed: the walk finds signatures at any depth, the child list only the
    // root's own. One signature nested deeper gives 1 and 0 and is refused.
    int signatures = 0;
    Walk(root, [&](xmlNode* n) { signatures += Is(n, kDsigNs, "Signature"); });
    const auto own = Children(root, kDsigNs, "Signature");
    if (signatures != 1 || own.size() != 1)
        return QStringLiteral("the assertion needs exactly one signature of its own");

    std::unique_ptr<xmlSecDSigCtx, TCtxFree> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) return QStringLiteral("no signature context");
    // The context owns the key from here on and destroys it with itself.
    ctx->signKey = LoadCertificateKey(certificatePem);
    if (!ctx->signKey) return QStringLiteral("the service certificate cannot be read");
    // Same-document references only, and no transform beyond the ones the service uses.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // In xmlsec an empty list permits every transform; the first entry turns it into a list of the
    // only ones allowed. These two cover canonicalising SignedInfo and the signature itself, the
    // next three the digest of the referenced element.
    for (xmlSecTransformId t : {xmlSecTransformExclC14NId, xmlSecTransformRsaSha256Id})
        if (xmlSecDSigCtxEnableSignatureTransform(ctx.get(), t) < 0)
            return QStringLiteral("no signature transforms");
    for (xmlSecTransformId t :
         {xmlSecTransformEnvelopedId, xmlSecTransformExclC14NId, xmlSecTransformSha256Id})
        if (xmlSecDSigCtxEnableReferenceTransform(ctx.get(), t) < 0)
            return QStringLiteral("no reference transforms");
    // Both tests matter: a negative result means that processing failed, whereas a signature that
    // merely does not match returns normally and shows only in the status.
    if (xmlSecDSigCtxVerify(ctx.get(), own.front()) < 0 || ctx->status != xmlSecDSigStatusSucceeded)
        return QStringLiteral("the signature does not verify with the service certificate");
    if (xmlSecPtrListGetSize(&ctx->signedInfoReferences) != 1)
        return QStringLiteral("the signature must have exactly one reference");
    // A valid signature says nothing about what it covers, so the reference must name the root:
    // for ID "_a1" the URI has to be "#_a1". An empty URI, meaning the whole document, is refused
    // too.
    const auto* reference =
        static_cast<xmlSecDSigReferenceCtx*>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, 0));
    if (!reference || reference->status != xmlSecDSigStatusSucceeded ||
        Text(reference->uri) != u'#' + id)
        return QStringLiteral("the signature does not cover the assertion");
    (void)doc;
    return {};
}

} // namespace

QString CheckServiceCertificate(const QByteArray& certificatePem) {
    if (!InitXmlSec()) return QStringLiteral("the XML security library could not be initialised");
    std::unique_ptr<xmlSecKey, TKeyFree> key(LoadCertificateKey(certificatePem));
    return key ? QString() : QStringLiteral("no PEM certificate with a usable public key");
}

QString VerifyAssertion(const QByteArray& token, const QByteArray& certificatePem,
                        const QString& audience, const QDateTime& now, TVerifiedAssertion* out) {
    if (!InitXmlSec()) return QStringLiteral("the XML security library could not be initialised");
    if (token.isEmpty() || token.size() > kMaxTokenBytes)
        return QStringLiteral("the token is empty or too long");
    // No network, no DTD loading, no entity substitution; any DTD at all is refused below.
    std::unique_ptr<xmlDoc, TDocFree> doc(
        xmlReadMemory(token.constData(), int(token.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return QStringLiteral("the token is not well-formed XML");
    if (doc->intSubset || doc->extSubset) return QStringLiteral("the token has a DTD");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!Is(root, kSamlNs, "Assertion")) return QStringLiteral("the token is not an assertion");

    const QString id = Prop(root, "ID");
    if (id.isEmpty()) return QStringLiteral("the assertion has no ID");
    // Counts elements, not attributes. The root has an ID by now and contributes 1, so any other
    // total means a second element carries one.
    int withId = 0;
    Walk(root, [&](xmlNode* n) { withId += HasIdAttribute(n); });
    if (withId != 1) return QStringLiteral("elements other than the assertion carry an ID");
    // Without a DTD libxml2 does not know that this attribute is an ID. Registering it lets the
    // signature's "#..." reference find the root, so this must come before VerifySignature.
    xmlAttr* idAttr = xmlHasNsProp(root, BAD_CAST "ID", nullptr);
    const QByteArray idUtf8 = id.toUtf8();
    if (!idAttr || !xmlAddID(nullptr, doc.get(), BAD_CAST idUtf8.constData(), idAttr))
        return QStringLiteral("the assertion's ID cannot be registered");

    if (const QString why = VerifySignature(doc.get(), root, id, certificatePem); !why.isEmpty())
        return why;

    const auto conditions = Children(root, kSamlNs, "Conditions");
    if (conditions.size() != 1) return QStringLiteral("the assertion needs one Conditions");
    const QDateTime notBefore = ReadTime(Prop(conditions.front(), "NotBefore"));
    const QDateTime notOnOrAfter = ReadTime(Prop(conditions.front(), "NotOnOrAfter"));
    if (!notBefore.isValid() || !notOnOrAfter.isValid())
        return QStringLiteral("the assertion's time window is missing");
    // With a window from 10:00:00 to 11:00:00 and 60 s of skew, a token is accepted from 09:59:00
    // on and refused from 11:01:00 on.
    if (now.addSecs(kAssertionClockSkewSeconds) < notBefore)
        return QStringLiteral("the assertion is not valid yet");
    if (now.addSecs(-kAssertionClockSkewSeconds) >= notOnOrAfter)
        return QStringLiteral("the assertion has expired");
    // Stays false when there is no AudienceRestriction, so an assertion that names no audience is
    // refused.
    bool forUs = false;
    for (const xmlNode* restriction : Children(conditions.front(), kSamlNs, "AudienceRestriction"))
        for (const xmlNode* a : Children(restriction, kSamlNs, "Audience"))
            forUs = forUs || Content(a).trimmed() == audience;
    if (!forUs) return QStringLiteral("the assertion is not meant for this server");

    const auto statements = Children(root, kSamlNs, "AttributeStatement");
    if (statements.size() != 1) return QStringLiteral("the assertion needs one AttributeStatement");
    TVerifiedAssertion v;
    v.Id = id;
    v.Upn = AttributeValue(statements.front(), QStringLiteral("upn"));
    v.SubjectId = AttributeValue(statements.front(),
                                 QStringLiteral("urn:oasis:names:tc:xspa:1.0:subject:subject-id"));
    v.SecId = AttributeValue(statements.front(), QStringLiteral("urn:qz:vrm:iam:secid"));
    v.NotOnOrAfter = notOnOrAfter;
    // Only the secid is required; the other attributes may be empty. `out` is written after the
    // last check, so a refusal leaves the caller's value untouched.
    if (v.SecId.isEmpty()) return QStringLiteral("the assertion names no secid");
    *out = v;
    return {};
}
