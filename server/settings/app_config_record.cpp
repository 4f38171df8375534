/*
 * Holds the launcher's built-in settings and lays the stored values over them. One table decides
 * which keys exist: isAppConfigKey searches it and loadAppConfig walks it. A test compares that
 * table, order included, with launcher-config.schema.json, so both must change together.
 */
#include "server/settings/app_config_record.h"

namespace settings {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<std::pair<std::string, std::string>>& appConfigDefaults() {
    static const std::vector<std::pair<std::string, std::string>> d = {
        {"apiBaseUrl", "http://127.0.0.1:8080/api"},
        {"appTitle", "Tavrin"},
        {"appTrayTitle", "Tavrin"},
        {"clientSelfUpdateFileName", "Tavrin.exe"},
        {"gameDownloadUrl", ""},
        {"gamePatchDownloadUrl", ""},
        {"tavrinEnabled", "true"},
        {"showDownloadOptions", "true"},
        {"gameUpdateHost", ""},
        {"gameUpdateHashFiles", ""},
        {"gameExtractPassword", ""},
        {"gameExeName", "game.exe"},
        {"gameDirName", "direct"},
        {"gameClientRootLaunchEnabled", "false"},
        {"gameClientRootLaunchFileName", "game"},
        {"gameAutoPath", ""},
        {"gameSettingsFileName", "marolin.ini"},
        {"gameResolution800", "manhinh = 0"},
        {"gameResolution1024", "manhinh = 1"},
        {"taiGameHint", "Nhấn 'Tải qua trình duyệt' nếu file lớn để dùng trình duyệt nội bộ."},
        {"gameDownloadResume", "false"},
        {"gameDownloadShowSpeed", "false"},
        {"gameUpdateMirrors", ""},
        {"gameDownloadMirrors", ""},
        {"gameUpdateParallel", "1"},
        {"gameUpdateFineEdges", "false"},
    };
    return d;
}

bool isAppConfigKey(const std::string& key) {
    for (const auto& [k, v] : appConfigDefaults())
        if (k == key) return true;
    return false;
}

core::Json loadAppConfig(SettingsStore& store) {
    auto all = store.all("app");
    // If the store can't be read, the launcher still gets a full record made of built-in values.
    core::Json stored = all.ok() ? *all : core::Json::object();
    core::Json out = core::Json::object();
    for (const auto& [k, v] : appConfigDefaults()) {
        auto it = stored.find(k);
        // A stored empty string wins over the built-in value, but a stored non-string does not: 5
        // under gameExeName still gives "game.exe".
        out[k] = (it != stored.end() && it->is_string()) ? it->get<std::string>() : v;
    }
    return out;
}

}  // namespace settings
