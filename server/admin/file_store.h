#pragma once
// The console's uploaded files as recorded in the database (the bytes live
// under uploads/files). Rows carry `id`, `name`, `stored_path`, `size`,
// `created_at`.
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace admin {

class FileStore {
public:
    explicit FileStore(db::Database& db) : db_(db) {}

    // Newest first.
    core::Result<db::Rows> all();
    core::Result<std::optional<db::Row>> byId(int64_t id);
    core::Status add(const std::string& name, const std::string& storedPath, int64_t size, int64_t createdAt);
    core::Status remove(int64_t id);

private:
    db::Database& db_;
};

}  // namespace admin
