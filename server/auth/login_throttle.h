#pragma once
// Limits attempts at something expensive and guessable (a password check, a
// registration), counted per account name and per client address within a
// sliding window. The counts live in the portal database, so every instance
// serving it sees the same ones, and a restart keeps them. Thread-safe.
#include <cstdint>
#include <functional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace auth {

class LoginThrottle {
public:
    struct Limits {
        int perAccount = 5;    // attempts on one account (any address); 0: not limited
        int perAddress = 20;   // attempts from one address (any account); 0: not limited
        int64_t window = 600;  // seconds
    };
    LoginThrottle(db::Database& db, std::function<int64_t()> clock, Limits limits)
        : db_(db), now_(std::move(clock)), limits_(limits) {}

    // Checks and counts one attempt in one write transaction, before the
    // slow work runs, so parallel attempts (on any instance) cannot all pass
    // the check before any is counted. False while either count is at its
    // limit: nothing is counted and the attempt must be refused without
    // doing the work. An error when the database cannot be read or written.
    core::Result<bool> begin(const std::string& scope, const std::string& account, const std::string& address);
    // The attempt begun for `account` from `address` succeeded: the
    // account's count is cleared and the attempt stops counting for the
    // address. A failure is reported on standard error and otherwise
    // ignored: it must not fail the sign-in that succeeded.
    void succeeded(const std::string& scope, const std::string& account, const std::string& address);

private:
    db::Database& db_;
    std::function<int64_t()> now_;
    Limits limits_;
};

}  // namespace auth
