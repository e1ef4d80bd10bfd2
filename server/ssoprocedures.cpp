/*
 * Lets a client sign on with a verified identity token and lets a signed-on user tie such an
 * identity to their own account. EssoValidate joins the token's pieces, has it verified, marks it
 * as used and looks up its user. If there is none, the identity is parked under the session's
 * number, where BindUser on the same session can pick it up and store the binding for later
 * tokens. RegisterSsoProcedures must run before start-up, since it registers the hook that fills
 * the configuration both procedures read. Parked identities and used assertions are shared by all
 * sessions under one mutex.
 */
#include "ssoprocedures.h"

#include "coreprocedures.h"
#include "options.h"
#include "procedure.h"
#include "server.h"
#include "ssoassertion.h"
#include "store.h"
#include "users.h"

#include <QFile>
#include <QMap>
#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

struct TSsoConfig {
    QByteArray Certificate; // empty: no token is accepted
    QString Audience;
    QByteArray BindCredential;    // empty: no binding is accepted
    // When a secid is configured twice, the later entry replaces the earlier one.
    QMap<QString, QString> Users; // --iam-user: secid -> user number or name
};

// Written by the start-up hook before the server listens, read-only afterwards.
TSsoConfig& Config() {
    static TSsoConfig config;
    return config;
}

// Identities whose token verified but named no user, per session, for "ZKS IAM BIND USER"; and
// the assertions used already, until they expire (a token signs on once).
struct TSsoState {
    std::mutex Mutex;
    // Keyed by session number, one identity each: a later unbound token on the same session
    // replaces the earlier one.
    std::map<int, TVerifiedAssertion> Pending;
    // Assertion ID -> its NotOnOrAfter.
    std::map<QString, QDateTime> Used;
};

TSsoState& State() {
    static TSsoState state;
    return state;
}

// True when the assertion had not been used; it is remembered as used from now on.
bool FirstUse(const TVerifiedAssertion& v) {
    // Looking up and inserting happen under one lock, so of two sessions presenting the same
    // assertion at once only one gets true.
    TSsoState& st = State();
    std::lock_guard lock(st.Mutex);
    // Set back by the skew that VerifyAssertion allows: an assertion ending at 11:00:00 is
    // accepted for up to 60 s more, so its entry must stay until 11:01:00.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-kAssertionClockSkewSeconds);
    std::erase_if(st.Used, [&](const auto& entry) { return entry.second <= now; });
    return st.Used.emplace(v.Id, v.NotOnOrAfter).second;
}

// Returns the bytes as they are; trimming is left to the caller. A file that cannot be opened
// throws, with the option's name in the message.
QByteArray ReadSecretFile(const QString& path, const char* option) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("--%1: cannot read %2")
                                     .arg(QString::fromLatin1(option), path)
                                     .toStdString());
    return file.readAll();
}

