/*
 * Runs the SQL for the users table, with values bound as parameters rather than joined into the
 * text. Lookups answer on two levels: the outer Result holds a database error, the inner optional
 * is empty when no row matches. Writes reduce the database's answer to a Status. Reads that feed
 * account records share one column list, while sign-in and contact lookups select just what they
 * need.
 */
#include "server/users/user_store.h"

#include "server/db/like_pattern.h"
#include "server/db/store_support.h"

namespace users {

namespace {
// userJson and the link rows read these columns by name, so removing one breaks them. The password
// hashes are left out, which keeps them from rows made for answers.
constexpr const char* kColumns =
    "id, account, email, phone, n_ext_point, n_ext_point1, n_ext_point2, tien_that, created_at";

using db::countOf;
}  // namespace

core::Result<std::optional<db::Row>> UserStore::byId(int64_t id) {
    return db_.one(std::string("SELECT ") + kColumns + " FROM users WHERE id = ?", {id});
}

core::Result<std::optional<db::Row>> UserStore::byAccount(const std::string& account) {
    return db_.one(std::string("SELECT ") + kColumns + " FROM users WHERE account = ?", {account});
}

// The one query here that reads password_hash. The lock state comes in the same row, so signing in
// needs no second lookup.
core::Result<std::optional<db::Row>> UserStore::credentials(const std::string& account) {
    return db_.one("SELECT id, password_hash, n_ext_point FROM users WHERE account = ?", {account});
}

core::Result<std::optional<db::Row>> UserStore::contact(int64_t id) {
    return db_.one("SELECT email, phone FROM users WHERE id = ?", {id});
}

core::Result<std::optional<int64_t>> UserStore::idOf(const std::string& account) {
    auto row = db_.one("SELECT id FROM users WHERE account = ?", {account});
    if (!row) return row.error();
    if (!*row) return std::optional<int64_t>();
    return std::optional<int64_t>((*row)->integer("id"));
}

core::Result<bool> UserStore::exists(int64_t id) {
    auto row = db_.one("SELECT id FROM users WHERE id = ?", {id});
    if (!row) return row.error();
    return row->has_value();
}

// The values must stay in the order of the column list. tien_that is not listed, so a new row
// takes the column's default. users::linkOf counts on a duplicate name failing here instead of
// replacing the row.
core::Status UserStore::create(const NewUser& u) {
    return db::succeeded(db_.run(
        "INSERT INTO users(account, password_hash, password2_hash, email, phone, n_ext_point, n_ext_point1, "
        "n_ext_point2, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {u.account, u.passwordHash, u.password2Hash, u.email, u.phone, u.status, u.point1, u.point2, u.createdAt}));
}

// total counts all matches, not just the rows of this page, so callers can work out the number of
// pages.
core::Result<UserPage> UserStore::search(const std::string& q, int64_t limit, int64_t offset) {
    std::string where = q.empty() ? "" : " WHERE account LIKE ? ESCAPE '\\' OR email LIKE ? ESCAPE '\\'";
    std::vector<db::Value> params;
    // The pattern is bound twice because the WHERE text has two placeholders, one for the name and
    // one for the e-mail. An empty q has neither.
    if (!q.empty()) params = {portal::containsPattern(q), portal::containsPattern(q)};
    auto total = countOf(db_, "SELECT COUNT(*) AS n FROM users" + where, params);
    if (!total) return total.error();
    // limit and offset join only after the count, whose statement has no placeholders for them.
    // With a search text the count binds two values and the page query four.
    params.push_back(limit);
    params.push_back(offset);
    auto rows = db_.query(std::string("SELECT ") + kColumns + " FROM users" + where + " ORDER BY id LIMIT ? OFFSET ?",
                          params);
    if (!rows) return rows.error();
    return UserPage{std::move(*rows), *total};
}

// Overwrites all five columns, so the caller must fill in the current values of fields it does not
// mean to change. A UserChange left at its defaults would set status 1, zero both points and empty
// the e-mail and phone.
core::Status UserStore::update(int64_t id, const UserChange& c) {
    return db::succeeded(db_.run(
        "UPDATE users SET email = ?, phone = ?, n_ext_point = ?, n_ext_point1 = ?, n_ext_point2 = ? WHERE id = ?",
        {c.email, c.phone, c.status, c.point1, c.point2, id}));
}

core::Status UserStore::setEmail(int64_t id, const std::string& email) {
    return db::succeeded(db_.run("UPDATE users SET email = ? WHERE id = ?", {email, id}));
}

core::Status UserStore::setPasswordHash(int64_t id, const std::string& hash) {
    return db::succeeded(db_.run("UPDATE users SET password_hash = ? WHERE id = ?", {hash, id}));
}

core::Status UserStore::setPassword2Hash(int64_t id, const std::string& hash) {
    return db::succeeded(db_.run("UPDATE users SET password2_hash = ? WHERE id = ?", {hash, id}));
}

core::Status UserStore::remove(int64_t id) {
    return db_.transaction([&]() -> core::Status {
        // Sessions are matched by kind as well as id, so a session of another kind with the same
        // subject number is kept.
        if (auto r = db_.run("DELETE FROM sessions WHERE kind = 'player' AND subject_id = ?", {id}); !r)
            return r.error();
        return db::succeeded(db_.run("DELETE FROM users WHERE id = ?", {id}));
    });
}

// The sum is done inside the UPDATE, so two credits at once cannot overwrite each other: 7000 plus
// 500 and 200 ends at 7700 in either order. A value other than Point2 goes to n_ext_point1, so a
// new Balance needs its own statement.
core::Status UserStore::credit(int64_t id, Balance balance, int64_t amount, int64_t paid) {
    // The balance selects one of two fixed statements; it never becomes SQL text.
    const char* sql = balance == Balance::Point2
                          ? "UPDATE users SET n_ext_point2 = n_ext_point2 + ?, tien_that = tien_that + ? WHERE id = ?"
                          : "UPDATE users SET n_ext_point1 = n_ext_point1 + ?, tien_that = tien_that + ? WHERE id = ?";
    return db::succeeded(db_.run(sql, {amount, paid, id}));
}

core::Result<int64_t> UserStore::count() { return countOf(db_, "SELECT COUNT(*) AS n FROM users"); }

// Counts status 1 exactly, which includes link rows made by linkOf, since NewUser starts with that
// status.
core::Result<int64_t> UserStore::countActive() {
    return countOf(db_, "SELECT COUNT(*) AS n FROM users WHERE n_ext_point = 1");
}

}  // namespace users
