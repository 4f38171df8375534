#include "server/gamedb/game_accounts.h"

namespace gamedb {

std::string containsLike(const std::string& s) {
    std::string out = "%";
    for (char ch : s) {
        if (ch == '%' || ch == '_' || ch == '\\' || ch == '[') out.push_back('\\');
        out.push_back(ch);
    }
    return out + "%";
}

namespace {

// " WHERE name or e-mail contains `search`" (empty for no search); its values go to `vals`.
std::string searchWhere(const GameTable& t, Dialect d, const std::string& search, std::vector<Value>& vals) {
    if (search.empty()) return "";
    std::string where = " WHERE " + quoted(t.account, d) + " LIKE ? ESCAPE '\\'";
    vals.push_back(containsLike(search));
    if (!t.email.empty()) {
        where += " OR " + quoted(t.email, d) + " LIKE ? ESCAPE '\\'";
        vals.push_back(containsLike(search));
    }
    return where;
}

}  // namespace

std::string GameAccounts::selectColumns(Dialect d) const {
    std::string cols = q(t_.account, d) + " AS account, " + q(t_.password, d) + " AS password, " + q(t_.status, d) +
                       " AS status, " + q(t_.point1, d) + " AS point1, " + q(t_.point2, d) + " AS point2";
    if (!t_.email.empty()) cols += ", " + q(t_.email, d) + " AS email";
    if (!t_.phone.empty()) cols += ", " + q(t_.phone, d) + " AS phone";
    return cols;
}

GameAccount GameAccounts::fromRow(const Row& r) const {
    GameAccount a;
    a.account = r.text("account");
    while (!a.account.empty() && a.account.back() == ' ') a.account.pop_back();  // CHAR(n) padding
    a.password = r.text("password");
    a.email = r.text("email");
    a.phone = r.text("phone");
    while (!a.email.empty() && a.email.back() == ' ') a.email.pop_back();
    while (!a.phone.empty() && a.phone.back() == ' ') a.phone.pop_back();
    a.status = r.integer("status", 1);
    a.point1 = r.integer("point1");
    a.point2 = r.integer("point2");
    return a;
}

core::Result<std::optional<GameAccount>> GameAccounts::find(const std::string& account) {
    std::optional<GameAccount> out;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        auto d = c.dialect();
        auto rows = c.query("SELECT " + selectColumns(d) + " FROM " + q(t_.table, d) + " WHERE " + q(t_.account, d) +
                                " = ?",
                            {account});
        if (!rows) return rows.error();
        if (!rows->empty()) out = fromRow(rows->front());
        return std::nullopt;
    });
    if (st) return core::Error("find game account", *st);
    return out;
}

core::Result<bool> GameAccounts::create(const GameAccount& a, const std::string& password) {
    bool created = false;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        auto d = c.dialect();
        std::string stored = encodePassword(t_.format, password);
        std::string cols = q(t_.account, d) + ", " + q(t_.password, d) + ", " + q(t_.status, d) + ", " +
                           q(t_.point1, d) + ", " + q(t_.point2, d);
        std::vector<Value> vals = {a.account, stored, a.status, a.point1, a.point2};
        if (!t_.password2.empty()) {
            cols += ", " + q(t_.password2, d);
            vals.push_back(stored);
        }
        if (!t_.email.empty()) {
            cols += ", " + q(t_.email, d);
            vals.push_back(a.email);
        }
        if (!t_.phone.empty()) {
            cols += ", " + q(t_.phone, d);
            vals.push_back(a.phone);
        }
        std::string marks;
        for (size_t i = 0; i < vals.size(); ++i) marks += i ? ", ?" : "?";
        return c.transaction([&]() -> core::Status {
            auto seen = c.query("SELECT " + q(t_.account, d) + " AS account FROM " + q(t_.table, d) + " WHERE " +
                                    q(t_.account, d) + " = ?",
                                {a.account});
            if (!seen) return seen.error();
            if (!seen->empty()) return std::nullopt;
            auto r = c.run("INSERT INTO " + q(t_.table, d) + " (" + cols + ") VALUES (" + marks + ")", vals);
            if (!r) return r.error();
            created = true;
            return std::nullopt;
        });
    });
    if (st) {
        // Two registrations of one name at once: the loser's insert breaks
        // the table's key; it sees the name taken on a second look.
        auto again = find(a.account);
        if (again && *again) return false;
        return core::Error("create game account", *st);
    }
    return created;
}

core::Result<bool> GameAccounts::update(const std::string& account, const AccountChange& ch) {
    bool found = false;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        auto d = c.dialect();
        std::string sets;
        std::vector<Value> vals;
        auto add = [&](const std::string& col, Value v) {
            if (col.empty()) return;
            sets += (sets.empty() ? "" : ", ") + q(col, d) + " = ?";
            vals.push_back(std::move(v));
        };
        if (ch.email) add(t_.email, *ch.email);
        if (ch.phone) add(t_.phone, *ch.phone);
        if (ch.status) add(t_.status, *ch.status);
        if (ch.point1) add(t_.point1, *ch.point1);
        if (ch.point2) add(t_.point2, *ch.point2);
        if (ch.password) add(t_.password, encodePassword(t_.format, *ch.password));
        if (ch.password2) add(t_.password2, encodePassword(t_.format, *ch.password2));
        // Nothing to write still tells whether the account exists.
        if (sets.empty()) sets = q(t_.account, d) + " = " + q(t_.account, d);
        vals.push_back(account);
        auto r = c.run("UPDATE " + q(t_.table, d) + " SET " + sets + " WHERE " + q(t_.account, d) + " = ?", vals);
        if (!r) return r.error();
        found = *r > 0;
        return std::nullopt;
    });
    if (st) return core::Error("update game account", *st);
    return found;
}

