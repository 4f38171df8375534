/*
 * Reads and writes the admins table through single parameterised statements, with no state beyond
 * the database reference. Lookups return a Result around an optional, so callers must tell a
 * failed query from a missing row; writes return a Status that is empty on success.
 */
#include "server/auth/admin_store.h"

#include "server/db/store_support.h"

namespace auth {

core::Result<std::optional<db::Row>> AdminStore::byName(const std::string& username) {
    return db_.one("SELECT id, username, password_hash, created_at, last_login_at FROM admins WHERE username = ?",
                   {username});
}

// Leaves password_hash out of the row, so reading that column needs byName or passwordHash.
core::Result<std::optional<db::Row>> AdminStore::byId(int64_t id) {
    return db_.one("SELECT id, username, created_at, last_login_at FROM admins WHERE id = ?", {id});
}

core::Result<std::optional<std::string>> AdminStore::passwordHash(int64_t id) {
    auto row = db_.one("SELECT password_hash FROM admins WHERE id = ?", {id});
    if (!row) return row.error();
    // No such admin is a successful answer with an empty optional, not an error.
    if (!*row) return std::optional<std::string>();
    return std::optional<std::string>((*row)->text("password_hash"));
}

core::Status AdminStore::create(const std::string& username, const std::string& passwordHash, int64_t createdAt) {
    return db::succeeded(db_.run("INSERT INTO admins(username, password_hash, created_at) VALUES (?, ?, ?)",
                                 {username, passwordHash, createdAt}));
}

// An id that matches no row is not an error in SQL: the update simply changes nothing.
core::Status AdminStore::setPasswordHash(int64_t id, const std::string& hash) {
    return db::succeeded(db_.run("UPDATE admins SET password_hash = ? WHERE id = ?", {hash, id}));
}

core::Status AdminStore::setLastLogin(int64_t id, int64_t at) {
    return db::succeeded(db_.run("UPDATE admins SET last_login_at = ? WHERE id = ?", {at, id}));
}

core::Result<int64_t> AdminStore::count() { return db::countOf(db_, "SELECT COUNT(*) AS n FROM admins"); }

}  // namespace auth
