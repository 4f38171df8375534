// GET /web-setting (public) and PATCH /admin/settings (one key per request).
#include <regex>

#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"

namespace portal {

namespace {

// Web settings are public: only plain names, and never a secret.
bool validKey(const std::string& k) {
    static const std::regex re("^[a-z][a-z0-9_]{0,63}$");
    return std::regex_match(k, re);
}

Reply getSettings(Services& s) {
    auto all = s.settings.all("web");
    if (!all) return serverError();
    return ok({{"settings", *all}});
}

Reply patchSetting(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto key = f.text("key", true, 64);
    if (!f.ok() || !validKey(*key)) return fail(400, "Khóa cấu hình không hợp lệ");
    if (!body->contains("value")) return invalidField("value");
    const auto& v = (*body)["value"];
    std::string value;
    if (v.is_string()) value = v.get<std::string>();
    else if (v.is_boolean()) value = v.get<bool>() ? "true" : "false";
    else if (v.is_number()) value = v.dump();
    else if (v.is_null()) value = "";
    else return invalidField("value");
    if (value.size() > 10000 || !core::isValidUtf8(value)) return invalidField("value");

    if (*key == "admin_secure_key") {
        std::string k = core::toLower(core::trim(value));
        bool good = !k.empty() && k.size() <= 32;
        for (char ch : k) good = good && ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'));
        if (!good) return fail(400, "Secure Key chỉ được dùng a-z và 0-9");
        value = k;
    } else if (*key == "show_admin_login_url" || *key == "registration_enabled") {
        std::string b = core::toLower(core::trim(value));
        if (b != "true" && b != "false") return invalidField(*key);
        value = b;
    } else if (core::startsWith(*key, "link_")) {
        // Links stand in the header, footer and pages of the whole site.
        value = core::trim(value);
        if (!isSafeLink(value)) return invalidField(*key);
    }
    if (s.settings.set("web", *key, value)) return serverError();
    s.log.record(c.actor(), "update_setting", "Cập nhật cài đặt " + *key, c.address());
    return ok({{"message", "Đã lưu cấu hình"}, {"key", *key}, {"value", value}});
}

}  // namespace

void registerWebSettingRoutes(Router& r, Services& s) {
    r.get("/web-setting", Access::Public, [&s](Ctx&) { return getSettings(s); });
    r.patch("/admin/settings", Access::Admin, [&s](Ctx& c) { return patchSetting(s, c); });
}

}  // namespace portal
