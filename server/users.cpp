/*
 * Reads and writes the users table and the tables around it: the access code index, keys, options
 * and divisions. Sign-on turns the access code into an index key, finds the user number by it and
 * then checks both codes against the stored hashes; when no user is found, similar work is done on
 * another user's hashes so that the answer takes about as long. CreateUser writes the rows these
 * lookups depend on, so both sides must build index keys the same way.
 */
#include "users.h"

#include "codehash.h"
#include "coreschema.h"
#include "store.h"

namespace {

// UserFromRow reads these columns by position, so the two lists must change together. The trailing
// blank lets a literal WHERE clause be joined on at compile time.
#define USER_COLUMNS                                                                               \
    "SELECT duz, name, standard_name, title, service, language, timeout_seconds, vpid, "           \
    "verify_expired, "                                                                             \
    "selected_patient FROM users "

// NULL columns become 0 or an empty string, so a timeout of 0 can mean that none is stored.
TUser UserFromRow(const TRow& r) {
    TUser u;
    u.Duz = r[0].toLongLong();
    u.Name = r[1].toString();
    u.StandardName = r[2].toString();
    u.Title = r[3].toString();
    u.Service = r[4].toString();
    u.Language = r[5].toString();
    u.TimeoutSeconds = r[6].toInt();
    u.Vpid = r[7].toString();
    u.VerifyExpired = r[8].toInt() != 0;
    u.SelectedPatient = r[9].toString();
    return u;
}

std::optional<qint64> DuzByAccessCode(TStore& store, const QString& access) {
    const auto row = store.QueryOne("SELECT duz FROM access_index WHERE lookup = ?",
                                    {CodeHash::IndexKey(AccessIndexKey(store), access)});
    if (!row) return std::nullopt;
    return (*row)[0].toLongLong();
}

// An unknown user and a NULL column both give an empty string.
QString StoredHash(TStore& store, const char* sql, qint64 duz) {
    const auto row = store.QueryOne(sql, {duz});
    return row ? (*row)[0].toString() : QString();
}

// An unknown access code is checked against the stored hashes of one user, chosen by the code's
// index key (so the same code always meets the same user), and the outcome is thrown away: it
// costs what a known code with a wrong verify code costs, with the iteration counts stored in
// the database, whatever the setting is now.
void SpendTimeOfKnownCodes(TStore& store, const QString& access, const QString& verify) {
    const auto users = store.QueryOne("SELECT count(*) FROM users");
    const qint64 count = users ? (*users)[0].toLongLong() : 0;
    // With no user to borrow hashes from, two SpendVerifyTime calls take the place of the two
    // checks.
    if (count <= 0) {
        CodeHash::SpendVerifyTime();
        CodeHash::SpendVerifyTime();
        return;
    }
    const QString key = CodeHash::IndexKey(AccessIndexKey(store), access);
    // Twelve hexadecimal digits are 48 bits and fit the integer. With 5 users and digits worth 12,
    // 12 % 5 is 2: two rows are skipped and the user with the third lowest duz is taken. Ordering
    // by duz keeps the choice stable.
    const qint64 pick = qint64(key.left(12).toULongLong(nullptr, 16) % quint64(count));
    const auto decoy = store.QueryOne(
        "SELECT access_hash, verify_hash FROM users ORDER BY duz LIMIT 1 OFFSET ?", {pick});
    if (!decoy) {
        CodeHash::SpendVerifyTime();
        CodeHash::SpendVerifyTime();
        return;
    }
    (void)CodeHash::Verify(access, (*decoy)[0].toString());
    (void)CodeHash::Verify(verify, (*decoy)[1].toString());
}

// Symbols such as + and $ count too. A superscript two is a number here but not a digit to
// isDigit, so it meets neither requirement.
bool IsPunctuation(QChar c) {
    return c.isPrint() && !c.isLetterOrNumber() && !c.isSpace();
}

} // namespace

QString AccessCodeKey(TStore& store, const QString& access) {
    return CodeHash::IndexKey(AccessIndexKey(store), access);
}

std::optional<TUser> FindUser(TStore& store, qint64 duz) {
    const auto row = store.QueryOne(USER_COLUMNS "WHERE duz = ?", {duz});
    if (!row) return std::nullopt;
    return UserFromRow(*row);
}

