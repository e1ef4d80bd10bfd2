#pragma once
// The reference server's SQLite store. Each session thread opens its own TStore on the same
// database file (WAL, busy time-out), so sessions read concurrently and writers queue. Every
// statement binds its values: no text from a request is ever spliced into SQL.
//
// Schema changes are registered migrations, applied once per database in part-name order (the
// schema_version table). Errors raise EStoreError; a writing procedure's transaction is rolled
// back on any exception. Prepared statements are cached per store by their SQL text.
//
// Not thread-safe: one TStore per thread.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class EStoreError : public std::exception {
public:
    explicit EStoreError(QString text, QString reason = {})
        : Text(std::move(text))
        , Reason(std::move(reason))
        , FUtf8(Text.toUtf8()) {}
    const char* what() const noexcept override { return FUtf8.constData(); }
    QString Text;
    QString Reason; // SQLite's own words for the failure, when it reported one

private:
    QByteArray FUtf8;
};

using TRow = std::vector<QVariant>;

// Why the server could not keep its data in the database file at `path`: "cannot open PATH:
// REASON" or "cannot write PATH: REASON" (a read-only file or file system, a folder it may not
// write to: the journal files live beside the database); empty when it can.
QString DatabaseAccessProblem(const QString& path);

class TStore {
public:
    // A schema step: runs inside the migration's transaction.
    using TMigration = std::function<void(TStore&)>;
    // Registers the migrations of one part of the schema under a name; steps keep their order.
    // Call before the first Open.
    static void RegisterMigrations(const QString& part, std::vector<TMigration> steps);

    // Opens (and on first use creates and migrates) the database at `path`.
    static std::unique_ptr<TStore> Open(const QString& path);
    // Opens the database with `part` migrated no further than `version` steps (the other parts
    // whole): a database as an earlier release left it, for upgrade tests. The next Open of the
    // path migrates it the rest of the way.
    static std::unique_ptr<TStore> OpenAtVersion(const QString& path, const QString& part,
                                                 qint64 version);
    ~TStore();
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;

    // Runs `fn` in one immediate transaction; commits when it returns, rolls back when it
    // throws (the exception propagates). Nested calls join the outer transaction.
    void Write(const std::function<void()>& fn);

    // A statement with `?` placeholders bound in order. Values: QString, integers, double,
    // null QVariant for NULL, QByteArray for blobs.
    std::vector<TRow> Query(const char* sql, const std::vector<QVariant>& binds = {});
    std::optional<TRow> QueryOne(const char* sql, const std::vector<QVariant>& binds = {});
    // Returns the number of rows changed.
    int Exec(const char* sql, const std::vector<QVariant>& binds = {});
    qint64 LastInsertId() const;
    // Several statements without parameters (schema text only, never request data).
    void ExecScript(const char* sql);

    QString Path() const { return FPath; }

private:
    TStore(sqlite3* db, QString path)
        : FDb(db)
        , FPath(std::move(path)) {}
    static std::unique_ptr<TStore> OpenUnmigrated(const QString& path);
    // `limit`: the part whose steps stop early, and after how many.
    void Migrate(const std::optional<std::pair<QString, qint64>>& limit = std::nullopt);
    [[noreturn]] void Fail(const char* what) const;
    // The prepared statement for `sql`; `cached` tells whether the store keeps it.
    sqlite3_stmt* Prepare(const char* sql, bool* cached);

    static constexpr size_t kStatementCacheSize = 256;

    sqlite3* FDb;
    QString FPath;
    int FWriteDepth = 0;
    std::unordered_map<std::string, sqlite3_stmt*> FStatements;
};
