// The PostgreSQL engine: a small pool of libpq connections. A statement
// outside a transaction takes any free connection for its own length; a
// transaction keeps one for the calling thread until it ends, and every
// statement that thread runs meanwhile goes through it. Statements are
// prepared once per connection.
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "core/text.h"
#include "server/db/engine.h"
#include "server/db/postgres_sql.h"

namespace db {

namespace {

// The advisory lock every instance's write transactions take first.
constexpr int64_t kWriteLock = 0x7461767269'6e01;
// How long a caller waits when all connections are lent out, before it gets an error.
constexpr auto kWaitForConnection = std::chrono::seconds(30);
// Holds the version stamp in a single row. It is the engine's own table, so tableNames() leaves it
// out.
constexpr const char* kVersionTable = "portal_schema";

// Type numbers of pg_type for the columns read as numbers.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

// One server session and the statements prepared in it. Prepared names belong to the session, so
// the map lives and dies with the connection.
struct Connection {
    PGconn* pg = nullptr;
    std::unordered_map<std::string, std::string> prepared;  // statement text -> name
    ~Connection() { PQfinish(pg); }
};

// libpq ends its messages with a newline, which is trimmed so that they fit into a longer error
// text; a message of several lines is kept whole.
std::string lastLine(std::string text) { return core::trim(text); }

// `poolMu_` guards the idle connections and their count, `pinMu_` the map of threads inside a
// transaction. The two are never held together, and neither is held while a statement runs.
class PostgresEngine final : public Engine {
public:
    explicit PostgresEngine(PostgresTarget target) : target_(std::move(target)) {
        // With a limit of 0, acquire() could never open a replacement once the first connection
        // was lost.
        if (target_.poolSize < 1) target_.poolSize = 1;
    }

    core::Status connectFirst();

    Dialect dialect() const override { return Dialect::postgresql; }
    core::Status execScript(std::string_view sql) override;
    core::Result<Rows> step(std::string_view sql, const std::vector<Value>& params, int64_t* changes) override;
    core::Result<int64_t> insertReturningId(std::string_view sql, const std::vector<Value>& params) override;
    core::Result<int64_t> schemaVersion() override;
    core::Status setSchemaVersion(int64_t version) override;
    core::Result<bool> hasTable(const std::string& name) override;
    core::Result<std::vector<std::string>> tableNames() override;
    core::Status checkIntegrity() override;
    core::Status snapshotTo(const std::filesystem::path&) override {
        return core::Error("a PostgreSQL database is backed up with pg_dump (see the operator guide), not by this command");
    }
    core::Status transaction(const std::function<core::Status()>& fn) override;

private:
    // A connection for one call: the thread's transaction's, or one from the pool.
    class Lease {
    public:
        // `owned` is true for a connection taken from the pool, which goes back at the end of the
        // call, and false for a transaction's, which must stay with its thread.
        Lease(PostgresEngine& e, Connection* c, bool owned) : e_(e), c_(c), owned_(owned) {}
        // The source gives up its claim, so a lease that is moved into a Result releases its
        // connection once and not twice.
        Lease(Lease&& o) noexcept : e_(o.e_), c_(o.c_), owned_(o.owned_) { o.owned_ = false; }
        ~Lease() {
            if (owned_) e_.release(c_);
        }
        Connection* operator->() const { return c_; }
        Connection* get() const { return c_; }

    private:
        PostgresEngine& e_;
        Connection* c_;
        bool owned_;
    };

    core::Result<std::unique_ptr<Connection>> openConnection();
    core::Result<Connection*> acquire();
    void release(Connection* c);
    core::Result<Lease> lease();
    core::Status exec(Connection& c, const std::string& sql);
    core::Result<Rows> execPrepared(Connection& c, std::string_view sql, const std::vector<Value>& params,
                                    int64_t* changes);

    // Kept for the engine's whole life, since later connections are opened from it on demand.
    PostgresTarget target_;
    std::mutex poolMu_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Connection>> idle_;
    size_t open_ = 0;  // idle and lent out

