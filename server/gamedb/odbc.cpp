/*
 * Runs SQL over ODBC and lends connections to callers from a bounded pool. Pool::with takes a
 * connection, hands it to the callback and gives it back; inside, query and run both go through
 * execute, which prepares, binds, executes and fetches everything as text. Failures are turned
 * into driver text by diagnostics, and a SQLSTATE that means a lost link sets broken_, which the
 * pool reads to drop the connection. The pool's mutex guards its idle list and open count, but it
 * isn't held while a connection is being opened, probed or used.
 */
#include "server/gamedb/odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace gamedb {

namespace {

// The diagnostic records of a handle, joined: "[08001] could not connect ...".
std::string diagnostics(SQLSMALLINT type, SQLHANDLE h, std::string* firstState = nullptr) {
    std::string out;
    // ODBC numbers diagnostic records from 1. The loop ends at the first missing record, and eight
    // is the cap.
    for (SQLSMALLINT i = 1; i <= 8; ++i) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[1024] = {0};
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        // Keeps the SQLSTATE of the first record only; callers pass an empty string and hand the
        // result to linkLost.
        if (firstState && firstState->empty()) *firstState = reinterpret_cast<char*>(state);
        std::string text(reinterpret_cast<char*>(msg));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        std::string record = "[";
        record += reinterpret_cast<char*>(state);
        record += "] ";
        record += text;
        // Some drivers (FreeTDS) report one failure twice.
        if (out.find(record) != std::string::npos) continue;
        if (!out.empty()) out += "; ";
        out += record;
    }
    return out.empty() ? "unknown ODBC error" : out;
}

// SQLSTATE classes that mean the link itself is gone.
bool linkLost(const std::string& state) {
    // Matches the whole 08 class by prefix, plus the connection timeout HYT01 and PostgreSQL's
    // 57P01. A plain query timeout, HYT00, isn't listed, so the connection stays in use after one.
    return state.rfind("08", 0) == 0 || state == "HYT01" || state == "57P01";
}

std::string lower(std::string s) {
    for (auto& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

}  // namespace

// ODBC demands this order: disconnect, free the connection, then free the environment it was
// allocated from.
Connection::~Connection() {
    if (dbc_) {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

core::Result<std::unique_ptr<Connection>> Connection::open(const std::string& connectionString, int timeoutSeconds) {
    std::unique_ptr<Connection> c(new Connection());
    c->timeout_ = std::max(1, timeoutSeconds);
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return core::Error("ODBC: cannot allocate an environment (is unixODBC installed?)");
    // Handles are stored as soon as they exist, so an early return lets the destructor free
    // whatever was allocated.
    c->env_ = env;
    // The version must be set before a connection handle can be allocated from this environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        return core::Error("ODBC: " + diagnostics(SQL_HANDLE_ENV, env));
    c->dbc_ = dbc;
    auto seconds = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(c->timeout_));
    // Set before connecting, as the login timeout has no effect on a connection already made.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, seconds, 0);
    SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, seconds, 0);
    SQLCHAR out[2048];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr,
                                    reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                                    static_cast<SQLSMALLINT>(connectionString.size()), out, sizeof out, &outLen,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        std::string text = diagnostics(SQL_HANDLE_DBC, dbc);
        // Never connected, so the handle is freed here and dbc_ cleared; otherwise the destructor
        // would disconnect and free it a second time.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        c->dbc_ = nullptr;
        return core::Error(text);
    }
    char name[256] = {0};
    SQLSMALLINT nameLen = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &nameLen))) c->dbms_ = name;
    // Recognised by the product name the driver reports, in any case. If the name can't be read,
    // dbms_ stays empty and the dialect stays standard.
    if (lower(c->dbms_).find("sql server") != std::string::npos) c->dialect_ = Dialect::sqlServer;
    return c;
}

