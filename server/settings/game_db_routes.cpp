// GET and PATCH /admin/game-db-config, POST /admin/game-db-config/test.
//
// The test signs in with the typed record (stored values for what it leaves
// out) exactly as the portal will: it opens an ODBC connection, runs a
// trivial query and counts the account table's rows, and answers the
// driver's own text when any step fails.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/gamedb/connection_string.h"
#include "server/gamedb/dsn_secret.h"
#include "server/gamedb/game_accounts.h"
#include "server/gamedb/game_link.h"
#include "server/http/fields.h"

namespace portal {

namespace {

using gamedb::kScope;
using gamedb::kSealedDsn;
using gamedb::kSealedPassword;

const std::vector<std::pair<std::string, core::Json>>& defaults() { return gamedb::connectionDefaults(); }

bool knownKey(const std::string& k) {
    for (const auto& [key, v] : defaults())
        if (key == k) return true;
    return false;
}

// Walks defaults() rather than the stored keys, so a stored key outside that list is not copied
// into the answer.
Reply getConfig(Services& s) {
    auto stored = s.settings.all(kScope);
    if (!stored) return serverError();
    core::Json config = core::Json::object(), defs = core::Json::object();
    for (const auto& [k, v] : defaults()) {
        defs[k] = v;
        config[k] = stored->contains(k) ? (*stored)[k] : v;
    }
    // The password field goes out empty; hasPassword tells the page whether one is stored.
    // saveConfig reads an empty password as "keep", so this record can be sent back as it is.
    config["password"] = "";
    config["hasPassword"] = stored->contains(kSealedPassword);
    return ok({{"config", config}, {"defaults", defs}});
}

// Checks the body: known keys with scalar values; `authMode` "sql" or "windows".
std::optional<Reply> validate(const core::Json& body) {
    for (auto it = body.begin(); it != body.end(); ++it) {
        const auto& v = it.value();
        // getConfig adds this field, so a page returning the whole record must not be refused for
        // it.
        if (it.key() == "hasPassword") continue;
        // Unknown keys pass unchecked because saveConfig writes only the keys it looks up itself.
        if (it.key() != "password" && !knownKey(it.key())) continue;
        // Null is allowed here and saved as an empty string later.
        if (!(v.is_string() || v.is_number() || v.is_boolean() || v.is_null())) return invalidField(it.key());
        if (v.is_string() && (v.get<std::string>().size() > 1000 || !core::isValidUtf8(v.get<std::string>())))
            return invalidField(it.key());
    }
    // Stricter than the loop above: null or a number is refused for authMode. The comparison
    // ignores case and outer spaces, so " SQL " passes as "sql", and empty text passes too.
    if (body.contains("authMode")) {
        const auto& m = body["authMode"];
        if (!m.is_string()) return invalidField("authMode");
        std::string mode = core::toLower(core::trim(m.get<std::string>()));
        if (mode != "sql" && mode != "windows" && !mode.empty()) return invalidField("authMode");
    }
    return std::nullopt;
}

// A DSN with a password is stored masked beside its sealed whole; the masked
// text sent back unchanged keeps what is stored.
core::Status saveDsn(Services& s, const std::string& dsn) {
    auto stored = s.settings.get(kScope, "dsn");
    // The page receives the masked DSN from getConfig. Sealing that text when it comes back would
    // overwrite the real password with the mask.
    if (stored && stored->is_string() && stored->get<std::string>() == dsn) return std::nullopt;
    std::string shown = gamedb::maskDsnSecret(dsn);
    if (auto e = s.settings.set(kScope, "dsn", shown)) return e;
    // If masking changed nothing, the DSN holds no password to protect, and an empty string
    // replaces any earlier sealed copy.
    return s.settings.set(kScope, kSealedDsn, shown == dsn ? std::string() : s.secrets.seal(dsn));
}

Reply saveConfig(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    if (auto bad = validate(*body)) return *bad;
    // The DSN's shown and sealed forms are written separately, so they need one transaction to
    // stay in step.
    auto st = s.db.transaction([&]() -> core::Status {
        for (const auto& [k, v] : defaults()) {
            // Keys left out keep their stored value. The DSN is skipped because saveDsn must mask
            // it first.
            if (!body->contains(k) || k == "dsn") continue;
            if (auto e = s.settings.set(kScope, k, (*body)[k].is_null() ? core::Json("") : (*body)[k])) return e;
        }
        if (body->contains("dsn"))
            if (auto e = saveDsn(s, (*body)["dsn"].is_string() ? (*body)["dsn"].get<std::string>() : "")) return e;
        // An empty password leaves the sealed one in place, so this route can replace a password
        // but not clear it.
        if (body->contains("password") && (*body)["password"].is_string() &&
            !(*body)["password"].get<std::string>().empty())
            if (auto e = s.settings.set(kScope, kSealedPassword, s.secrets.seal((*body)["password"].get<std::string>())))
                return e;
        return std::nullopt;
    });
    if (st) return serverError();
    s.log.record(c.actor(), "update_game_db", "Cập nhật cấu hình MSSQL", c.address());
    return ok({{"message", "Đã lưu cấu hình MSSQL"}});
}

// Nothing typed here is saved. Once the body passes validation, each failure answers status 200
// with success false, so the page can show its text as a test result.
Reply testConnection(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    if (auto bad = validate(*body)) return *bad;
    // Lays the typed fields over the stored ones, so a test can run without typing the password
    // again.
    auto config = gamedb::readLinkConfig(s.settings, s.secrets, *body);
    if (!config) return Reply{200, {{"success", false}, {"message", config.error().text()}}};
    auto conn = gamedb::connectionString(config->fields);
    if (!conn) return Reply{200, {{"success", false}, {"message", conn.error().text()}}};
    auto link = gamedb::Connection::open(*conn, config->timeoutSeconds);
    if (!link) return Reply{200, {{"success", false}, {"message", "Kết nối MSSQL thất bại: " + link.error().text()}}};
    // Signing in can work while the account table can't be read, for example with a wrong table
    // name, so this step has its own message.
    auto rows = gamedb::GameAccounts::probe(**link, config->table);
    if (!rows)
        return Reply{200, {{"success", false}, {"message", "Đã đăng nhập nhưng không đọc được " + rows.error().text()}}};
    // The product name is added in brackets only when the driver reports one.
    std::string server = (*link)->dbmsName().empty() ? "" : " (" + (*link)->dbmsName() + ")";
    return ok({{"message", "Kết nối MSSQL OK" + server + ": bảng " + config->table.table + " có " +
                               std::to_string(*rows) + " tài khoản"},
               {"accounts", *rows}});
}

}  // namespace

void registerGameDbRoutes(Router& r, Services& s) {
    r.get("/admin/game-db-config", Access::Admin, [&s](Ctx&) { return getConfig(s); });
    r.patch("/admin/game-db-config", Access::Admin, [&s](Ctx& c) { return saveConfig(s, c); });
    r.post("/admin/game-db-config/test", Access::Admin, [&s](Ctx& c) { return testConnection(s, c); });
}

}  // namespace portal
