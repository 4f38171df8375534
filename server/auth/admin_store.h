#pragma once
// Console accounts in the database. Rows carry `id`, `username`,
// `created_at`, `last_login_at` (NULL before the first sign-in), and
// `password_hash` where named.
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace auth {

class AdminStore {
public:
    explicit AdminStore(db::Database& db) : db_(db) {}

    // With `password_hash`, for signing in.
    core::Result<std::optional<db::Row>> byName(const std::string& username);
    core::Result<std::optional<db::Row>> byId(int64_t id);
    core::Result<std::optional<std::string>> passwordHash(int64_t id);
    core::Status create(const std::string& username, const std::string& passwordHash, int64_t createdAt);
    core::Status setPasswordHash(int64_t id, const std::string& hash);
    core::Status setLastLogin(int64_t id, int64_t at);
    core::Result<int64_t> count();

private:
    db::Database& db_;
};

}  // namespace auth
