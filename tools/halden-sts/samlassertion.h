#pragma once
// The SAML 2 assertion halden-sts issues: built from its fields as text, then signed with an
// enveloped XML Signature (RSA-SHA256, exclusive canonicalization, one reference to the
// assertion's ID) through libxmlsec1. The signed text has no line breaks, so the broker's removal
// of CR and LF leaves it as signed.
//
// Thread-safe after the first call (xmlsec is initialised once per process).

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct TAssertionFields {
    QString Id; // the assertion's ID; empty: a random one
    QString Issuer;
    QString Audience;
    QString Upn;
    QString SubjectId;
    QString SecId;
    QDateTime IssueInstant;
    QDateTime NotBefore;
    QDateTime NotOnOrAfter;
};

namespace SamlName {
inline const QString AssertionNs = QStringLiteral("urn:oasis:names:tc:SAML:2.0:assertion");
inline const QString Upn = QStringLiteral("upn");
inline const QString SubjectId = QStringLiteral("urn:oasis:names:tc:xspa:1.0:subject:subject-id");
inline const QString SecId = QStringLiteral("urn:qz:vrm:iam:secid");
} // namespace SamlName

// The unsigned assertion (no XML declaration, no line breaks).
QByteArray AssertionXml(const TAssertionFields& fields);
// `assertion` signed with the PEM private key `keyPem`; empty with `error` set on failure.
QByteArray SignAssertion(const QByteArray& assertion, const QByteArray& keyPem, QString* error);
