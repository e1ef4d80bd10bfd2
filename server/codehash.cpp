/*
 * Hashes access codes with salted PBKDF2 and checks them against stored texts, and also makes a
 * keyed, repeatable digest of a code for lookups. Hash writes the scheme, iteration count, salt
 * and digest into one text; Verify takes the count and salt from that text and derives the digest
 * again. Both go through Derive, which normalises the code first and adds to a per-thread count of
 * the work done. The current iteration setting is shared by all threads and affects new hashes,
 * not the checking of old ones.
 */
#include "codehash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <atomic>

#ifdef HALDEN_HAS_OPENSSL
#include <openssl/evp.h>
#endif

namespace CodeHash {

namespace {

// Atomic because it is one setting for the whole process, which may be read on one thread while
// SetIterations changes it on another.
std::atomic<int> gIterations{DefaultIterations};
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// OpenSSL's PBKDF2 is about five times faster than Qt's, which buys five times the iterations
// for the same sign-on time; both give the same bytes, so either build reads the other's hashes.
thread_local qint64 tIterationsSpent = 0;

// The count is added before the work starts, so it also covers calls whose result is thrown away,
// as in SpendVerifyTime.
QByteArray Derive(const QString& code, const QByteArray& salt, int iterations) {
    tIterationsSpent += iterations;
    const QByteArray secret = Normalise(code).toUtf8();
#ifdef HALDEN_HAS_OPENSSL
    QByteArray out(kHashBytes, '\0');
    // OpenSSL returns 1 on success; on any other result control falls through to Qt's derivation
    // below, so a digest is still produced.
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) == 1)
        return out;
#endif
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret, salt, iterations,
                                              kHashBytes);
}

} // namespace

// The total belongs to the calling thread and is never reset. To measure one operation, take the
// difference of two readings made on the same thread.
qint64 IterationsSpent() {
    return tIterationsSpent;
}

void SetIterations(int iterations) {
    gIterations = std::max(MinIterations, iterations);
}
int Iterations() {
    return gIterations;
}

// Hash, Verify and IndexKey all depend on this form, so "ab12" and "AB12" count as the same code.
// Changing the rule would stop existing hashes and index keys from matching the codes they were
// made from.
QString Normalise(const QString& code) {
    return code.toUpper();
}

QString Hash(const QString& code) {
    QByteArray salt(kSaltBytes, '\0');
    // fillRange counts 32-bit words, not bytes: 16 bytes are 4 words. The salt size must stay a
    // multiple of 4, or the last bytes would remain zero.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    // Read once, so that the count written into the text is the one used for the derivation even
    // if the setting changes in between.
    const int iterations = Iterations();
    return kScheme + u'$' + QString::number(iterations) + u'$' +
           QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(Derive(code, salt, iterations).toBase64());
}

// The base64 alphabet has no "$", so a text written by Hash splits into exactly four parts.
// Anything malformed gives false, the same answer as a wrong code, and is turned away before any
// derivation is done.
bool Verify(const QString& code, const QString& stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A stored count far beyond any setting would let a damaged row stall the session.
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || hash.size() != kHashBytes) return false;
    return ConstantTimeEquals(Derive(code, salt, iterations), hash);
}

// Does one derivation at the current setting and discards the result, which costs about as much as
// a Verify against a hash made at that setting. The salt is fixed because only the work matters
// here.
void SpendVerifyTime() {
    static const QByteArray salt(kSaltBytes, 'x');
    (void)Derive(QStringLiteral("-"), salt, Iterations());
}

// There is no random salt, so the same key and code always give the same 64 hex digits and can be
// found by equality, which the texts from Hash cannot. Under a different key, earlier index keys
// no longer match.
QString IndexKey(const QByteArray& key, const QString& code) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(Normalise(code).toUtf8(), key, QCryptographicHash::Sha256)
            .toHex());
}

// The loop gathers the differing bits of every byte and has no early exit, so its running time
// does not show where the first difference lies. Only a difference in length returns at once.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace CodeHash