// Shared path of query and run. `changed` may be null, in which case rows are not counted.
// Parameters are bound by position, the first value going to the first marker.
core::Result<Rows> Connection::execute(std::string_view sql, const std::vector<Value>& params, int64_t* changed) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) {
        std::string state;
        std::string text = diagnostics(SQL_HANDLE_DBC, dbc_, &state);
        if (linkLost(state)) broken_ = true;
        return core::Error(text);
    }
    // Frees the statement on every way out, including the error returns in the middle of a fetch.
    struct Free {
        SQLHSTMT h;
        ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    } guard{st};
    // Builds the error while the statement handle is still alive, because the guard frees it, and
    // its diagnostics with it, on return.
    auto fail = [&](SQLSMALLINT type, SQLHANDLE h) -> core::Error {
        std::string state;
        std::string text = diagnostics(type, h, &state);
        if (linkLost(state)) broken_ = true;
        return core::Error(text);
    };
    SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout_)), 0);
    std::string text(sql);
    if (!SQL_SUCCEEDED(SQLPrepare(st, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()))))
        return fail(SQL_HANDLE_STMT, st);

    // The bound buffers must stay put until SQLExecute returns.
    std::vector<int64_t> ints(params.size());
    std::vector<double> reals(params.size());
    std::vector<SQLLEN> lengths(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        SQLUSMALLINT n = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc;
        const Value& v = params[i];
        if (auto p = std::get_if<int64_t>(&v)) {
            ints[i] = *p;
            lengths[i] = 0;
            rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints[i], 0, &lengths[i]);
        } else if (auto d = std::get_if<double>(&v)) {
            reals[i] = *d;
            lengths[i] = 0;
            rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &reals[i], 0, &lengths[i]);
        } else if (auto s = std::get_if<std::string>(&v)) {
            // Strings are bound in place without a copy, so `params` must stay unchanged until
            // SQLExecute returns. The explicit length lets text hold zero bytes.
            lengths[i] = static_cast<SQLLEN>(s->size());
            // A column size of 0 can be refused by drivers, so an empty string is declared with
            // size 1 while its length stays 0.
            rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(1, s->size()), 0,
                                  const_cast<char*>(s->data()), static_cast<SQLLEN>(s->size()), &lengths[i]);
        } else {
            // The length slot doubles as the null indicator; with SQL_NULL_DATA the missing buffer
            // isn't read.
            lengths[i] = SQL_NULL_DATA;
            rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &lengths[i]);
        }
        if (!SQL_SUCCEEDED(rc)) return fail(SQL_HANDLE_STMT, st);
    }
    SQLRETURN rc = SQLExecute(st);
    if (rc == SQL_NO_DATA) {  // an UPDATE or DELETE that touched no row
        if (changed) *changed = 0;
        return Rows{};
    }
    if (!SQL_SUCCEEDED(rc)) return fail(SQL_HANDLE_STMT, st);
    if (changed) {
        SQLLEN count = 0;
        SQLRowCount(st, &count);
        *changed = count < 0 ? 0 : count;
    }
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    Rows rows;
    // Statements without a result set, such as an UPDATE, end here, since fetching from them would
    // be an error.
    if (cols == 0) return rows;
    std::vector<std::string> names(cols);
    for (SQLSMALLINT c = 1; c <= cols; ++c) {
        // Column numbers start at 1 in ODBC, hence c - 1 in the vector. Names longer than 255
        // bytes are cut.
        SQLCHAR name[256] = {0};
        SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(st, c, name, sizeof name, &len, &type, &size, &digits, &nullable);
        names[c - 1] = lower(reinterpret_cast<char*>(name));
    }
    while (true) {
        rc = SQLFetch(st);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return fail(SQL_HANDLE_STMT, st);
        Row row;
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
            std::string value;
            bool isNull = false;
            char buf[512];
            // Reads a value piece by piece. A 1200-byte text arrives as 511, 511 and 178 bytes:
            // the first two calls return SQL_SUCCESS_WITH_INFO for truncation, the last
            // SQL_SUCCESS, which ends the loop.
            while (true) {
                SQLLEN ind = 0;
                SQLRETURN g = SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                if (g == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(g)) return fail(SQL_HANDLE_STMT, st);
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                // A truncated part fills the buffer less its terminator.
                size_t got = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))
                                 ? sizeof buf - 1
                                 : static_cast<size_t>(ind);
                value.append(buf, got);
                if (g == SQL_SUCCESS) break;
            }
            if (isNull) row.set(names[c - 1], nullptr);
            else row.set(names[c - 1], value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

core::Result<Rows> Connection::query(std::string_view sql, const std::vector<Value>& params) {
    return execute(sql, params, nullptr);
}

// The rows are discarded; the count comes back through `changed` and is 0 when the driver can't
// tell.
core::Result<int64_t> Connection::run(std::string_view sql, const std::vector<Value>& params) {
    int64_t changed = 0;
    auto r = execute(sql, params, &changed);
    if (!r) return r.error();
    return changed;
}

// fn gets no connection argument, so it must run its statements on this same object to be part of
// the transaction.
core::Status Connection::transaction(const std::function<core::Status()>& fn) {
    // ODBC has no begin call: with autocommit off, the next statement opens the transaction.
    auto autocommit = [&](bool on) {
        return SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    };
    if (!SQL_SUCCEEDED(autocommit(false))) {
        std::string state;
        std::string text = diagnostics(SQL_HANDLE_DBC, dbc_, &state);
        if (linkLost(state)) broken_ = true;
        return core::Error("begin transaction", core::Error(text));
    }
    core::Status st = fn();
    if (!st) {
        if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT))) {
            std::string state;
            std::string text = diagnostics(SQL_HANDLE_DBC, dbc_, &state);
            if (linkLost(state)) broken_ = true;
            st = core::Error("commit", core::Error(text));
        }
    }
    if (st) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    // A connection stuck without autocommit would leave the next borrower's writes uncommitted, so
    // it is marked broken and the pool drops it.
    if (!SQL_SUCCEEDED(autocommit(true))) broken_ = true;
    return st;
}

