/*
 * Obtains the sign-on token, cuts its attributes out by plain text search and builds the request
 * that asks for one. The constructor does its work in a fixed order: token, line breaks,
 * attributes. No XML parser is involved, so a tag or marker counts only when spelled exactly like
 * its constant.
 */
#include "ssoitoken.h"

namespace {

const QString kValueOpen = QStringLiteral("<saml:AttributeValue>");
const QString kValueClose = QStringLiteral("</saml:AttributeValue>");

} // namespace

TQJNSSOiToken::TQJNSSOiToken(const std::function<QString()>& obtain) {
    // An empty function is not called; the token and its attributes then stay empty. Line breaks
    // go first because one inside a marker or tag would keep the search from matching.
    if (SSOiToken.isEmpty() && obtain) SSOiToken = WithoutLineBreaks(obtain());
    SSOiADUPN = SSOiAttribute(SSOiToken, SSOiMarker::ADUPN);
    SSOiLogonName = SSOiAttribute(SSOiToken, SSOiMarker::LogonName);
    SSOiSECID = SSOiAttribute(SSOiToken, SSOiMarker::SECID);
}

TQJNSSOiToken::~TQJNSSOiToken() {
    SSOiToken.fill(u'\0');
    SSOiToken.clear();
}

QString SSOiAttribute(const QString& token, const QString& marker) {
    const qsizetype at = token.indexOf(marker);
    if (at < 0) return {};
    const QString after = token.mid(at + marker.size());
    // The closing tag is looked for before the opening one, which confines the answer to the first
    // value after the marker: with values A and B it is A. Entities in it stay escaped.
    const qsizetype close = after.indexOf(kValueClose);
    if (close < 0) return {};
    const QString before = after.left(close);
    const qsizetype open = before.indexOf(kValueOpen);
    if (open < 0) return {};
    return before.mid(open + kValueOpen.size());
}

QString WithoutLineBreaks(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

QString SSOiTokenRequest(const QString& workstation, const QString& programFile,
                         const QString& issuer) {
    const QString appliesTo = QStringLiteral("https://") + workstation +
                              QStringLiteral("/Corvid_RPC_Broker/") + programFile;
    // Both values go in with one arg call, so a %2 inside the program name stays text and is not
    // replaced. Escaping keeps an ampersand or angle bracket from breaking the XML.
    return QStringLiteral(
               "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:ns=\"http://docs.oasis-open.org/ws-sx/ws-trust/200512\">"
               "<soapenv:Header/>"
               "<soapenv:Body>"
               "<ns:RequestSecurityToken>"
               "<ns:Base>"
               "<wss:TLS xmlns:wss=\"http://docs.oasis-open.org/wss/2004/01/"
               "oasis-200401-wss-wssecurity-secext-1.0.xsd\"/>"
               "</ns:Base>"
               "<wsp:AppliesTo xmlns:wsp=\"http://schemas.xmlsoap.org/ws/2004/09/policy\">"
               "<wsa:EndpointReference xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/"
               "addressing\">"
               "<wsa:Address>%1</wsa:Address>"
               "</wsa:EndpointReference>"
               "</wsp:AppliesTo>"
               "<ns:Issuer>"
               "<wsa:Address xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">%2"
               "</wsa:Address>"
               "</ns:Issuer>"
               "<ns:RequestType>http://schemas.xmlsoap.org/ws/2005/02/trust/Validate"
               "</ns:RequestType>"
               "</ns:RequestSecurityToken>"
               "</soapenv:Body>"
               "</soapenv:Envelope>")
        .arg(appliesTo.toHtmlEscaped(), issuer.toHtmlEscaped());
}
