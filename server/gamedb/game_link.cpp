/*
 * Turns the stored settings into a ready account store. readLinkConfig settles each connection
 * field from the overrides, the stored scope or the defaults, unseals the secrets and adds the
 * table description; GameLink::accounts builds a connection string from that and wraps the shared
 * pool in a new GameAccounts. Settings are read on every call before the lock is taken, as the
 * mutex guards only the pool and its key. A store handed out earlier shares ownership of its pool,
 * so it keeps working on the old one after a rebuild.
 */
#include "server/gamedb/game_link.h"

#include <algorithm>

#include "core/text.h"

namespace gamedb {

const std::vector<std::pair<std::string, core::Json>>& connectionDefaults() {
    static const std::vector<std::pair<std::string, core::Json>> d = {
        {"enabled", "false"},       {"trustServerCertificate", "true"}, {"authMode", "sql"},
        {"dsn", ""},                {"host", "127.0.0.1"},              {"port", "1433"},
        {"instance", ""},           {"database", "account_tong"},       {"user", "sa"},
        {"encrypt", "disable"},     {"timeoutSeconds", "10"},           {"maxOpenConns", "10"},
    };
    return d;
}

// Strings are trimmed and fractions cut toward zero, so 3.9 gives "3". Null, arrays and objects
// give an empty string.
std::string scalarText(const core::Json& v) {
    if (v.is_string()) return core::trim(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) return std::to_string(static_cast<int64_t>(v.get<double>()));
    return "";
}

namespace {

bool on(const std::string& v) {
    std::string w = core::toLower(v);
    return w == "true" || w == "1" || w == "yes" || w == "on";
}

// The whole text must be a number: "30s", an empty string or an overflow gives the fallback, while
// a number out of range is clamped, so a timeout of 500 becomes 60.
int number(const std::string& v, int fallback, int lo, int hi) {
    try {
        size_t used = 0;
        int n = std::stoi(v, &used);
        if (used != v.size()) return fallback;
        return std::clamp(n, lo, hi);
    } catch (...) {
        return fallback;
    }
}

}  // namespace

core::Result<LinkConfig> readLinkConfig(settings::SettingsStore& store, const auth::SecretBox& secrets,
                                        const core::Json& overrides) {
    auto stored = store.all(kScope);
    if (!stored) return stored.error();
    auto advanced = store.all("advanced");
    if (!advanced) return advanced.error();
    // The first source that has the key wins, even with an empty value, so a form can clear a
    // stored field.
    auto pick = [&](const std::string& k) -> std::string {
        if (overrides.is_object() && overrides.contains(k)) return scalarText(overrides[k]);
        if (stored->contains(k)) return scalarText((*stored)[k]);
        for (const auto& [key, def] : connectionDefaults())
            if (key == k) return scalarText(def);
        return "";
    };
    LinkConfig c;
    c.enabled = on(pick("enabled"));
    ConnectionFields& f = c.fields;
    // A DSN that differs from the stored text is used as typed. When unsealing fails, the DSN ends
    // up empty.
    f.dsn = pick("dsn");
    // The masked DSN the console was shown stands for the stored one.
    if (stored->contains(kSealedDsn) && (*stored)[kSealedDsn].is_string() &&
        !(*stored)[kSealedDsn].get<std::string>().empty() && stored->contains("dsn") &&
        f.dsn == scalarText((*stored)["dsn"]))
        f.dsn = secrets.unseal((*stored)[kSealedDsn].get<std::string>()).value_or("");
    f.host = pick("host");
    f.port = pick("port");
    f.instance = pick("instance");
    f.database = pick("database");
    f.user = pick("user");
    f.encrypt = pick("encrypt");
    f.trustServerCertificate = on(pick("trustServerCertificate"));
    f.authMode = pick("authMode");
    // The password skips scalarText, so its spaces survive. An empty one in the form means
    // unchanged and falls through to the sealed value.
    if (overrides.is_object() && overrides.contains("password") && overrides["password"].is_string() &&
        !overrides["password"].get<std::string>().empty())
        f.password = overrides["password"].get<std::string>();
    else if (stored->contains(kSealedPassword) && (*stored)[kSealedPassword].is_string())
        f.password = secrets.unseal((*stored)[kSealedPassword].get<std::string>()).value_or("");
    c.timeoutSeconds = number(pick("timeoutSeconds"), 10, 1, 60);
    c.maxOpen = number(pick("maxOpenConns"), 10, 1, 100);

    auto advancedValue = [&](const std::string& k) -> std::string {
        if (advanced->contains(k)) return scalarText((*advanced)[k]);
        for (const auto& [key, def] : gameTableDefaults())
            if (key == k) return def;
        return "";
    };
    // Table and driver settings ignore the overrides; they come from the advanced scope or its
    // defaults.
    f.driver = advancedValue("gamedb_odbc_driver");
    if (f.driver.empty()) f.driver = "FreeTDS";
    auto t = gameTableFrom(advancedValue);
    if (!t) return t.error();
    c.table = *t;
    return c;
}

// Connection defaults are not consulted: a missing key and a failed read both count as off.
bool GameLink::enabled() {
    auto v = store_.get(kScope, "enabled");
    return v && on(scalarText(*v));
}

core::Result<std::shared_ptr<GameAccounts>> GameLink::accounts() {
    if (!enabled()) return std::shared_ptr<GameAccounts>();
    auto c = readLinkConfig(store_, secrets_);
    if (!c) return core::Error("game database settings", c.error());
    auto conn = connectionString(c->fields);
    if (!conn) return core::Error("game database settings", conn.error());
    // The key holds all that the pool is built from. The table description is left out, so
    // renaming a column gives a new store over the same pool.
    std::string key = *conn + "\n" + std::to_string(c->timeoutSeconds) + "\n" + std::to_string(c->maxOpen);
    std::lock_guard lk(mu_);
    if (!pool_ || key != poolKey_) {
        pool_ = std::make_shared<Pool>(*conn, c->timeoutSeconds, c->maxOpen);
        poolKey_ = key;
    }
    return std::make_shared<GameAccounts>(pool_, c->table);
}

}  // namespace gamedb
