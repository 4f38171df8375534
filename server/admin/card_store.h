#pragma once
// Scratch-card types in the database. Rows carry `id`, `card_key`,
// `card_name`, `rate` (percent credited), `status` (0 open, 1 paused).
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace admin {

struct CardFields {
    std::string key, name;
    int64_t rate = 100, status = 0;
};

class CardStore {
public:
    explicit CardStore(db::Database& db) : db_(db) {}

    core::Result<db::Rows> all();
    core::Result<std::optional<db::Row>> byId(int64_t id);
    // An open card type by key.
    core::Result<std::optional<db::Row>> open(const std::string& key);
    // Fails when the key is taken.
    core::Status create(const CardFields& c);
    core::Status update(int64_t id, const CardFields& c);
    core::Result<bool> remove(int64_t id);

private:
    db::Database& db_;
};

}  // namespace admin
