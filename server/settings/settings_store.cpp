/*
 * Stores each setting as one row of JSON text, written by `set` and parsed again by `get` and
 * `all`. Scope and key together identify a row, so different scopes can reuse a key name.
 */
#include "server/settings/settings_store.h"

namespace settings {

// A missing key, a failed query and unreadable JSON all come back empty; use `all` where a
// database error must be noticed.
std::optional<core::Json> SettingsStore::get(const std::string& scope, const std::string& key) {
    auto row = db_.one("SELECT value FROM settings WHERE scope = ? AND key = ?", {scope, key});
    if (!row || !*row) return std::nullopt;
    auto j = core::parseJson((*row)->text("value"));
    if (!j) return std::nullopt;
    return *j;
}

// Values are not converted: a stored number 5 gives the fallback, not "5".
std::string SettingsStore::text(const std::string& scope, const std::string& key, const std::string& fallback) {
    auto v = get(scope, key);
    if (!v || !v->is_string()) return fallback;
    return v->get<std::string>();
}

core::Status SettingsStore::set(const std::string& scope, const std::string& key, const core::Json& value) {
    // Needs a unique constraint on (scope, key); a second save then replaces the value instead of
    // adding a row.
    auto r = db_.run(
        "INSERT INTO settings(scope, key, value) VALUES (?, ?, ?) "
        "ON CONFLICT(scope, key) DO UPDATE SET value = excluded.value",
        {scope, key, core::dumpJson(value)});
    if (!r) return core::Error("save setting " + scope + "." + key, r.error());
    return std::nullopt;
}

// Erasing a key that isn't there succeeds.
core::Status SettingsStore::erase(const std::string& scope, const std::string& key) {
    auto r = db_.run("DELETE FROM settings WHERE scope = ? AND key = ?", {scope, key});
    if (!r) return r.error();
    return std::nullopt;
}

core::Result<core::Json> SettingsStore::all(const std::string& scope) {
    auto rows = db_.query("SELECT key, value FROM settings WHERE scope = ? ORDER BY key", {scope});
    if (!rows) return rows.error();
    core::Json out = core::Json::object();
    for (const auto& r : *rows) {
        auto j = core::parseJson(r.text("value"));
        // An unreadable value drops only its own key, and the rest of the scope still loads.
        if (j) out[r.text("key")] = *j;
    }
    return out;
}

}  // namespace settings
