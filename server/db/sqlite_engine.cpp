// The SQLite engine: one connection shared by every request thread, all
// access serialised by one recursive mutex; `transaction` holds it for the
// whole unit of work.
#include <sqlite3.h>

#include <mutex>

#include "server/db/engine.h"

namespace db {

namespace {

// Owns the connection handle from construction on and closes it when destroyed. Methods that run
// SQL go through execScript or step, which take the lock themselves; snapshotTo uses the handle
// directly and locks on its own.
class SqliteEngine final : public Engine {
public:
    explicit SqliteEngine(sqlite3* h) : h_(h) {}
    ~SqliteEngine() override { sqlite3_close_v2(h_); }

    Dialect dialect() const override { return Dialect::sqlite; }
    core::Status execScript(std::string_view sql) override;
    core::Result<Rows> step(std::string_view sql, const std::vector<Value>& params, int64_t* changes) override;
    core::Result<int64_t> insertReturningId(std::string_view sql, const std::vector<Value>& params) override;
    core::Result<int64_t> schemaVersion() override;
    core::Status setSchemaVersion(int64_t version) override;
    core::Result<bool> hasTable(const std::string& name) override;
    core::Result<std::vector<std::string>> tableNames() override;
    core::Status checkIntegrity() override;
    core::Status snapshotTo(const std::filesystem::path& file) override;
    core::Status transaction(const std::function<core::Status()>& fn) override;

private:
    sqlite3* h_;
    // Recursive because transaction() calls its function with the lock held, and that function
    // calls back into step or execScript on the same thread. A plain mutex would deadlock there.
    std::recursive_mutex mu_;
    int depth_ = 0;  // nesting of transaction(), guarded by mu_
};

// Runs any number of statements separated by semicolons and drops the rows they return. It stops
// at the first failure; outside a transaction the statements before it stay in effect.
core::Status SqliteEngine::execScript(std::string_view sql) {
    std::lock_guard lk(mu_);
    char* err = nullptr;
    // sqlite3_exec wants a terminating NUL, which a string_view does not promise.
    std::string s(sql);
    if (sqlite3_exec(h_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        return core::Error(msg);
    }
    return std::nullopt;
}

// Runs a single statement to its end and gathers every row in memory. Text after the first
// statement is not compiled, so scripts belong in execScript.
core::Result<Rows> SqliteEngine::step(std::string_view sql, const std::vector<Value>& params, int64_t* changes) {
    std::lock_guard lk(mu_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h_, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
        return core::Error(std::string("prepare: ") + sqlite3_errmsg(h_));
    // Finalizes the statement on every way out, including the bind and step errors below.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite counts parameters from 1, so params[0] goes to index 1. A value too many is a
        // bind error; a placeholder left without a value reads as NULL.
        int idx = static_cast<int>(i) + 1;
        const Value& v = params[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(st, idx);
        else if (auto n = std::get_if<int64_t>(&v)) rc = sqlite3_bind_int64(st, idx, *n);
        else if (auto d = std::get_if<double>(&v)) rc = sqlite3_bind_double(st, idx, *d);
        else {
            const std::string& s = std::get<std::string>(v);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            rc = sqlite3_bind_text(st, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return core::Error(std::string("bind: ") + sqlite3_errmsg(h_));
    }
    Rows rows;
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return core::Error(std::string("step: ") + sqlite3_errmsg(h_));
        Row row;
        int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            // Values are stored under the result column's name, so an expression needs an alias,
            // as `1 AS found` has in hasTable.
            std::string name = sqlite3_column_name(st, c);
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: row.set(name, static_cast<int64_t>(sqlite3_column_int64(st, c))); break;
                case SQLITE_FLOAT: row.set(name, sqlite3_column_double(st, c)); break;
                case SQLITE_NULL: row.set(name, nullptr); break;
                default: {
                    // Text and blobs both end up as strings. The pointer may be null for an empty
                    // blob, and the byte count keeps any NUL inside the value.
                    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.set(name, std::string(p ? p : "", sqlite3_column_bytes(st, c)));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    // SQLite keeps the count of the last INSERT, UPDATE or DELETE, so after a SELECT this number
    // belongs to an earlier statement.
    if (changes) *changes = sqlite3_changes64(h_);
    return rows;
}

core::Result<int64_t> SqliteEngine::insertReturningId(std::string_view sql, const std::vector<Value>& params) {
    // The pair is one unit, so a concurrent insert cannot slip between them.
    std::lock_guard lk(mu_);
    auto r = step(sql, params, nullptr);
    // After a failed insert the connection still remembers the id of an earlier one, so the error
    // must return first.
    if (!r) return r.error();
    return static_cast<int64_t>(sqlite3_last_insert_rowid(h_));
}

core::Result<int64_t> SqliteEngine::schemaVersion() {
    auto rows = step("PRAGMA user_version", {}, nullptr);
    if (!rows) return rows.error();
    if (rows->empty()) return core::Error("no answer");
    return rows->front().integer("user_version");
}

// The number is stored in the database file itself, so when set inside transaction() it is rolled
// back together with the other changes.
core::Status SqliteEngine::setSchemaVersion(int64_t version) {
    // PRAGMA takes no bound parameters; the value is a number, never text.
    return execScript("PRAGMA user_version = " + std::to_string(version));
}

core::Result<bool> SqliteEngine::hasTable(const std::string& name) {
    auto rows = step("SELECT 1 AS found FROM sqlite_master WHERE type = 'table' AND name = ?", {name}, nullptr);
    if (!rows) return rows.error();
    return !rows->empty();
}

core::Result<std::vector<std::string>> SqliteEngine::tableNames() {
    // Leaves out SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT brings along.
    auto rows = step("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                     {}, nullptr);
    if (!rows) return rows.error();
    std::vector<std::string> names;
    for (const Row& r : *rows) names.push_back(r.text("name"));
    return names;
}

core::Status SqliteEngine::checkIntegrity() {
    auto rows = step("PRAGMA integrity_check", {}, nullptr);
    if (!rows) return core::Error("integrity check", rows.error());
    // A sound database answers with the single row "ok"; otherwise each row describes a problem,
    // and they are joined with "; ".
    if (rows->size() == 1 && rows->front().text("integrity_check") == "ok") return std::nullopt;
    std::string found;
    for (const auto& r : *rows) found += (found.empty() ? "" : "; ") + r.text("integrity_check");
    return core::Error("integrity check: " + found);
}

core::Status SqliteEngine::snapshotTo(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return core::Error("snapshot: " + file.string() + " already exists");
    sqlite3* out = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Set up before `rc` is looked at, because a failed open can still hand back a handle that has
    // to be closed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> outGuard(out, sqlite3_close_v2);
    if (rc != SQLITE_OK) return core::Error("snapshot: open " + file.string() + ": " + sqlite3_errstr(rc));
    // One step over all pages runs inside one read transaction of the source:
    // in WAL mode writers carry on meanwhile and the copy is one snapshot.
    // Only this connection's own statements wait for the lock.
    std::lock_guard lk(mu_);
    sqlite3_backup* b = sqlite3_backup_init(out, "main", h_, "main");
    if (!b) return core::Error(std::string("snapshot: ") + sqlite3_errmsg(out));
    rc = sqlite3_backup_step(b, -1);
    // Finish must run even when the step failed, since it releases the backup object; only then
    // are both results examined.
    int fin = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) return core::Error(std::string("snapshot: copy: ") + sqlite3_errstr(rc));
    if (fin != SQLITE_OK) return core::Error(std::string("snapshot: finish: ") + sqlite3_errmsg(out));
    // The copy stands alone: one file, no write-ahead log beside it.
    char* err = nullptr;
    if (sqlite3_exec(out, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        return core::Error("snapshot: " + msg);
    }
    return std::nullopt;
}

core::Status SqliteEngine::transaction(const std::function<core::Status()>& fn) {
    std::lock_guard lk(mu_);
    // The outermost unit is a transaction; one begun inside it is a savepoint,
    // so a failed inner unit takes back its own changes even when its caller
    // goes on and commits.
    const bool outermost = depth_ == 0;
    // The depth makes the name unique among open units: the first nested call uses `unit1`, one
    // inside that `unit2`.
    const std::string savepoint = "unit" + std::to_string(depth_);
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the unit.
    if (auto st = execScript(outermost ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT " + savepoint)) return st;
    auto undo = [&] {
        if (outermost) {
            execScript("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it.
            execScript("ROLLBACK TO " + savepoint);
            execScript("RELEASE " + savepoint);
        }
    };
    core::Status result;
    ++depth_;
    try {
        result = fn();
    } catch (...) {
        --depth_;
        // An exception undoes the unit like an error does, then travels on to the caller.
        undo();
        throw;
    }
    --depth_;
    if (result) {
        undo();
        return result;
    }
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail, hence
    // the undo.
    if (auto st = execScript(outermost ? std::string("COMMIT") : "RELEASE " + savepoint)) {
        undo();
        return st;
    }
    return std::nullopt;
}

}  // namespace

core::Result<std::unique_ptr<Engine>> openSqliteEngine(const std::filesystem::path& file) {
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &h,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the handle is closed.
        std::string msg = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
        sqlite3_close_v2(h);
        return core::Error("open " + file.string() + ": " + msg);
    }
    // Waits up to 5000 milliseconds for a lock held by another connection before reporting the
    // database as busy.
    sqlite3_busy_timeout(h, 5000);
    auto e = std::make_unique<SqliteEngine>(h);
    // Foreign keys are switched on per connection, and the schema's ON DELETE CASCADE rules depend
    // on them. If this fails, `e` already owns the handle and closes it.
    if (auto st = e->execScript("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;")) return *st;
    return std::unique_ptr<Engine>(std::move(e));
}

}  // namespace db
