/*
 * Defines the core tables and reads and writes the server's settings. RegisterCoreSchema only
 * hands over the migration step; the tables and the index key come into being when the store runs
 * it. AccessIndexKey later reads that key back through ServerSetting.
 */
#include "coreschema.h"

#include "ccowprocedures.h"
#include "store.h"

#include <QRandomGenerator>

namespace {

void CreateCoreTables(TStore& s) {
    // The two-column primary keys let a user hold a key, option or division only once. In
    // access_index both columns are unique: a user has one access code, and no two users can share
    // one.
    s.ExecScript(R"sql(
CREATE TABLE users (
    duz INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    standard_name TEXT,
    title TEXT,
    service TEXT,
    language TEXT,
    timeout_seconds INTEGER,
    vpid TEXT,
    access_hash TEXT,
    verify_hash TEXT,
    verify_expired INTEGER,
    signature_hash TEXT,
    selected_patient TEXT
);
CREATE TABLE user_keys (
    duz INTEGER NOT NULL,
    key TEXT NOT NULL,
    PRIMARY KEY (duz, key)
);
CREATE TABLE divisions (
    ien INTEGER PRIMARY KEY,
    name TEXT,
    station TEXT
);
CREATE TABLE user_divisions (
    duz INTEGER NOT NULL,
    division_ien INTEGER NOT NULL,
    is_default INTEGER,
    PRIMARY KEY (duz, division_ien)
);
-- Application contexts (menu options) a user may create.
CREATE TABLE user_options (
    duz INTEGER NOT NULL,
    option TEXT NOT NULL,
    PRIMARY KEY (duz, option)
);
-- HMAC of the access code under the database's secret key -> user. The code itself is stored
-- only as users.access_hash.
CREATE TABLE access_index (
    lookup TEXT PRIMARY KEY,
    duz INTEGER NOT NULL UNIQUE
);
CREATE TABLE server_settings (
    name TEXT PRIMARY KEY,
    value TEXT
);
)sql");
    // Eight 32-bit words fill the 32 bytes, so both numbers must change together. The key is
    // stored as 64 hex digits.
    QByteArray key(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), 8);
    s.Exec("INSERT INTO server_settings (name, value) VALUES ('access_index_key', ?)",
           {QString::fromLatin1(key.toHex())});
}

} // namespace

void RegisterCoreSchema() {
    TStore::RegisterMigrations(QStringLiteral("1-core"), {CreateCoreTables});
    RegisterCcowSchema();
}

// A missing row and a NULL value both give an empty string, so callers that must tell "unset" from
// "empty" have to query the row itself.
QString ServerSetting(TStore& store, const QString& name) {
    const auto row = store.QueryOne("SELECT value FROM server_settings WHERE name = ?", {name});
    return row ? (*row)[0].toString() : QString();
}

void SetServerSetting(TStore& store, const QString& name, const QString& value) {
    store.Exec("INSERT INTO server_settings (name, value) VALUES (?, ?) "
               "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
               {name, value});
}

// The rows of access_index are computed with this key; if it were replaced, existing access codes
// would no longer be found.
QByteArray AccessIndexKey(TStore& store) {
    return QByteArray::fromHex(ServerSetting(store, QStringLiteral("access_index_key")).toLatin1());
}
