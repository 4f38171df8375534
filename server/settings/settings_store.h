#pragma once
// Key/value settings grouped by scope ("web", "app", "payment", ...), each
// value kept as JSON text so every scope can hold the types it needs.
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "server/db/database.h"

namespace settings {

class SettingsStore {
public:
    explicit SettingsStore(db::Database& db) : db_(db) {}

    std::optional<core::Json> get(const std::string& scope, const std::string& key);
    // Text of a string value, else `fallback`.
    std::string text(const std::string& scope, const std::string& key, const std::string& fallback = "");
    core::Status set(const std::string& scope, const std::string& key, const core::Json& value);
    core::Status erase(const std::string& scope, const std::string& key);
    // Every key of a scope, in key order.
    core::Result<core::Json> all(const std::string& scope);

private:
    db::Database& db_;
};

}  // namespace settings