Pool::Pool(std::string connectionString, int timeoutSeconds, int maxOpen)
    : conn_(std::move(connectionString)), timeout_(std::max(1, timeoutSeconds)), maxOpen_(std::max(1, maxOpen)) {}

Pool::~Pool() = default;

// Prefers an idle connection, then opens a new one, then waits. The deadline is fixed once, so
// repeated wake-ups don't lengthen the wait, though a probe or sign-in can add its own time.
core::Result<std::unique_ptr<Connection>> Pool::take() {
    std::unique_lock lk(mu_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_);
    while (true) {
        while (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            // The probe is a network round trip, so the lock is let go. The connection is already
            // off the idle list, and open_ still counts it.
            lk.unlock();
            bool alive = c->query("SELECT 1").ok() && !c->broken();
            lk.lock();
            if (alive) return c;
            --open_;
        }
        if (open_ < maxOpen_) {
            // Claims the slot before unlocking; otherwise several callers could pass the check
            // together and exceed maxOpen_.
            ++open_;
            lk.unlock();
            auto c = Connection::open(conn_, timeout_);
            if (!c) {
                lk.lock();
                // Returns the claimed slot and wakes one waiter, who may now try to open its own.
                --open_;
                freed_.notify_one();
                return c.error();
            }
            return c;
        }
        // The state is checked again after a timeout, so a connection returned right at the
        // deadline is still used.
        if (freed_.wait_until(lk, deadline) == std::cv_status::timeout && idle_.empty() && open_ >= maxOpen_)
            return core::Error("all " + std::to_string(maxOpen_) + " game database connections are busy");
    }
}

void Pool::giveBack(std::unique_ptr<Connection> c) {
    std::lock_guard lk(mu_);
    // Dropping a broken connection frees a slot rather than filling the idle list. Either outcome
    // lets a waiter proceed, so one is notified both times.
    if (c->broken()) --open_;
    else idle_.push_back(std::move(c));
    freed_.notify_one();
}

// The reference lent to fn is valid only during the call. Calling with again from inside fn needs
// a second connection, and with maxOpen 1 it waits out the timeout and fails.
core::Status Pool::with(const std::function<core::Status(Connection&)>& fn) {
    auto c = take();
    if (!c) return c.error();
    core::Status st = fn(**c);
    giveBack(std::move(*c));
    return st;
}

}  // namespace gamedb
