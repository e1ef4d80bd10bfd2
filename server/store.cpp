#include "store.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// One set serves the whole process, and Mutex guards both containers. Migrate holds it while the
// steps run, so a step must not call Open or RegisterMigrations: the mutex is not recursive.
struct TMigrationSet {
    std::mutex Mutex;
    // Ordered by part name so every database applies steps in the same order.
    QMap<QString, std::vector<TStore::TMigration>> Parts;
    // Databases this process has migrated with the parts above: later opens skip the check.
    QSet<QString> Migrated;
};

TMigrationSet& Migrations() {
    static TMigrationSet set;
    return set;
}

// Finalises a statement that is not cached.
struct TStatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Placeholders count from 1. An empty string is bound as empty text, so callers that want NULL
// pass QVariant(). SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array is gone
// before the statement is stepped.
bool Bind(sqlite3_stmt* s, int i, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(s, i) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(s, i, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(s, i, b.constData(), sqlite3_uint64(b.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(s, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8) == SQLITE_OK;
    }
    }
}

// Goes by the storage class of this value, not the column's declared type. NULL becomes an invalid
// QVariant, which callers read as 0 or an empty string.
QVariant Column(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                          sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                   sqlite3_column_bytes(s, i)));
    default:
        return QVariant();
    }
}

// The system's text for an error number, as the middle of a sentence.
QString ErrorText(int error) {
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

} // namespace

QString DatabaseAccessProblem(const QString& path) {
    const QFileInfo file(path);
    const QByteArray native = QFile::encodeName(file.absoluteFilePath());
    const auto problem = [&](const char* verb, int error) {
        return QStringLiteral("cannot %1 %2: %3")
            .arg(QString::fromLatin1(verb), path, ErrorText(error));
    };
    if (file.exists()) {
        if (file.isDir()) return problem("open", EISDIR);
        const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            const bool denied = error == EACCES || error == EROFS || error == EPERM;
            return problem(denied ? "write" : "open", error);
        }
        ::close(fd);
    }
    // Also reached when the file does not exist yet, which is no problem if the folder can be
    // written to. Existence, type and permission are tested in that order, so the message names
    // the nearest cause.
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    if (::access(folder.constData(), F_OK) != 0) return problem("open", errno);
    if (!QFileInfo(file.absolutePath()).isDir()) return problem("open", ENOTDIR);
    if (::access(folder.constData(), W_OK) != 0) return problem("write", errno);
    return {};
}

void TStore::RegisterMigrations(const QString& part, std::vector<TMigration> steps) {
    auto& m = Migrations();
    std::lock_guard lock(m.Mutex);
    // Replaces any steps registered under the same name; clearing Migrated makes the next Open of
    // a path compare versions again.
    m.Parts[part] = std::move(steps);
    m.Migrated.clear();
}

std::unique_ptr<TStore> TStore::Open(const QString& path) {
    std::unique_ptr<TStore> store = OpenUnmigrated(path);
    store->Migrate();
    return store;
}

std::unique_ptr<TStore> TStore::OpenAtVersion(const QString& path, const QString& part,
                                              qint64 version) {
    std::unique_ptr<TStore> store = OpenUnmigrated(path);
    store->Migrate(std::pair(part, version));
    return store;
}

std::unique_ptr<TStore> TStore::OpenUnmigrated(const QString& path) {
    // Memory statistics take one process-wide mutex on every allocation, which serialises the
    // sessions; the server never reads them. Must precede SQLite's initialisation.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)configured;
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle. Its message must be read before the close, and
        // closing a null handle does nothing.
        const QString why =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw EStoreError(QStringLiteral("cannot open %1: %2").arg(path, why), why);
    }
    sqlite3_busy_timeout(db, 10000);
    std::unique_ptr<TStore> store(new TStore(db, path));
    store->ExecScript(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    return store;
}

TStore::~TStore() {
    // Finalised before the close, since sqlite3_close refuses a connection that still has
    // statements.
    for (auto& [sql, stmt] : FStatements)
        sqlite3_finalize(stmt);
    sqlite3_close(FDb);
}

void TStore::Fail(const char* what) const {
    const QString reason = QString::fromUtf8(sqlite3_errmsg(FDb));
    throw EStoreError(QString::fromLatin1(what) + QStringLiteral(": ") + reason, reason);
}

