#pragma once
// Player accounts kept in the game's own account table, reached over ODBC.
// Every statement is prepared with bound values; the table and column names
// come from a GameTable whose names were checked, and are quoted.
// Thread-safe (each call borrows a pooled connection).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "server/gamedb/game_table.h"
#include "server/gamedb/odbc.h"

namespace gamedb {

struct GameAccount {
    std::string account;
    std::string password;  // the stored form (see PasswordFormat)
    std::string email, phone;
    int64_t status = 1;  // 1 active, 0 locked
    int64_t point1 = 0, point2 = 0;
};

// A change to an existing account; unset fields stay as they are.
struct AccountChange {
    std::optional<std::string> email, phone;
    std::optional<int64_t> status, point1, point2;
    std::optional<std::string> password, password2;  // plain text; written in the game's form
};

enum class CreditResult { credited, alreadyCredited };

class GameAccounts {
public:
    GameAccounts(std::shared_ptr<Pool> pool, GameTable table) : pool_(std::move(pool)), t_(std::move(table)) {}

    const GameTable& table() const { return t_; }

    core::Result<std::optional<GameAccount>> find(const std::string& account);
    // False when the name is taken. `password` is plain text.
    core::Result<bool> create(const GameAccount& account, const std::string& password);
    // False when there is no such account.
    core::Result<bool> update(const std::string& account, const AccountChange& change);
    core::Result<bool> remove(const std::string& account);
    // Accounts whose name (or e-mail) contains `search`; empty: all.
    core::Result<int64_t> count(const std::string& search = "");
    core::Result<int64_t> countActive();
    core::Result<std::vector<GameAccount>> list(const std::string& search, int64_t limit, int64_t offset);

    // Adds `amount` to point column 1 or 2 of `account` in one transaction
    // with the ledger row `reference`: a reference already in the ledger
    // credits nothing (alreadyCredited). An unknown account is an error and
    // credits nothing.
    core::Result<CreditResult> credit(const std::string& reference, const std::string& account, int pointColumn,
                                      int64_t amount, int64_t now);

    // A trivial query and the account table's row count, on a connection of
    // its own (the console's connection test).
    static core::Result<int64_t> probe(Connection& c, const GameTable& t);

private:
    std::string q(const std::string& name, Dialect d) const { return quoted(name, d); }
    std::string selectColumns(Dialect d) const;
    GameAccount fromRow(const Row& r) const;
    core::Status ensureLedger(Connection& c);

    std::shared_ptr<Pool> pool_;
    GameTable t_;
    bool ledgerReady_ = false;
    std::mutex ledgerMu_;
};

// LIKE pattern for "contains `s`" literally, with `\` as the escape
// character ("%", "_", "\" and SQL Server's "[" escaped).
std::string containsLike(const std::string& s);

}  // namespace gamedb
