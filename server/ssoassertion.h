#pragma once
// Verification of a single-sign-on token: a SAML 2 assertion as halden-sts issues it. Accepted
// only when all of these hold:
// - well-formed XML without a DTD (no network, no DTD loading, no entity substitution);
// - the root element is the saml:Assertion, its ID unique in the document, no other element
//   carrying an ID attribute;
// - exactly one ds:Signature, a child of the assertion, with one reference, "#" + the
//   assertion's ID, and only the enveloped-signature, exclusive-c14n, SHA-256 and RSA-SHA256
//   transforms; it verifies with the public key of the pinned service certificate (any KeyInfo
//   in the token is ignored);
// - the assertion's own Conditions have NotBefore <= now < NotOnOrAfter (60 s of clock skew
//   allowed either way) and an Audience equal to the configured one;
// - it carries the secid attribute.
// Everything is read from the signed assertion element itself, never found by searching the
// document, so a wrapped copy cannot stand in for it.
//
// Thread-safe (xmlsec is initialised once per process).

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct TVerifiedAssertion {
    QString Id;
    QString Upn;
    QString SubjectId;
    QString SecId;
    QDateTime NotOnOrAfter;
};

constexpr int kAssertionClockSkewSeconds = 60;

// Empty when `token` is accepted (then `out` holds its fields), else why it was refused.
QString VerifyAssertion(const QByteArray& token, const QByteArray& certificatePem,
                        const QString& audience, const QDateTime& now, TVerifiedAssertion* out);
// Empty when `certificatePem` holds a certificate whose key can verify signatures.
QString CheckServiceCertificate(const QByteArray& certificatePem);