void TStore::Migrate(const std::optional<std::pair<QString, qint64>>& limit) {
    // Serialised across threads and processes by the immediate transaction.
    auto& m = Migrations();
    std::lock_guard lock(m.Mutex);
    if (!limit && m.Migrated.contains(FPath)) return;
    // Versions are read inside the transaction, so a process that waited for the lock sees the
    // steps already committed and does not repeat them.
    Write([&] {
        ExecScript("CREATE TABLE IF NOT EXISTS schema_version (part TEXT PRIMARY KEY, version "
                   "INTEGER NOT NULL)");
        for (auto it = m.Parts.cbegin(); it != m.Parts.cend(); ++it) {
            const auto row =
                QueryOne("SELECT version FROM schema_version WHERE part = ?", {it.key()});
            const qint64 done = row ? (*row)[0].toLongLong() : 0;
            const auto& steps = it.value();
            qint64 last = qint64(steps.size());
            if (limit && limit->first == it.key()) last = std::min(last, limit->second);
            // The version is the number of steps already run: with 3 stored and 5 registered, the
            // steps at indexes 3 and 4 run and 5 is stored. New steps may only be appended;
            // inserting or reordering would skip or repeat some.
            for (qint64 i = done; i < last; ++i)
                steps[size_t(i)](*this);
            // A stored version above the registered count or the limit is left alone, never
            // lowered.
            if (last > done)
                Exec("INSERT INTO schema_version (part, version) VALUES (?, ?) "
                     "ON CONFLICT(part) DO UPDATE SET version = excluded.version",
                     {it.key(), last});
        }
    });
    if (!limit) m.Migrated.insert(FPath);
}

void TStore::Write(const std::function<void()>& fn) {
    // There are no savepoints: if the outer function catches a nested failure and returns, what
    // the nested one had already written is committed.
    if (FWriteDepth > 0) {
        ++FWriteDepth;
        try {
            fn();
        } catch (...) {
            --FWriteDepth;
            throw;
        }
        --FWriteDepth;
        return;
    }
    // IMMEDIATE takes the write lock now, so any waiting happens here and not after reads. It
    // stands outside the try because a failed BEGIN leaves nothing to roll back.
    ExecScript("BEGIN IMMEDIATE");
    ++FWriteDepth;
    try {
        fn();
        --FWriteDepth;
        ExecScript("COMMIT");
    } catch (...) {
        // Right for a throw from fn at depth 1 and for a failed COMMIT at depth 0. The rollback's
        // result is ignored so that the first exception gets out.
        FWriteDepth = 0;
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

sqlite3_stmt* TStore::Prepare(const char* sql, bool* cached) {
    // Statements are kept per connection by their text: preparing costs more than most of the
    // small queries the procedures run.
    const std::string key(sql);
    if (const auto it = FStatements.find(key); it != FStatements.end()) {
        *cached = true;
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail("prepare");
    *cached = FStatements.size() < kStatementCacheSize;
    // Once 256 statements are kept, nothing is evicted; a further one is the caller's to finalise.
    if (*cached) FStatements.emplace(key, stmt);
    return stmt;
}

std::vector<TRow> TStore::Query(const char* sql, const std::vector<QVariant>& binds) {
    bool cached = false;
    sqlite3_stmt* stmt = Prepare(sql, &cached);
    std::unique_ptr<sqlite3_stmt, TStatementDeleter> owned(cached ? nullptr : stmt);
    // A cached statement is reset however this ends, so it never holds a read open.
    struct TReset {
        sqlite3_stmt* Stmt;
        bool Cached;
        ~TReset() {
            if (!Cached) return;
            sqlite3_reset(Stmt);
            sqlite3_clear_bindings(Stmt);
        }
    } reset{stmt, cached};
    // Too many values fail with a range error, while placeholders left without one stay NULL.
    for (size_t i = 0; i < binds.size(); ++i)
        if (!Bind(stmt, int(i + 1), binds[i])) Fail("bind");
    // Rows are all collected before returning, so a caller may run the same SQL again while
    // walking the result.
    std::vector<TRow> rows;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) Fail("step");
        TRow row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(Column(stmt, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<TRow> TStore::QueryOne(const char* sql, const std::vector<QVariant>& binds) {
    auto rows = Query(sql, binds);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// INSERT, UPDATE and DELETE set this count; after another kind of statement it is still that of
// the last such change.
int TStore::Exec(const char* sql, const std::vector<QVariant>& binds) {
    Query(sql, binds);
    return sqlite3_changes(FDb);
}

qint64 TStore::LastInsertId() const {
    return sqlite3_last_insert_rowid(FDb);
}

// Stops at the first failing statement; those before it keep their effect unless a transaction is
// open.
void TStore::ExecScript(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw EStoreError(QStringLiteral("SQL failed: ") + why, why);
    }
}
