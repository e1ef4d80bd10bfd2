#pragma once
// Slow salted hashes for the codes a user knows (access, verify and electronic signature
// codes) and the keyed index that finds a user by access code without storing the code.
//
// Stored form: "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in base64), so a change of the
// iteration setting applies to codes set afterwards while older hashes still verify. Codes are
// compared without regard to letter case: they are upper-cased before hashing, as the sign-on
// dialog upper-cases what is typed.
//
// Thread-safe. The iteration count is set once at start.

#include <QByteArray>
#include <QString>

namespace CodeHash {

constexpr int DefaultIterations = 210000;
constexpr int MinIterations = 1;

void SetIterations(int iterations);
int Iterations();

// The form codes are hashed in.
QString Normalise(const QString& code);
// A new hash of the code with a fresh random salt and the current iteration count.
QString Hash(const QString& code);
// True when `stored` is a hash of `code`; false for anything malformed.
bool Verify(const QString& code, const QString& stored);
// Spends the time of one verification without a stored hash, so an unknown access code takes
// as long to refuse as a wrong verify code.
void SpendVerifyTime();

// PBKDF2 iterations this thread has computed so far: the cost of the checks it made (tests
// compare the cost of refusals with it).
qint64 IterationsSpent();

// HMAC-SHA256 of the normalised code under `key`, hex-encoded: the access-code index.
QString IndexKey(const QByteArray& key, const QString& code);

// Byte comparison whose time does not depend on where the inputs differ.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace CodeHash
