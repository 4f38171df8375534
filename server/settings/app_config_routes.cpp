// GET /app-config (public, read by the launcher), GET and PUT /admin/app-config.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/settings/app_config_record.h"

namespace portal {

namespace {

Reply publicConfig(Services& s) { return ok({{"config", settings::loadAppConfig(s.settings)}}); }

// The merged record doesn't show which values were saved, so the built-in ones are sent beside it.
Reply adminConfig(Services& s) {
    core::Json defaults = core::Json::object();
    for (const auto& [k, v] : settings::appConfigDefaults()) defaults[k] = v;
    return ok({{"config", settings::loadAppConfig(s.settings)}, {"defaults", defaults}});
}

// Keeps every key the request leaves out; unknown keys and values that are
// not text are reported in `ignored`.
Reply saveConfig(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    core::Json ignored = core::Json::array();
    std::vector<std::pair<std::string, std::string>> accepted;
    for (auto it = body->begin(); it != body->end(); ++it) {
        const auto& v = it.value();
        // Stays empty for null, arrays and objects; the type test below rejects those, so they
        // can't be saved as empty text.
        std::string text;
        if (v.is_string()) text = v.get<std::string>();
        else if (v.is_boolean()) text = v.get<bool>() ? "true" : "false";
        else if (v.is_number()) text = v.dump();
        // The limit counts bytes, not characters, and accented Vietnamese letters take two or
        // three bytes each.
        if (!settings::isAppConfigKey(it.key()) || !(v.is_string() || v.is_boolean() || v.is_number()) ||
            text.size() > 8000 || !core::isValidUtf8(text)) {
            ignored.push_back(it.key());
            continue;
        }
        accepted.emplace_back(it.key(), text);
    }
    // One transaction covers all accepted keys, so a failed write doesn't leave half of them
    // saved.
    auto st = s.db.transaction([&]() -> core::Status {
        for (const auto& [k, v] : accepted)
            if (auto e = s.settings.set("app", k, v)) return e;
        return std::nullopt;
    });
    // A core::Status holds a value only on failure, so a true `st` means the save failed.
    if (st) return serverError();
    std::string keys;
    // The log entry names the saved keys but not their values.
    for (const auto& [k, v] : accepted) keys += (keys.empty() ? "" : ", ") + k;
    s.log.record(c.actor(), "update_app_config", "Cập nhật cấu hình app: " + keys, c.address());
    // The record is read again, so the answer shows what the launcher will now receive.
    return ok({{"message", "Đã lưu cấu hình"}, {"ignored", ignored}, {"config", settings::loadAppConfig(s.settings)}});
}

}  // namespace

// The handlers keep a reference to `s`, so the services must outlive the router.
void registerAppConfigRoutes(Router& r, Services& s) {
    r.get("/app-config", Access::Public, [&s](Ctx&) { return publicConfig(s); });
    r.get("/admin/app-config", Access::Admin, [&s](Ctx&) { return adminConfig(s); });
    r.put("/admin/app-config", Access::Admin, [&s](Ctx& c) { return saveConfig(s, c); });
}

}  // namespace portal
