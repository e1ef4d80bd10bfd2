/*
 * Builds an assertion as text and signs it in a second, separate step. AssertionXml() joins the
 * elements in a fixed order and returns UTF-8 bytes. SignAssertion() parses such bytes into a
 * tree, puts a signature template into it, lets xmlsec fill in the digest and signature values,
 * and writes the root element out again. The ID attribute links the two steps: the first writes it
 * and the signature's reference points to it. The only shared state is the process-wide library
 * setup, which signing runs before it touches any XML.
 */
#include "samlassertion.h"

#include <QRandomGenerator>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <memory>
#include <mutex>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace {

// The first caller does the setup while concurrent callers wait in call_once; after that the
// stored result is returned. A failed setup is not tried again, so signing then fails for the rest
// of the process.
bool InitXmlSec() {
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // The template and the base64 values get no line breaks: the token travels without them.
        xmlSecSetDefaultLineFeed(BAD_CAST "");
        xmlSecBase64SetDefaultLineSize(0);
        // The chain stops at the first failure and its order matters: the xmlsec core, the version
        // check, the crypto application layer, then the crypto engine. The version check reports
        // success as 1, the other calls report failure as a negative number.
        ok = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
             xmlSecCryptoInit() >= 0;
    });
    return ok;
}

// These deleters let unique_ptr own the C libraries' objects, so the early returns in
// SignAssertion() release them too.
struct TXmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};
struct TDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct TCtxFree {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

// Replaces the ampersand, the angle brackets and the double quote, which is enough for element
// text and for the double-quoted attributes built here. XML predefines the entities used, so the
// text parses without a DTD.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Converting to UTC first makes the text end in Z: 14:00:00 at +02:00 becomes 12:00:00Z.
// Milliseconds are dropped.
QString Time(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

// Five 32-bit words fill the 20 bytes and give 40 hex digits. The underscore is needed because an
// XML ID may not begin with a digit, as hex text often does.
QString RandomId() {
    QByteArray bytes(20, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 5);
    return u'_' + QString::fromLatin1(bytes.toHex());
}

// Both strings go into one arg() call, which replaces the markers in a single pass; with chained
// calls, a "%2" inside the name would be replaced by the value.
QString Attribute(const QString& name, const QString& value) {
    return QStringLiteral("<saml:Attribute Name=\"%1\"><saml:AttributeValue>%2"
                          "</saml:AttributeValue></saml:Attribute>")
        .arg(Escaped(name), Escaped(value));
}

// Looks at direct children only and compares the local name without the namespace. A null parent
// gives null, so the caller can pass on a missing root unchecked.
xmlNode* FirstChildElement(xmlNode* parent, const char* name) {
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name)) return n;
    return nullptr;
}

} // namespace

// The element order is the one the SAML schema prescribes, so a new element cannot simply be
// appended. NotOnOrAfter limits both the subject confirmation and the conditions, and SubjectId
// appears both as the NameID and as an attribute.
QByteArray AssertionXml(const TAssertionFields& f) {
    const QString id = f.Id.isEmpty() ? RandomId() : f.Id;
    QString xml = QStringLiteral("<saml:Assertion xmlns:saml=\"%1\" ID=\"%2\" IssueInstant=\"%3\" "
                                 "Version=\"2.0\">")
                      .arg(SamlName::AssertionNs, Escaped(id), Time(f.IssueInstant));
    xml += QStringLiteral("<saml:Issuer>%1</saml:Issuer>").arg(Escaped(f.Issuer));
    xml += QStringLiteral(
               "<saml:Subject><saml:NameID "
               "Format=\"urn:oasis:names:tc:SAML:1.1:nameid-format:unspecified\">%1</saml:NameID>"
               "<saml:SubjectConfirmation Method=\"urn:oasis:names:tc:SAML:2.0:cm:bearer\">"
               "<saml:SubjectConfirmationData NotOnOrAfter=\"%2\"/></saml:SubjectConfirmation>"
               "</saml:Subject>")
               .arg(Escaped(f.SubjectId), Time(f.NotOnOrAfter));
    xml += QStringLiteral("<saml:Conditions NotBefore=\"%1\" NotOnOrAfter=\"%2\">"
                          "<saml:AudienceRestriction><saml:Audience>%3</saml:Audience>"
                          "</saml:AudienceRestriction></saml:Conditions>")
               .arg(Time(f.NotBefore), Time(f.NotOnOrAfter), Escaped(f.Audience));
    xml += QStringLiteral("<saml:AuthnStatement AuthnInstant=\"%1\"><saml:AuthnContext>"
                          "<saml:AuthnContextClassRef>"
                          "urn:oasis:names:tc:SAML:2.0:ac:classes:TLSClient"
                          "</saml:AuthnContextClassRef></saml:AuthnContext></saml:AuthnStatement>")
               .arg(Time(f.IssueInstant));
    xml += QStringLiteral("<saml:AttributeStatement>") + Attribute(SamlName::Upn, f.Upn) +
           Attribute(SamlName::SubjectId, f.SubjectId) + Attribute(SamlName::SecId, f.SecId) +
           QStringLiteral("</saml:AttributeStatement></saml:Assertion>");
    return xml.toUtf8();
}

