// GET and PATCH /admin/config-settings: the server's advanced keys, any JSON.
// The game database table keys (gamedb_*) are always listed, with their
// defaults until saved, and a save that would make them unusable is refused.
#include <regex>

#include "server/app/route_families.h"
#include "server/gamedb/game_link.h"
#include "server/gamedb/game_table.h"

namespace portal {

namespace {

// The stored keys over the game table keys' defaults.
core::Result<core::Json> advancedRecord(Services& s) {
    auto all = s.settings.all("advanced");
    if (!all) return all.error();
    core::Json out = core::Json::object();
    for (const auto& [k, v] : gamedb::gameTableDefaults()) out[k] = v;
    for (auto it = all->begin(); it != all->end(); ++it) out[it.key()] = it.value();
    return out;
}

Reply getAdvanced(Services& s) {
    auto all = advancedRecord(s);
    if (!all) return serverError();
    return ok({{"config", *all}});
}

Reply patchAdvanced(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    // The console may send the record itself or wrapped in `config`.
    const core::Json& record = body->contains("config") && (*body)["config"].is_object() ? (*body)["config"] : *body;
    static const std::regex keyRe("^[A-Za-z_][A-Za-z0-9_.-]{0,63}$");
    if (record.size() > 200) return fail(400, "Quá nhiều khóa cấu hình");
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it.key() == "success" || it.key() == "message") continue;
        if (!std::regex_match(it.key(), keyRe)) return fail(400, "Khóa cấu hình không hợp lệ: " + it.key());
        if (core::dumpJson(it.value()).size() > 20000) return invalidField(it.key());
    }
    auto current = advancedRecord(s);
    if (!current) return serverError();
    auto table = gamedb::gameTableFrom([&](const std::string& k) {
        if (record.contains(k)) return gamedb::scalarText(record[k]);
        return current->contains(k) ? gamedb::scalarText((*current)[k]) : std::string();
    });
    if (!table) return fail(400, table.error().text());
    auto st = s.db.transaction([&]() -> core::Status {
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (it.key() == "success" || it.key() == "message") continue;
            if (auto e = s.settings.set("advanced", it.key(), it.value())) return e;
        }
        return std::nullopt;
    });
    if (st) return serverError();
    s.log.record(c.actor(), "update_config_settings", "Cập nhật cấu hình nâng cao", c.address());
    auto all = advancedRecord(s);
    return ok({{"message", "Đã lưu cấu hình nâng cao"}, {"config", all ? *all : core::Json::object()}});
}

}  // namespace

void registerConfigSettingRoutes(Router& r, Services& s) {
    r.get("/admin/config-settings", Access::Admin, [&s](Ctx&) { return getAdvanced(s); });
    r.patch("/admin/config-settings", Access::Admin, [&s](Ctx& c) { return patchAdvanced(s, c); });
}

}  // namespace portal