bool SameSecret(const QByteArray& a, const QByteArray& b) {
    // Constant time in the contents; the lengths are not secret enough to hide.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Runs to the end even after a difference; leaving early would make the time depend on where
    // the first wrong byte is.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The primary key allows one user per secid, while a user may have several. BindUser's ON
// CONFLICT(secid) depends on it.
void CreateBindings(TStore& s) {
    s.ExecScript(R"sql(
-- The identity service's secid -> the user it signs on.
CREATE TABLE iam_bindings (
    secid TEXT PRIMARY KEY,
    upn TEXT,
    duz INTEGER NOT NULL
);
)sql");
}

std::optional<qint64> BoundUser(TStore& store, const QString& secid) {
    // The configured identities come first; their users are looked up at each use.
    if (const auto named = Config().Users.constFind(secid); named != Config().Users.cend()) {
        // A configured secid whose user is not found ends here with no user; it does not fall back
        // to a row in iam_bindings.
        const auto user = FindUserByNumberOrName(store, *named);
        return user ? std::optional<qint64>(user->Duz) : std::nullopt;
    }
    const auto row = store.QueryOne("SELECT duz FROM iam_bindings WHERE secid = ?", {secid});
    return row ? std::optional<qint64>((*row)[0].toLongLong()) : std::nullopt;
}

// "ZKS ESSO VALIDATE" answers as "ZKS AV CODE": DUZ, refused, verify expired, message, 0, 0.
QStringList Answer(qint64 duz, bool expired, const QString& message) {
    return {QString::number(duz),
            QStringLiteral("0"),
            expired ? QStringLiteral("1") : QStringLiteral("0"),
            message,
            QStringLiteral("0"),
            QStringLiteral("0")};
}

// The client sends the token as a list of numbered pieces, which must be exactly 0 to n-1. 0, 1, 2
// are joined; 0, 2 or 1, 2 or a repeated 1 give an empty string, which VerifyAssertion then
// refuses.
QString AssembledToken(const TRequest& request) {
    std::vector<std::pair<qint64, QString>> pieces;
    for (const auto& [subscript, value] : request.List(0)) {
        bool ok = false;
        const qint64 n = subscript.toLongLong(&ok);
        if (!ok || n < 0) return {};
        pieces.emplace_back(n, value);
    }
    // Sorted as numbers, because as text "10" would come before "2".
    std::sort(pieces.begin(), pieces.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QString token;
    for (qsizetype i = 0; i < qsizetype(pieces.size()); ++i) {
        if (pieces[size_t(i)].first != i) return {}; // a gap or a repeat: not one token
        token += pieces[size_t(i)].second;
    }
    return token;
}

QStringList EssoValidate(TCallEnv& env) {
    TSessionState& s = env.Session;
    // The exact reason goes to the journal note only; the client gets the same sentence whatever
    // failed. `counts` is false where the token itself was good.
    const auto refuse = [&](const QString& why, bool counts = true) {
        if (counts) ++s.FailedSignOns;
        s.JournalNote = QStringLiteral("token sign-on refused from %1: %2").arg(s.PeerAddress, why);
        return Answer(0, false, QStringLiteral("The single sign-on token was not accepted."));
    };
    // Checked before the token is looked at. With a limit of 3, three counted refusals get the
    // normal answer, and the next call is turned away and closes the session.
    if (s.FailedSignOns >= env.Server.Options().MaxSignOnAttempts) {
        s.CloseAfterAnswer = true;
        s.JournalNote =
            QStringLiteral("token sign-on refused from %1: too many attempts").arg(s.PeerAddress);
        return Answer(0, false, CoreText::TooManyAttempts());
    }
    const TSsoConfig& config = Config();
    if (config.Certificate.isEmpty())
        return refuse(QStringLiteral("no --iam-certificate is configured"));
    TVerifiedAssertion v;
    const QString why = VerifyAssertion(AssembledToken(env.Request).toUtf8(), config.Certificate,
                                        config.Audience, QDateTime::currentDateTimeUtc(), &v);
    if (!why.isEmpty()) return refuse(why);
    // The assertion is spent here, before the user is looked up. A token that then finds no user
    // or an expired verify code cannot be sent again; the next try needs a new one.
    if (!FirstUse(v)) return refuse(QStringLiteral("the assertion was used already"));
    const auto duz = BoundUser(env.Store, v.SecId);
    // A binding may name a user that FindUser does not return; that is treated like no binding.
    const auto user = duz ? FindUser(env.Store, *duz) : std::nullopt;
    if (!user) {
        // The lock is held until the return, so `refuse` must not take State().Mutex itself:
        // std::mutex is not recursive.
        std::lock_guard lock(State().Mutex);
        State().Pending[s.SessionId] = v;
        return refuse(QStringLiteral("the identity is bound to no user"), false);
    }
    // The session is not signed on: the answer carries user 0 and the expired flag, and the
    // refusal is not counted.
    if (user->VerifyExpired) {
        s.JournalNote = QStringLiteral("token sign-on of %1: verify code expired").arg(user->Duz);
        return Answer(0, true, CoreText::ExpiredVerifyCode());
    }
    SignOnSession(env, *user);
    return Answer(user->Duz, false, {});
}

// Parameters: 0 the secid, 1 the client's credential, 2 the upn, which may be empty. The answer is
// "1" when bound and "0" for any refusal, whose reason goes only to the journal note.
QStringList BindUser(TCallEnv& env) {
    TSessionState& s = env.Session;
    const auto refuse = [&](const QString& why) {
        s.JournalNote = QStringLiteral("identity binding refused: ") + why;
        return QStringList{QStringLiteral("0")};
    };
    const TSsoConfig& config = Config();
    if (config.BindCredential.isEmpty())
        return refuse(QStringLiteral("no --iam-bind-credential-file is configured"));
    // The configured credential was trimmed at start-up, this one is not: a trailing line break
    // here makes the lengths differ and is refused.
    if (!SameSecret(env.Request.Literal(1).toUtf8(), config.BindCredential))
        return refuse(QStringLiteral("the client credential is wrong"));
    // Copied out so that the mutex, which other sessions' sign-ons need, is not held during the
    // database calls below.
    TVerifiedAssertion v;
    {
        std::lock_guard lock(State().Mutex);
        const auto it = State().Pending.find(s.SessionId);
        if (it == State().Pending.end())
            return refuse(QStringLiteral("no verified token on this connection"));
        v = it->second;
    }
    const QString upn = env.Request.Literal(2);
    // The parameters only confirm which identity is meant; what gets stored comes from the
    // verified token.
    if (env.Request.Literal(0) != v.SecId || (!upn.isEmpty() && upn != v.Upn))
        return refuse(QStringLiteral("not the identity of this connection's token"));
    // An identity already bound to this same user passes, and the statement below then only
    // refreshes its upn. On a conflict duz is left alone, so this path never moves an identity to
    // another user.
    if (const auto bound = BoundUser(env.Store, v.SecId); bound && *bound != s.Duz)
        return refuse(QStringLiteral("the identity is bound to another user"));
    env.Store.Exec("INSERT INTO iam_bindings (secid, upn, duz) VALUES (?, ?, ?) "
                   "ON CONFLICT(secid) DO UPDATE SET upn = excluded.upn",
                   {v.SecId, v.Upn, s.Duz});
    {
        // Removed only after the statement has gone through: if it throws, the identity is still
        // there for another try.
        std::lock_guard lock(State().Mutex);
        State().Pending.erase(s.SessionId);
    }
    s.JournalNote = QStringLiteral("identity %1 bound to user %2").arg(v.Upn).arg(s.Duz);
    return {QStringLiteral("1")};
}

} // namespace

void RegisterSsoProcedures(const TServerOptions& options) {
    TStore::RegisterMigrations(QStringLiteral("4-identity"), {CreateBindings});
    // Copied, because the hook runs after this function has returned and `options` may be gone by
    // then.
    const QString certificate = options.IamCertificate;
    const QString credential = options.IamBindCredentialFile;
    const QString audience = options.IamAudience;
    const QStringList bindings = options.IamUsers;
    RegisterStartupHook([=](TStore&) {
        TSsoConfig& config = Config();
        config.Audience = audience;
        if (!certificate.isEmpty()) {
            config.Certificate = ReadSecretFile(certificate, "iam-certificate");
            if (const QString why = CheckServiceCertificate(config.Certificate); !why.isEmpty())
                throw std::runtime_error(
                    QStringLiteral("--iam-certificate %1: %2").arg(certificate, why).toStdString());
        }
        if (!credential.isEmpty()) {
            config.BindCredential =
                ReadSecretFile(credential, "iam-bind-credential-file").trimmed();
            // A file of blanks would leave the credential empty, which elsewhere means that no
            // binding is configured, so it is reported as an error instead.
            if (config.BindCredential.isEmpty())
                throw std::runtime_error("--iam-bind-credential-file: the file is empty");
        }
        for (const QString& binding : bindings) {
            // Splits at the first "=": "S1=A=B" maps S1 to "A=B". A missing "=" gives -1 and a
            // leading one 0; both are refused. Whether the user exists is not checked here, as
            // BoundUser looks that up at each use.
            const qsizetype eq = binding.indexOf(u'=');
            if (eq <= 0 || binding.mid(eq + 1).trimmed().isEmpty())
                throw std::runtime_error(QStringLiteral("--iam-user needs SECID=USER, not \"%1\"")
                                             .arg(binding)
                                             .toStdString());
            config.Users.insert(binding.left(eq).trimmed(), binding.mid(eq + 1).trimmed());
        }
    });
    // Without this an identity never bound would stay in the map after its session. Used is left
    // alone, since an assertion must stay spent beyond the session that used it.
    RegisterSessionEndHook([](TStore&, const TSessionState& session) {
        std::lock_guard lock(State().Mutex);
        State().Pending.erase(session.SessionId);
    });

    TProcedureDef validate;
    validate.Name = QStringLiteral("ZKS ESSO VALIDATE");
    validate.Access = TProcedureAccess::BeforeSignOn;
    // Must stay the position that AssembledToken reads the token from; in the definition below, 1
    // is likewise where BindUser reads the credential.
    validate.SecretParams = {0};
    validate.Run = EssoValidate;
    RegisterProcedure(std::move(validate));

    TProcedureDef bind;
    bind.Name = QStringLiteral("ZKS IAM BIND USER");
    bind.Access = TProcedureAccess::AnyContext;
    bind.Writes = true;
    bind.SecretParams = {1};
    bind.Run = BindUser;
    RegisterProcedure(std::move(bind));
}