QByteArray SignAssertion(const QByteArray& assertion, const QByteArray& keyPem, QString* error) {
    // Writes through the pointer without a check, so callers must pass a valid `error`. It is left
    // untouched on success.
    const auto fail = [error](const char* why) {
        *error = QString::fromLatin1(why);
        return QByteArray();
    };
    if (!InitXmlSec()) return fail("the XML security library could not be initialised");
    std::unique_ptr<xmlDoc, TDocFree> doc(
        xmlReadMemory(assertion.constData(), int(assertion.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return fail("the assertion is not well-formed XML");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlAttr* id = root ? xmlHasProp(root, BAD_CAST "ID") : nullptr;
    xmlNode* issuer = FirstChildElement(root, "Issuer");
    if (!id || !issuer) return fail("the assertion has no ID or no Issuer");
    std::unique_ptr<xmlChar, TXmlFree> idValue(xmlNodeListGetString(doc.get(), id->children, 1));
    // Without a DTD the parser does not know that this attribute is an ID. It has to be
    // registered, or the "#..." reference below would find no element when signing.
    if (!idValue || !xmlAddID(nullptr, doc.get(), idValue.get(), id))
        return fail("the assertion's ID cannot be registered");

    // The template starts detached, with its digest and signature values still empty. Once linked
    // into the tree it belongs to the document and is freed with it.
    xmlNode* signature = xmlSecTmplSignatureCreateNsPref(
        doc.get(), xmlSecTransformExclC14NId, xmlSecTransformRsaSha256Id, nullptr, BAD_CAST "ds");
    if (!signature) return fail("the signature template cannot be made");
    // SAML places the signature right after the Issuer.
    xmlAddNextSibling(issuer, signature);
    const QByteArray uri = "#" + QByteArray(reinterpret_cast<const char*>(idValue.get()));
    xmlNode* reference = xmlSecTmplSignatureAddReference(
        signature, xmlSecTransformSha256Id, nullptr, BAD_CAST uri.constData(), nullptr);
    // Transforms run in the order they are added. The enveloped transform takes the signature
    // itself out of the digested data, since its content changes while signing; canonicalization
    // then turns the rest into a fixed byte sequence.
    if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformExclC14NId))
        return fail("the signature reference cannot be made");

    // Declared after the document, so it is destroyed first, while the nodes it worked on still
    // exist. It also frees the key assigned to signKey.
    std::unique_ptr<xmlSecDSigCtx, TCtxFree> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) return fail("no signature context");
    ctx->signKey = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(keyPem.constData()),
        static_cast<xmlSecSize>(keyPem.size()), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    if (!ctx->signKey) return fail("the signing key cannot be read");
    if (xmlSecDSigCtxSign(ctx.get(), signature) < 0) return fail("signing failed");

    xmlBuffer* buffer = xmlBufferCreate();
    // Signing has filled in the tree in place, so the dump must come after it. Dumping the root
    // rather than the document leaves out the XML declaration, and format 0 adds no indentation,
    // which would change the signed content.
    xmlNodeDump(buffer, doc.get(), root, 0, 0);
    QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                   xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}