// Text that reads as a number is looked up by duz only, with no second try by name. SQLite's
// built-in upper() folds ASCII letters only, so other letters must match in case.
std::optional<TUser> FindUserByNumberOrName(TStore& store, const QString& text) {
    bool isNumber = false;
    const qint64 duz = text.trimmed().toLongLong(&isNumber);
    if (isNumber) return FindUser(store, duz);
    const auto row = store.QueryOne(USER_COLUMNS "WHERE upper(name) = upper(?)", {text.trimmed()});
    if (!row) return std::nullopt;
    return UserFromRow(*row);
}

// The number stays 0 unless both codes match. It is set for Expired as well as Valid, so the
// caller must look at the result and not at the number alone.
TCodeCheck CheckAccessVerify(TStore& store, const QString& access, const QString& verify,
                             qint64* duz) {
    *duz = 0;
    const auto found = access.isEmpty() ? std::nullopt : DuzByAccessCode(store, access);
    const auto row =
        found ? store.QueryOne(
                    "SELECT access_hash, verify_hash, verify_expired FROM users WHERE duz = ?",
                    {*found})
              : std::nullopt;
    if (!row) {
        SpendTimeOfKnownCodes(store, access, verify);
        return TCodeCheck::Invalid;
    }
    // Both hashes are checked: the index only finds the user.
    const bool accessOk = CodeHash::Verify(access, (*row)[0].toString());
    // Worked out before accessOk is tested, so a wrong access code does not shorten the work.
    const bool verifyOk = CodeHash::Verify(verify, (*row)[1].toString());
    if (!accessOk || !verifyOk) return TCodeCheck::Invalid;
    *duz = *found;
    return (*row)[2].toInt() != 0 ? TCodeCheck::Expired : TCodeCheck::Valid;
}

bool CheckVerifyCode(TStore& store, qint64 duz, const QString& verify) {
    return CodeHash::Verify(verify,
                            StoredHash(store, "SELECT verify_hash FROM users WHERE duz = ?", duz));
}

bool CheckSignatureCode(TStore& store, qint64 duz, const QString& code) {
    const QString stored = StoredHash(store, "SELECT signature_hash FROM users WHERE duz = ?", duz);
    // Covers an unknown user, a user without a signature code and an empty entry; the answer is
    // false whatever the substitute check returns.
    if (stored.isEmpty() || code.isEmpty()) {
        // As long as a check against a stored hash: the user's verify hash stands in.
        const QString other = StoredHash(store, "SELECT verify_hash FROM users WHERE duz = ?", duz);
        if (other.isEmpty())
            CodeHash::SpendVerifyTime();
        else
            (void)CodeHash::Verify(QStringLiteral("-"), other);
        return false;
    }
    return CodeHash::Verify(code, stored);
}

// The user's own current code does not count as taken.
bool AccessCodeTaken(TStore& store, const QString& access, qint64 duz) {
    const auto found = DuzByAccessCode(store, access);
    return found && *found != duz;
}

QString VerifyCodeRules() {
    return QStringLiteral(
        "A verify code has 8 to 20 characters and contains letters, numbers and punctuation "
        "(not \"^\", \";\" or \":\"); the new code must differ from the current one.");
}

// Gives the first broken rule, or an empty string when the code will do. The rules are applied to
// the normalised form: one of 7 characters such as "abc123!" is too short, while "abcd123!" passes
// unless the old code normalises to the same text.
QString VerifyCodeProblem(const QString& newCode, const QString& oldCode) {
    const QString code = CodeHash::Normalise(newCode);
    if (code.size() < 8 || code.size() > 20)
        return QStringLiteral("The verify code must have 8 to 20 characters.");
    if (code.contains(u'^') || code.contains(u';') || code.contains(u':'))
        return QStringLiteral("The verify code must not contain \"^\", \";\" or \":\".");
    bool letter = false, digit = false, punctuation = false;
    for (QChar c : code) {
        if (c.isSpace()) return QStringLiteral("The verify code must not contain blanks.");
        letter = letter || c.isLetter();
        digit = digit || c.isDigit();
        punctuation = punctuation || IsPunctuation(c);
    }
    if (!letter || !digit || !punctuation)
        return QStringLiteral("The verify code must contain letters, numbers and punctuation.");
    if (code == CodeHash::Normalise(oldCode))
        return QStringLiteral("The new code is the same as the current one.");
    return {};
}