core::Result<bool> GameAccounts::remove(const std::string& account) {
    bool found = false;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        auto d = c.dialect();
        auto r = c.run("DELETE FROM " + q(t_.table, d) + " WHERE " + q(t_.account, d) + " = ?", {account});
        if (!r) return r.error();
        found = *r > 0;
        return std::nullopt;
    });
    if (st) return core::Error("delete game account", *st);
    return found;
}

core::Result<int64_t> GameAccounts::count(const std::string& search) {
    int64_t n = 0;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        auto d = c.dialect();
        std::vector<Value> vals;
        std::string sql = "SELECT COUNT(*) AS n FROM " + q(t_.table, d) + searchWhere(t_, d, search, vals);
        auto rows = c.query(sql, vals);
        if (!rows) return rows.error();
        n = rows->empty() ? 0 : rows->front().integer("n");
        return std::nullopt;
    });
    if (st) return core::Error("count game accounts", *st);
    return n;
}

core::Result<int64_t> GameAccounts::countActive() {
    int64_t n = 0;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        auto d = c.dialect();
        auto rows = c.query("SELECT COUNT(*) AS n FROM " + q(t_.table, d) + " WHERE " + q(t_.status, d) + " = 1");
        if (!rows) return rows.error();
        n = rows->empty() ? 0 : rows->front().integer("n");
        return std::nullopt;
    });
    if (st) return core::Error("count game accounts", *st);
    return n;
}

core::Result<std::vector<GameAccount>> GameAccounts::list(const std::string& search, int64_t limit, int64_t offset) {
    std::vector<GameAccount> out;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        auto d = c.dialect();
        std::vector<Value> vals;
        std::string sql = "SELECT " + selectColumns(d) + " FROM " + q(t_.table, d) + searchWhere(t_, d, search, vals);
        // OFFSET … FETCH is understood by SQL Server 2012+ and PostgreSQL alike.
        sql += " ORDER BY " + q(t_.account, d) + " OFFSET ? ROWS FETCH NEXT ? ROWS ONLY";
        vals.push_back(offset);
        vals.push_back(limit);
        auto rows = c.query(sql, vals);
        if (!rows) return rows.error();
        for (const auto& r : *rows) out.push_back(fromRow(r));
        return std::nullopt;
    });
    if (st) return core::Error("list game accounts", *st);
    return out;
}

core::Status GameAccounts::ensureLedger(Connection& c) {
    std::lock_guard lk(ledgerMu_);
    if (ledgerReady_) return std::nullopt;
    auto d = c.dialect();
    auto exists = [&] { return c.query("SELECT COUNT(*) AS n FROM " + q(t_.ledger, d) + " WHERE 1 = 0").ok(); };
    if (!exists()) {
        auto r = c.run("CREATE TABLE " + q(t_.ledger, d) +
                       " (reference VARCHAR(64) NOT NULL PRIMARY KEY, account VARCHAR(64) NOT NULL, "
                       "currency_column VARCHAR(128) NOT NULL, amount BIGINT NOT NULL, created_at BIGINT NOT NULL)");
        // Another portal process may have made it a moment ago.
        if (!r && !exists()) return core::Error("create the credit ledger " + t_.ledger, r.error());
    }
    ledgerReady_ = true;
    return std::nullopt;
}

core::Result<CreditResult> GameAccounts::credit(const std::string& reference, const std::string& account,
                                                int pointColumn, int64_t amount, int64_t now) {
    const std::string& column = pointColumn == 2 ? t_.point2 : t_.point1;
    CreditResult result = CreditResult::credited;
    auto st = pool_->with([&](Connection& c) -> core::Status {
        if (auto e = ensureLedger(c)) return e;
        auto d = c.dialect();
        return c.transaction([&]() -> core::Status {
            auto seen = c.query("SELECT reference FROM " + q(t_.ledger, d) + " WHERE reference = ?", {reference});
            if (!seen) return seen.error();
            if (!seen->empty()) {
                result = CreditResult::alreadyCredited;
                return std::nullopt;
            }
            // The ledger row first: a second delivery of the same reference
            // running at this moment waits on its key and then fails.
            auto led = c.run("INSERT INTO " + q(t_.ledger, d) +
                                 " (reference, account, currency_column, amount, created_at) VALUES (?, ?, ?, ?, ?)",
                             {reference, account, column, amount, now});
            if (!led) return led.error();
            auto up = c.run("UPDATE " + q(t_.table, d) + " SET " + q(column, d) + " = " + q(column, d) +
                                " + ? WHERE " + q(t_.account, d) + " = ?",
                            {amount, account});
            if (!up) return up.error();
            if (*up != 1) return core::Error("no game account \"" + account + "\"");
            return std::nullopt;
        });
    });
    if (st) return core::Error("credit " + reference, *st);
    return result;
}

core::Result<int64_t> GameAccounts::probe(Connection& c, const GameTable& t) {
    auto one = c.query("SELECT 1 AS one");
    if (!one) return one.error();
    auto rows = c.query("SELECT COUNT(*) AS n FROM " + quoted(t.table, c.dialect()));
    if (!rows) return core::Error("bảng " + t.table, rows.error());
    return rows->empty() ? 0 : rows->front().integer("n");
}

}  // namespace gamedb
