#pragma once
// The portal's database: a SQLite file (one connection shared by every
// request thread) or a PostgreSQL server (a small pool of connections shared
// by several portal instances). Statements are written once, with `?`
// placeholders, in the SQL both engines share; they take bound parameters
// only, and no caller ever builds SQL from data.
//
// Write transactions are serialised: on SQLite by BEGIN IMMEDIATE, on
// PostgreSQL by one transaction-scoped advisory lock that every instance
// takes first. So a unit of work that reads, decides and writes sees every
// unit committed before it, on any instance, and none that runs meanwhile.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.h"

namespace db {

class Engine;

enum class Dialect { sqlite, postgresql };

// A PostgreSQL server to connect to. The password is kept apart from the URL
// so that the URL can be shown and logged.
struct PostgresTarget {
    std::string url;                     // postgresql://user@host:port/database[?param=...]
    std::optional<std::string> password;  // none: libpq's own (PGPASSWORD, ~/.pgpass)
    size_t poolSize = 8;                 // connections held at most
};

// Whether `url` names a PostgreSQL server (postgresql:// or postgres://).
bool isPostgresUrl(std::string_view url);
// Whether the URL carries a password itself (user:password@...).
bool urlHasPassword(std::string_view url);

using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;

// One result row, addressed by column name.
class Row {
public:
    void set(std::string name, Value v) { cols_[std::move(name)] = std::move(v); }
    bool has(const std::string& name) const { return cols_.count(name) > 0; }
    bool isNull(const std::string& name) const;
    // The column's value as read (NULL when absent).
    Value value(const std::string& name) const;
    // Text of the column (numbers printed, NULL as "").
    std::string text(const std::string& name) const;
    // Integer value (text parsed when numeric, NULL/absent as `fallback`).
    int64_t integer(const std::string& name, int64_t fallback = 0) const;

private:
    std::map<std::string, Value> cols_;
};

using Rows = std::vector<Row>;

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating) the file with foreign keys on and a busy timeout.
    static core::Result<std::unique_ptr<Database>> open(const std::filesystem::path& file);
    // Connects to the server (one connection at once, to fail early with
    // the server's own message; the rest when needed).
    static core::Result<std::unique_ptr<Database>> connect(const PostgresTarget& target);

    Dialect dialect() const;

    // Runs one or more statements without parameters (schema set-up).
    core::Status execScript(std::string_view sql);
    // Runs one statement and returns its rows.
    core::Result<Rows> query(std::string_view sql, const std::vector<Value>& params = {});
    // Runs one statement; answers the number of rows changed.
    core::Result<int64_t> run(std::string_view sql, const std::vector<Value>& params = {});
    // The first row, if any.
    core::Result<std::optional<Row>> one(std::string_view sql, const std::vector<Value>& params = {});
    // Runs an INSERT into a table with an `id` column and answers the new id.
    core::Result<int64_t> insertReturningId(std::string_view sql, const std::vector<Value>& params);

    // The schema version stamped in the file (0 for a file that never had
    // one), and stamping a new one; the stamp is part of the transaction it
    // is made in.
    core::Result<int64_t> schemaVersion();
    core::Status setSchemaVersion(int64_t version);
    core::Result<bool> hasTable(const std::string& name);
    // The portal's tables (not the engine's own), by name.
    core::Result<std::vector<std::string>> tableNames();
    // The engine's own consistency check of the whole file.
    core::Status checkIntegrity();

    // Copies one consistent snapshot of the whole database into `file` (which
    // must not exist) while other connections go on writing: the copy holds
    // every transaction committed before it began and none after.
    core::Status snapshotTo(const std::filesystem::path& file);

    // Runs `fn` inside BEGIN IMMEDIATE ... COMMIT; a returned error or an
    // exception rolls back. The lock is held throughout. A transaction begun
    // inside another is a savepoint of it: its failure takes back only its own
    // changes, and the outermost one commits or rolls back all.
    core::Status transaction(const std::function<core::Status()>& fn);


private:
    explicit Database(std::unique_ptr<Engine> engine);

    std::unique_ptr<Engine> engine_;
};

}  // namespace db