    // The connection a transaction holds and how many units are open on it: 1 while the outermost
    // one runs, 2 inside a unit nested in it.
    struct Pin {
        Connection* conn;
        int depth;
    };
    std::mutex pinMu_;
    std::unordered_map<std::thread::id, Pin> pinned_;  // threads inside a transaction
};

core::Result<std::unique_ptr<Connection>> PostgresEngine::openConnection() {
    // Two parallel arrays, each ended by a null pointer as libpq expects, so a key added here
    // needs its value at the same position below.
    std::vector<const char*> keys{"dbname", "application_name", "client_encoding", "connect_timeout"};
    std::vector<const char*> values{target_.url.c_str(), "tavrin-portal", "UTF8", "10"};
    if (target_.password) {
        keys.push_back("password");
        values.push_back(target_.password->c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    auto c = std::make_unique<Connection>();
    // expand_dbname: the first "dbname" is the whole URL; later keys win over it.
    c->pg = PQconnectdbParams(keys.data(), values.data(), 1);
    // libpq returns null only when it can't allocate the object. Any other failure still gives a
    // connection that carries the message and has to be freed, which its owner does on return.
    if (!c->pg) return core::Error("connect to PostgreSQL: out of memory");
    if (PQstatus(c->pg) != CONNECTION_OK) return core::Error("connect to PostgreSQL: " + lastLine(PQerrorMessage(c->pg)));
    // Notices ("already exists, skipping") are not errors and go nowhere.
    PQsetNoticeProcessor(c->pg, [](void*, const char*) {}, nullptr);
    return c;
}

// Leaves the opened connection idle in the pool, so the first statement uses it without connecting
// again.
core::Status PostgresEngine::connectFirst() {
    auto c = openConnection();
    if (!c) return c.error();
    std::lock_guard lk(poolMu_);
    idle_.push_back(std::move(*c));
    ++open_;
    return std::nullopt;
}

// Tries an idle connection, then a new one if the pool may still grow, then waits for one to come
// back and starts over. The caller owns the result and must hand it to release(), or its place in
// the pool is lost.
core::Result<Connection*> PostgresEngine::acquire() {
    std::unique_lock lk(poolMu_);
    // Fixed once before the loop, so being woken without getting a connection doesn't prolong the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + kWaitForConnection;
    for (;;) {
        if (!idle_.empty()) {
            Connection* c = idle_.back().release();
            idle_.pop_back();
            // A server that restarted or cut the connection meanwhile has
            // closed its end: reading what arrived tells without a round
            // trip, and the statement goes to a fresh connection instead of
            // failing on a dead one.
            // (The server's farewell message comes first, its end of the
            // stream with the next read.)
            if (PQconsumeInput(c->pg) && PQconsumeInput(c->pg) && PQstatus(c->pg) == CONNECTION_OK) return c;
            // Lowering the count makes room for a replacement: with three idle connections all
            // dead, the loop drops each one, `open_` goes from 3 to 0, and a new connection is
            // opened.
            delete c;
            --open_;
            continue;
        }
        if (open_ < target_.poolSize) {
            // The place is taken before the lock is let go, so that threads arriving meanwhile
            // can't open more than `poolSize`. Connecting may take seconds and must not hold up
            // threads that use or return other connections.
            ++open_;
            lk.unlock();
            auto c = openConnection();
            if (!c) {
                lk.lock();
                // Gives the place back and wakes one waiter, which can now try to connect itself.
                --open_;
                poolFree_.notify_one();
                return c.error();
            }
            return c->release();
        }
        // A timeout alone is not a failure: if a connection or a free place turned up at the last
        // moment, the loop takes it.
        if (poolFree_.wait_until(lk, deadline) == std::cv_status::timeout && idle_.empty() && open_ >= target_.poolSize)
            return core::Error("no database connection came free within " +
                               std::to_string(kWaitForConnection.count()) + " s");
    }
}

// Takes ownership back at once, so a connection that isn't put in the pool is closed on return.
// `owned` is declared before the lock and so destroyed after it, which means the closing happens
// with the pool unlocked.
void PostgresEngine::release(Connection* c) {
    std::unique_ptr<Connection> owned(c);
    // A connection the server dropped, or one left inside a transaction by a
    // failure, is closed rather than lent out again.
    bool reusable = PQstatus(c->pg) == CONNECTION_OK && PQtransactionStatus(c->pg) == PQTRANS_IDLE;
    std::lock_guard lk(poolMu_);
    if (reusable) idle_.push_back(std::move(owned));
    else --open_;
    // Wakes a waiter in both cases: it finds either the idle connection or room to open a new one.
    poolFree_.notify_one();
}

// The way statements join their thread's transaction without being told of it. The lock on the map
// ends before acquire(), which may wait for a long time while other threads need to look
// themselves up.
core::Result<PostgresEngine::Lease> PostgresEngine::lease() {
    {
        std::lock_guard lk(pinMu_);
        auto it = pinned_.find(std::this_thread::get_id());
        if (it != pinned_.end()) return Lease(*this, it->second.conn, false);
    }
    auto c = acquire();
    if (!c) return c.error();
    return Lease(*this, *c, true);
}

// Sends the text as it is, with no parameters, and accepts several statements separated by
// semicolons. A null result, as when the connection is lost, reads as a fatal error, and the
// message then comes from the connection.
core::Status PostgresEngine::exec(Connection& c, const std::string& sql) {
    std::unique_ptr<PGresult, void (*)(PGresult*)> r(PQexec(c.pg, sql.c_str()), PQclear);
    auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return core::Error(lastLine(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c.pg)));
    return std::nullopt;
}

core::Result<Rows> PostgresEngine::execPrepared(Connection& c, std::string_view sql, const std::vector<Value>& params,
                                                int64_t* changes) {
    // The cache is keyed by the translated text, so the same statement is prepared once on each
    // connection that meets it.
    std::string text = toPostgresSql(sql);
    auto it = c.prepared.find(text);
    if (it == c.prepared.end()) {
        // Entries are never removed, so the size gives an unused name: "s1" for the first, "s2"
        // for the next. A failed prepare adds no entry, and its name is free for the next try.
        std::string name = "s" + std::to_string(c.prepared.size() + 1);
        // No parameter types are given, so the server infers each from where it stands in the
        // statement.
        std::unique_ptr<PGresult, void (*)(PGresult*)> p(PQprepare(c.pg, name.c_str(), text.c_str(), 0, nullptr),
                                                         PQclear);
        if (PQresultStatus(p.get()) != PGRES_COMMAND_OK)
            return core::Error("prepare: " + lastLine(p ? PQresultErrorMessage(p.get()) : PQerrorMessage(c.pg)));
        it = c.prepared.emplace(text, name).first;
    }
    // Owns the text that `values` points into. It gets its full size up front because growing it
    // later would move the strings and leave the pointers dangling.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        // The pointer stays null, which libpq sends as NULL; an empty string gets a real pointer
        // and stays an empty string.
        if (std::holds_alternative<std::nullptr_t>(v)) continue;
        if (auto n = std::get_if<int64_t>(&v)) texts[i] = std::to_string(*n);
        else if (auto d = std::get_if<double>(&v)) {
            char buf[32];
            // 17 significant digits bring back the exact same double: 0.1 is sent as
            // 0.10000000000000001. The longest result, such as -1.7976931348623157e+308, fits the
            // buffer.
            std::snprintf(buf, sizeof buf, "%.17g", *d);
            texts[i] = buf;
        } else texts[i] = std::get<std::string>(v);
        values[i] = texts[i].c_str();
    }
    std::unique_ptr<PGresult, void (*)(PGresult*)> r(
        PQexecPrepared(c.pg, it->second.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0),
        PQclear);
    auto status = PQresultStatus(r.get());
    // Both are success: the first for a statement that returns rows, the second for one that
    // doesn't, where the row count below is 0.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return core::Error(lastLine(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c.pg)));
    Rows rows;
    const int n = PQntuples(r.get()), cols = PQnfields(r.get());
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Row row;
        for (int k = 0; k < cols; ++k) {
            std::string name = PQfname(r.get(), k);
            if (PQgetisnull(r.get(), i, k)) {
                row.set(name, nullptr);
                continue;
            }
            const char* v = PQgetvalue(r.get(), i, k);
            // Values arrive as text, and the column's type decides what they become. A type not
            // listed stays text, such as the numeric that SUM gives over a BIGINT column;
            // Row::integer() can still parse it.
            switch (PQftype(r.get(), k)) {
                case kInt2:
                case kInt4:
                case kInt8: row.set(name, static_cast<int64_t>(std::strtoll(v, nullptr, 10))); break;
                // Booleans become 1 or 0, so callers read them as integers.
                case kBool: row.set(name, static_cast<int64_t>(v[0] == 't' ? 1 : 0)); break;
                case kFloat4:
                case kFloat8: row.set(name, std::strtod(v, nullptr)); break;
                default: row.set(name, std::string(v, static_cast<size_t>(PQgetlength(r.get(), i, k))));
            }
        }
        rows.push_back(std::move(row));
    }
    if (changes) {
        // The count comes as text, "2" after an UPDATE of two rows, and is empty for a statement
        // that has none, which counts as 0.
        const char* t = PQcmdTuples(r.get());
        *changes = t && *t ? std::strtoll(t, nullptr, 10) : 0;
    }
    return rows;
}

core::Status PostgresEngine::execScript(std::string_view sql) {
    auto c = lease();
    if (!c) return c.error();
    // Not prepared, because a prepared statement can hold only one command and a script may hold
    // many.
    return exec(*c->get(), std::string(sql));
}

core::Result<Rows> PostgresEngine::step(std::string_view sql, const std::vector<Value>& params, int64_t* changes) {
    auto c = lease();
    if (!c) return c.error();
    return execPrepared(*c->get(), sql, params, changes);
}

core::Result<int64_t> PostgresEngine::insertReturningId(std::string_view sql, const std::vector<Value>& params) {
    // The clause is appended to the text, so the statement must not end in a semicolon or have a
    // RETURNING of its own.
    auto rows = step(std::string(sql) + " RETURNING id", params, nullptr);
    if (!rows) return rows.error();
    // An INSERT can succeed without adding a row, for instance with ON CONFLICT DO NOTHING.
    if (rows->empty()) return core::Error("insert: no id returned");
    return rows->front().integer("id");
}

core::Result<int64_t> PostgresEngine::schemaVersion() {
    auto has = hasTable(kVersionTable);
    if (!has) return has.error();
    // Asked first because selecting from a missing table is an error, and on PostgreSQL an error
    // inside a transaction makes the statements after it fail too. migrate() reads the version
    // inside one.
    if (!*has) return int64_t{0};
    auto rows = step(std::string("SELECT version FROM ") + kVersionTable, {}, nullptr);
    if (!rows) return rows.error();
    return rows->empty() ? 0 : rows->front().integer("version");
}

// Emptying the table before the insert keeps it at one row. The script goes through the calling
// thread's transaction if it has one, so the stamp is taken back together with the change it
// stands for.
core::Status PostgresEngine::setSchemaVersion(int64_t version) {
    return execScript(std::string("CREATE TABLE IF NOT EXISTS ") + kVersionTable + " (version BIGINT NOT NULL); " +
                      "DELETE FROM " + kVersionTable + "; INSERT INTO " + kVersionTable + " VALUES (" +
                      std::to_string(version) + ")");
}

// Looks in the current schema only, so a table of the same name elsewhere in the database doesn't
// count. The name must match as stored, which is lower case for tables created without quotes.
core::Result<bool> PostgresEngine::hasTable(const std::string& name) {
    auto rows = step("SELECT 1 AS found FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?",
                     {name}, nullptr);
    if (!rows) return rows.error();
    return !rows->empty();
}

core::Result<std::vector<std::string>> PostgresEngine::tableNames() {
    auto rows = step(
        "SELECT tablename AS name FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename <> ? "
        "ORDER BY tablename",
        {std::string(kVersionTable)}, nullptr);
    if (!rows) return rows.error();
    std::vector<std::string> names;
    for (const Row& r : *rows) names.push_back(r.text("name"));
    return names;
}

core::Status PostgresEngine::checkIntegrity() {
    // The server keeps its own files consistent; this shows that it answers.
    auto rows = step("SELECT 1 AS one", {}, nullptr);
    if (!rows) return core::Error("integrity check", rows.error());
    return std::nullopt;
}

// The thread's pin decides the kind of unit. Without one, this call takes a connection, begins a
// transaction and pins it; with one, it sets a savepoint on the pinned connection. `fn` then runs
// its statements through the usual calls, which find the connection by thread id, so work `fn`
// hands to another thread is not part of the unit.
core::Status PostgresEngine::transaction(const std::function<core::Status()>& fn) {
    const auto me = std::this_thread::get_id();
    Connection* conn = nullptr;
    int depth = 0;
    {
        std::lock_guard lk(pinMu_);
        auto it = pinned_.find(me);
        if (it != pinned_.end()) {
            conn = it->second.conn;
            depth = it->second.depth;
        }
    }
    const bool outermost = conn == nullptr;
    if (outermost) {
        auto c = acquire();
        if (!c) return c.error();
        conn = *c;
        // Every instance's write units queue on one lock, taken first, as
        // SQLite's BEGIN IMMEDIATE queues them on its file.
        if (auto st = exec(*conn, "BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(kWriteLock) + ")")) {
            // Its outcome doesn't matter: release() looks at the connection's state and closes it
            // if it is still inside a transaction.
            exec(*conn, "ROLLBACK");
            release(conn);
            return st;
        }
        std::lock_guard lk(pinMu_);
        // From here on this thread's statements use the connection. The advisory lock needs no
        // unlocking, since the server drops it when the transaction ends.
        pinned_[me] = Pin{conn, 0};
    }
    // Named by the depth found on entry: a unit directly inside the outermost is "unit1", one
    // inside that "unit2". Two units one after the other at the same depth can share a name,
    // because each is released before the next begins.
    const std::string savepoint = "unit" + std::to_string(depth);
    if (!outermost) {
        if (auto st = exec(*conn, "SAVEPOINT " + savepoint)) return st;
    }
    auto setDepth = [&](int d) {
        std::lock_guard lk(pinMu_);
        pinned_[me].depth = d;
    };
    auto finish = [&](bool commit) -> core::Status {
        core::Status st;
        if (outermost) {
            st = exec(*conn, commit ? "COMMIT" : "ROLLBACK");
            {
                // Unpinned before it is released, so that this thread's next statement can't reach
                // a connection another thread may already hold.
                std::lock_guard lk(pinMu_);
                pinned_.erase(me);
            }
            release(conn);
        } else if (commit) {
            st = exec(*conn, "RELEASE " + savepoint);
        } else {
            // Going back to a savepoint also ends the failed state an error leaves the transaction
            // in, so the outer unit can carry on. The savepoint itself survives that and is
            // dropped by the RELEASE.
            exec(*conn, "ROLLBACK TO " + savepoint);
            exec(*conn, "RELEASE " + savepoint);
        }
        return st;
    };
    core::Status result;
    setDepth(depth + 1);
    try {
        result = fn();
    } catch (...) {
        // Must come before finish(), which erases the pin of an outermost unit: setting the depth
        // afterwards would create a new entry with a null connection.
        setDepth(depth);
        finish(false);
        throw;
    }
    setDepth(depth);
    if (result) {
        // The status of the rollback is dropped, because the caller needs the error that caused
        // it.
        finish(false);
        return result;
    }
    if (auto st = finish(true)) {
        // A savepoint that couldn't be released is rolled back so that the outer unit stays
        // usable. For the outermost unit finish() has already given the connection away and must
        // not run again.
        if (!outermost) finish(false);
        return st;
    }
    return std::nullopt;
}

}  // namespace

core::Result<std::unique_ptr<Engine>> connectPostgresEngine(const PostgresTarget& target) {
    auto e = std::make_unique<PostgresEngine>(target);
    // On failure the engine is destroyed here, so a caller never gets one that hasn't reached the
    // server at least once.
    if (auto st = e->connectFirst()) return *st;
    return std::unique_ptr<Engine>(std::move(e));
}

}  // namespace db
