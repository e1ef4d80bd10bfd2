/*
 * Issues and redeems single-use login tokens, and hands out the context passcode. GetCcowToken
 * returns a fresh token to the caller but stores only its hash with the user and the expiry;
 * ConsumeLoginHandle later hashes the presented text the same way, finds the row and removes it.
 * The table ccow_tokens is the state both share, so it must exist before either runs.
 */
#include "ccowprocedures.h"

#include "procedure.h"
#include "server.h"
#include "store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace {

// Live tokens kept per user; issuing more drops the oldest.
constexpr int kTokensPerUser = 16;
// Must stay a multiple of 4, since NewToken fills the buffer as 32-bit words: 32 bytes are 8
// words.
constexpr qsizetype kTokenBytes = 32;

void CreateTokenTable(TStore& s) {
    s.ExecScript(R"sql(
-- SHA-256 of each login token still unused -> the user it was issued to, until when.
CREATE TABLE ccow_tokens (
    token_hash TEXT PRIMARY KEY,
    duz INTEGER NOT NULL,
    issued INTEGER NOT NULL,
    expires INTEGER NOT NULL
);
CREATE INDEX ccow_tokens_by_user ON ccow_tokens (duz, issued);
)sql");
}

QString TokenHash(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString NewToken() {
    QByteArray bytes(kTokenBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          kTokenBytes / 4);
    // 32 bytes become 43 URL-safe characters without padding, 44 with the "~" that IsLoginHandle
    // tests for.
    return u'~' + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding |
                                                     QByteArray::OmitTrailingEquals));
}

// The user's logon identifier: the user's number at this server's domain.
QString LogonId(qint64 duz) {
    return QString::number(duz) + QStringLiteral("@HALDEN.TEST");
}

QStringList GetCcowToken(TCallEnv& env) {
    const qint64 duz = env.Session.Duz;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString token = NewToken();
    env.Store.Exec("DELETE FROM ccow_tokens WHERE expires < ?", {now});
    env.Store.Exec("INSERT INTO ccow_tokens (token_hash, duz, issued, expires) VALUES (?, ?, ?, ?)",
                   {TokenHash(token), duz, now, now + env.Server.Options().CcowTokenSeconds});
    // Runs after the insert so that the new token counts towards the limit: a 17th token pushes
    // out the oldest. The rowid breaks ties between tokens issued in the same second.
    env.Store.Exec("DELETE FROM ccow_tokens WHERE duz = ? AND token_hash NOT IN (SELECT "
                   "token_hash FROM ccow_tokens WHERE duz = ? ORDER BY issued DESC, rowid DESC "
                   "LIMIT ?)",
                   {duz, duz, kTokensPerUser});
    return {token, LogonId(duz)};
}

// The passcode in two lines whose join is the passcode.
QStringList VaultParam(TCallEnv& env) {
    const QString& passcode = env.Server.Options().CcowPasscode;
    const qsizetype half = passcode.size() / 2;
    return {passcode.left(half), passcode.mid(half)};
}

} // namespace

void RegisterCcowSchema() {
    TStore::RegisterMigrations(QStringLiteral("2-ccow"), {CreateTokenTable});
}

void RegisterCcowProcedures() {
    TProcedureDef token;
    token.Name = QStringLiteral("ZKS GET CCOW TOKEN");
    token.Access = TProcedureAccess::AnyContext;
    token.Writes = true;
    token.Run = GetCcowToken;
    RegisterProcedure(std::move(token));

    TProcedureDef vault;
    vault.Name = QStringLiteral("ZKS CCOW VAULT PARAM");
    vault.Access = TProcedureAccess::AnyContext;
    vault.Run = VaultParam;
    RegisterProcedure(std::move(vault));
}

bool IsLoginHandle(const QString& text) {
    return text.startsWith(u'~');
}

std::optional<qint64> ConsumeLoginHandle(TStore& store, const QString& token) {
    std::optional<qint64> duz;
    const QString hash = TokenHash(token);
    // Lookup and delete share one transaction, so that two sign-ons cannot both redeem the same
    // token.
    store.Write([&] {
        const auto row =
            store.QueryOne("SELECT duz, expires FROM ccow_tokens WHERE token_hash = ?", {hash});
        if (!row) return;
        // The row goes before the expiry is tested, so an expired token is used up as well and
        // yields nullopt. In the very second it expires a token still counts as valid.
        store.Exec("DELETE FROM ccow_tokens WHERE token_hash = ?", {hash});
        if ((*row)[1].toLongLong() >= QDateTime::currentSecsSinceEpoch())
            duz = (*row)[0].toLongLong();
    });
    return duz;
}
