#pragma once
// One SQLite connection shared by every request thread. All access is
// serialised by one recursive mutex; `transaction` holds it for the whole
// unit of work so multi-statement changes are atomic and isolated.
// Statements take bound parameters only; no caller ever builds SQL from data.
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

struct sqlite3;

namespace db {

using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;

// One result row, addressed by column name.
class Row {
public:
    void set(std::string name, Value v) { cols_[std::move(name)] = std::move(v); }
    bool has(const std::string& name) const { return cols_.count(name) > 0; }
    bool isNull(const std::string& name) const;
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

    // Runs one or more statements without parameters (schema set-up).
    core::Status execScript(std::string_view sql);
    // Runs one statement and returns its rows.
    core::Result<Rows> query(std::string_view sql, const std::vector<Value>& params = {});
    // Runs one statement; answers the number of rows changed.
    core::Result<int64_t> run(std::string_view sql, const std::vector<Value>& params = {});
    // The first row, if any.
    core::Result<std::optional<Row>> one(std::string_view sql, const std::vector<Value>& params = {});
    int64_t lastInsertId();

    // The schema version stamped in the file (0 for a file that never had
    // one), and stamping a new one; the stamp is part of the transaction it
    // is made in.
    core::Result<int64_t> schemaVersion();
    core::Status setSchemaVersion(int64_t version);
    core::Result<bool> hasTable(const std::string& name);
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
    explicit Database(sqlite3* h) : h_(h) {}
    core::Result<Rows> step(std::string_view sql, const std::vector<Value>& params, int64_t* changes);

    sqlite3* h_;
    std::recursive_mutex mu_;
    int depth_ = 0;  // nesting of transaction(), guarded by mu_
};

}  // namespace db