// Applies no rules itself, so VerifyCodeProblem has to be asked first. Hash and expiry flag change
// in one statement; an unknown duz changes nothing and raises no error.
void SetVerifyCode(TStore& store, qint64 duz, const QString& verify) {
    store.Exec("UPDATE users SET verify_hash = ?, verify_expired = 0 WHERE duz = ?",
               {CodeHash::Hash(verify), duz});
}

// An empty code stores NULL, after which CheckSignatureCode answers false for this user.
void SetSignatureCode(TStore& store, qint64 duz, const QString& code) {
    store.Exec("UPDATE users SET signature_hash = ? WHERE duz = ?",
               {code.isEmpty() ? QVariant() : QVariant(CodeHash::Hash(code)), duz});
}

bool HasKey(TStore& store, qint64 duz, const QString& key) {
    return store
        .QueryOne("SELECT 1 FROM user_keys WHERE duz = ? AND key = ?",
                  {duz, key.trimmed().toUpper()})
        .has_value();
}

QStringList UserKeys(TStore& store, qint64 duz) {
    QStringList keys;
    for (const TRow& r : store.Query("SELECT key FROM user_keys WHERE duz = ? ORDER BY key", {duz}))
        keys << r[0].toString();
    return keys;
}

// Unlike a key in HasKey, the option name is passed on as given, with no trimming or change of
// case.
bool MayUseOption(TStore& store, qint64 duz, const QString& option) {
    return store.QueryOne("SELECT 1 FROM user_options WHERE duz = ? AND option = ?", {duz, option})
        .has_value();
}

// Sorted by ien, not with the default first; the flag in each entry marks the default.
std::vector<TDivision> UserDivisions(TStore& store, qint64 duz) {
    std::vector<TDivision> list;
    for (const TRow& r :
         store.Query("SELECT d.ien, d.name, d.station, ud.is_default FROM user_divisions ud "
                     "JOIN divisions d ON d.ien = ud.division_ien WHERE ud.duz = ? ORDER BY d.ien",
                     {duz}))
        list.push_back({r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toInt() != 0});
    return list;
}

void CreateDivision(TStore& store, qint64 ien, const QString& name, const QString& station) {
    store.Exec("INSERT INTO divisions (ien, name, station) VALUES (?, ?, ?)", {ien, name, station});
}

void CreateUser(TStore& store, const TNewUser& n) {
    const TUser& u = n.User;
    // One transaction, so a failure in a later insert takes the user back too. Otherwise a user
    // could be left without an index row, and the access code would not find them.
    store.Write([&] {
        store.Exec(
            "INSERT INTO users (duz, name, standard_name, title, service, language, "
            "timeout_seconds, vpid, "
            "access_hash, verify_hash, verify_expired, signature_hash, selected_patient) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {u.Duz, u.Name, u.StandardName, u.Title, u.Service, u.Language,
             u.TimeoutSeconds > 0 ? QVariant(u.TimeoutSeconds) : QVariant(), u.Vpid,
             CodeHash::Hash(n.AccessCode), CodeHash::Hash(n.VerifyCode), u.VerifyExpired ? 1 : 0,
             n.SignatureCode.isEmpty() ? QVariant() : QVariant(CodeHash::Hash(n.SignatureCode)),
             u.SelectedPatient.isEmpty() ? QVariant() : QVariant(u.SelectedPatient)});
        store.Exec("INSERT INTO access_index (lookup, duz) VALUES (?, ?)",
                   {CodeHash::IndexKey(AccessIndexKey(store), n.AccessCode), u.Duz});
        // OR IGNORE skips a row that breaks a uniqueness constraint; the divisions below use a
        // plain INSERT, where such a row undoes the whole user.
        for (const QString& key : n.Keys)
            store.Exec("INSERT OR IGNORE INTO user_keys (duz, key) VALUES (?, ?)",
                       {u.Duz, key.toUpper()});
        for (const QString& option : n.Options)
            store.Exec("INSERT OR IGNORE INTO user_options (duz, option) VALUES (?, ?)",
                       {u.Duz, option});
        for (const auto& [ien, isDefault] : n.Divisions)
            store.Exec(
                "INSERT INTO user_divisions (duz, division_ien, is_default) VALUES (?, ?, ?)",
                {u.Duz, ien, isDefault ? 1 : 0});
    });
}
