#pragma once
// The portal's link to the game's account database: the "MSSQL" tab's
// connection fields (scope "gamedb") and the table description (the
// "gamedb_*" keys of the "Nâng cao" tab, scope "advanced"), read afresh on
// each use so a console change takes effect at once; the pool is rebuilt
// only when the connection itself changed. Thread-safe.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "server/auth/secret_box.h"
#include "server/gamedb/connection_string.h"
#include "server/gamedb/game_accounts.h"
#include "server/gamedb/game_table.h"
#include "server/settings/settings_store.h"

namespace gamedb {

inline constexpr const char* kScope = "gamedb";
inline constexpr const char* kSealedPassword = "password_sealed";
// A DSN that carries a password: "dsn" holds it masked, this key sealed whole.
inline constexpr const char* kSealedDsn = "dsn_sealed";

// The "MSSQL" tab's keys and defaults.
const std::vector<std::pair<std::string, core::Json>>& connectionDefaults();

struct LinkConfig {
    bool enabled = false;
    ConnectionFields fields;
    int timeoutSeconds = 10;
    int maxOpen = 10;
    GameTable table;
};

// The stored configuration; keys present in `overrides` (the console's
// unsaved form) win. A non-empty `password` override replaces the stored one.
core::Result<LinkConfig> readLinkConfig(settings::SettingsStore& store, const auth::SecretBox& secrets,
                                        const core::Json& overrides = core::Json::object());

// Text of a stored scalar (numbers printed, booleans as true/false).
std::string scalarText(const core::Json& v);

class GameLink {
public:
    GameLink(settings::SettingsStore& store, const auth::SecretBox& secrets) : store_(store), secrets_(secrets) {}

    bool enabled();
    // The account store when the link is on; nullptr when it is off; an
    // error when it is on but its settings are unusable.
    core::Result<std::shared_ptr<GameAccounts>> accounts();

private:
    settings::SettingsStore& store_;
    const auth::SecretBox& secrets_;
    std::mutex mu_;
    std::string poolKey_;
    std::shared_ptr<Pool> pool_;
};

}  // namespace gamedb
