#pragma once
// A thin layer over unixODBC: one connection (handles freed by their owner),
// statements prepared with bound parameters only, explicit transactions,
// and a small pool. Every failure carries the driver's own diagnostic text
// ("[SQLSTATE] message" as SQLGetDiagRec reports it).
//
// Results reuse the portal's row shape (db::Row): values arrive as text or
// NULL, addressed by the lower-cased column name, and Row::integer parses
// numeric text.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "server/db/database.h"

namespace gamedb {

using Value = db::Value;
using Row = db::Row;
using Rows = db::Rows;

// How a table or column name is quoted by the server on the other end.
enum class Dialect { standard, sqlServer };

class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects with SQLDriverConnect, waiting at most `timeoutSeconds` for
    // the sign-in; statements then time out after the same span.
    static core::Result<std::unique_ptr<Connection>> open(const std::string& connectionString, int timeoutSeconds);

    core::Result<Rows> query(std::string_view sql, const std::vector<Value>& params = {});
    // Answers the number of rows changed.
    core::Result<int64_t> run(std::string_view sql, const std::vector<Value>& params = {});

    // Runs `fn` with autocommit off and commits; an error from `fn` or from
    // the commit rolls back. Not reentrant.
    core::Status transaction(const std::function<core::Status()>& fn);

    Dialect dialect() const { return dialect_; }
    const std::string& dbmsName() const { return dbms_; }
    // A statement failed in a way that leaves the link unusable (lost
    // connection): the pool drops it instead of lending it again.
    bool broken() const { return broken_; }

private:
    Connection() = default;
    core::Result<Rows> execute(std::string_view sql, const std::vector<Value>& params, int64_t* changed);

    void* env_ = nullptr;
    void* dbc_ = nullptr;
    int timeout_ = 10;
    Dialect dialect_ = Dialect::standard;
    std::string dbms_;
    bool broken_ = false;
};

// Connections to one database, at most `maxOpen` at a time. A caller waits
// for a free one up to the connection timeout. Idle connections are checked
// with a trivial query before they are lent again, so one the server closed
// while it sat idle (a restart) is replaced instead of failing the caller.
class Pool {
public:
    Pool(std::string connectionString, int timeoutSeconds, int maxOpen);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs `fn` on a lent connection.
    core::Status with(const std::function<core::Status(Connection&)>& fn);

    const std::string& connectionString() const { return conn_; }

private:
    core::Result<std::unique_ptr<Connection>> take();
    void giveBack(std::unique_ptr<Connection> c);

    std::string conn_;
    int timeout_;
    int maxOpen_;
    std::mutex mu_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;  // lent plus idle
};

}  // namespace gamedb
