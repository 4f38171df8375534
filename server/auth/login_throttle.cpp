/*
 * Keeps attempt counts in sign_in_attempts, where a row holds the number of attempts for one
 * scope, key and expiry second. A caller runs begin before the costly work and succeeded after it
 * went well; an attempt that fails needs no further call, as it is already counted.
 */
#include "server/auth/login_throttle.h"

#include <iostream>

#include "core/text.h"
#include "server/db/store_support.h"

namespace auth {

namespace {

// The prefixes keep an account named like an address from sharing that address's key. Case and
// outer spaces are dropped, so " An " and "an" both become "a|an".
std::string accountKey(const std::string& account) { return "a|" + core::toLower(core::trim(account)); }
std::string addressKey(const std::string& address) { return "ip|" + address; }

// Attempts still counting under `key` at `now`.
core::Result<int64_t> countOf(db::Database& db, const std::string& scope, const std::string& key, int64_t now) {
    // SUM over no rows is NULL, hence the COALESCE to 0. A row expiring exactly at now no longer
    // counts, which matches the sweep in begin.
    return db::countOf(db,
                       "SELECT COALESCE(SUM(n), 0) AS n FROM sign_in_attempts"
                       " WHERE scope = ? AND key = ? AND expires_at > ?",
                       {scope, key, now});
}

// Attempts with the same expiry second share a row: with a window of 600, two at time 1000 give
// one row expiring at 1600 with n = 2.
core::Status count(db::Database& db, const std::string& scope, const std::string& key, int64_t expires) {
    return db::succeeded(db.run("INSERT INTO sign_in_attempts (scope, key, expires_at, n) VALUES (?, ?, ?, 1)"
                                " ON CONFLICT (scope, key, expires_at) DO UPDATE SET n = sign_in_attempts.n + 1",
                                {scope, key, expires}));
}

}  // namespace

core::Result<bool> LoginThrottle::begin(const std::string& scope, const std::string& account,
                                        const std::string& address) {
    const int64_t now = now_();
    const std::string a = accountKey(account);
    const std::string ip = addressKey(address);
    bool allowed = false;
    auto st = db_.transaction([&]() -> core::Status {
        // Names are chosen by callers: every attempt sweeps what has expired
        // (of any scope and key), so guessing many names cannot grow the
        // table without bound, and each row is deleted once.
        if (auto r = db_.run("DELETE FROM sign_in_attempts WHERE expires_at <= ?", {now}); !r) return r.error();
        // Both limits are checked before either count is raised, so a refused attempt adds nothing
        // and does not prolong the block. A limit of 0 is skipped here and is not counted below
        // either.
        for (const auto& [key, limit] : {std::pair{&a, limits_.perAccount}, std::pair{&ip, limits_.perAddress}}) {
            if (limit <= 0) continue;
            auto n = countOf(db_, scope, *key, now);
            if (!n) return n.error();
            // Ends the transaction without an error but with allowed still false, which is how a
            // refusal differs from a database failure.
            if (*n >= limit) return std::nullopt;
        }
        const int64_t expires = now + limits_.window;
        if (limits_.perAccount > 0)
            if (auto e = count(db_, scope, a, expires)) return e;
        if (limits_.perAddress > 0)
            if (auto e = count(db_, scope, ip, expires)) return e;
        allowed = true;
        return std::nullopt;
    });
    if (st) return core::Error("sign-in attempts", *st);
    return allowed;
}

void LoginThrottle::succeeded(const std::string& scope, const std::string& account, const std::string& address) {
    const std::string ip = addressKey(address);
    auto st = db_.transaction([&]() -> core::Status {
        // Drops the account's rows for this scope whatever their expiry, so earlier failures are
        // forgiven too. The address loses only one attempt, so one good sign-in does not wipe out
        // its failures on other accounts.
        if (auto r = db_.run("DELETE FROM sign_in_attempts WHERE scope = ? AND key = ?", {scope, accountKey(account)});
            !r)
            return r.error();
        // The newest attempt from the address is the one that succeeded.
        if (auto r = db_.run("UPDATE sign_in_attempts SET n = n - 1 WHERE scope = ? AND key = ? AND expires_at ="
                             " (SELECT MAX(expires_at) FROM sign_in_attempts WHERE scope = ? AND key = ?)",
                             {scope, ip, scope, ip});
            !r)
            return r.error();
        // Removes a row whose last attempt was just taken back: n = 1 drops to 0 and goes, while n
        // = 3 stays as 2.
        return db::succeeded(
            db_.run("DELETE FROM sign_in_attempts WHERE scope = ? AND key = ? AND n <= 0", {scope, ip}));
    });
    if (st) std::cerr << "tavrin-portal: sign-in attempts: " << st->text() << "\n";
}

}  // namespace auth
