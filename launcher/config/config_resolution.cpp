#include "launcher/config/config_resolution.h"

#include <set>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "launcher/config/api_base.h"
#include "launcher/config/config_values.h"
#include "launcher/config/env_file.h"
#include "launcher/config/update_ini.h"

namespace launcher {

namespace {

// Keys whose server value is taken even when empty, so that the server can
// switch them off or clear them.
const std::set<std::string> kAlwaysFromServer = {
    "tavrinEnabled", "showDownloadOptions", "gameExtractPassword",
    "gameUpdateHashFiles", "gameClientRootLaunchEnabled", "gameClientRootLaunchFileName",
};

// The member of `key`, compared without regard to case; nullptr for others.
std::string AppConfig::*fieldOf(std::string_view key) {
    for (const auto& f : kAppConfigFields)
        if (core::iequals(f.key, key)) return f.member;
    return nullptr;
}

}  // namespace

AppConfig mergeAppConfig(const AppConfig& base, const AppConfig& server) {
    AppConfig merged = base;
    for (const auto& f : kAppConfigFields) {
        const std::string& value = server.*(f.member);
        if (!core::isBlank(value) || kAlwaysFromServer.count(f.key)) merged.*(f.member) = value;
    }
    return merged;
}

core::Result<AppConfig> parseAppConfigAnswer(std::string_view body) {
    auto parsed = core::parseJson(body);
    if (!parsed) return core::Error("app-config", parsed.error());
    const core::Json& answer = *parsed;
    if (!answer.is_object()) return core::Error("app-config: answer is not a JSON object");

    // Keys match without regard to case; a later duplicate wins.
    bool success = false;
    const core::Json* config = nullptr;
    for (const auto& [key, value] : answer.items()) {
        if (core::iequals(key, "success")) {
            if (!value.is_boolean()) return core::Error("app-config: success is not a boolean");
            success = value.get<bool>();
        } else if (core::iequals(key, "config")) {
            config = &value;
        }
    }
    AppConfig server;
    for (const auto& f : kAppConfigFields) server.*(f.member) = std::string();
    if (config && !config->is_null()) {
        if (!config->is_object()) return core::Error("app-config: config is not a JSON object");
        for (const auto& [key, value] : config->items()) {
            auto member = fieldOf(key);
            if (!member) continue;
            if (!value.is_string()) return core::Error("app-config: " + key + " is not a string");
            server.*member = value.get<std::string>();
        }
    }
    if (!success) return core::Error("server không trả về app-config hợp lệ");
    return server;
}

core::Result<AppConfig> loadAppConfigFromServer(core::HttpClient& http, const std::string& apiBase,
                                                const core::CancelToken& parent) {
    const std::string url = apiBaseOrBuiltin(apiBase) + "/app-config";
    auto token = core::CancelToken::withTimeout(parent, kAppConfigTimeout);
    auto response = http.send({"GET", url, {}, {}, /*acceptGzip=*/true}, token);
    if (!response) return response.error();
    return parseAppConfigAnswer(response->body);
}

core::Status resolveAppConfig(App& app, const std::string& updateIniBase, const std::string& envBase,
                              const std::string& builtinBase) {
    AppConfig base = app.currentConfig();
    auto candidates = uniqueStrings({updateIniBase, base.APIBaseURL, envBase, builtinBase});
    core::Error lastError("no API base candidate");
    for (const auto& candidate : candidates) {
        auto server = loadAppConfigFromServer(app.http(), candidate);
        if (!server) {
            lastError = server.error();
            continue;
        }
        base.APIBaseURL = candidate;
        AppConfig merged = mergeAppConfig(base, *server);
        merged.APIBaseURL = candidate;  // the server cannot move the API base
        app.setConfig(merged);
        return std::nullopt;
    }
    if (!updateIniBase.empty())
        base.APIBaseURL = updateIniBase;
    else if (!envBase.empty())
        base.APIBaseURL = envBase;
    app.setConfig(base);
    return lastError;
}

core::Status initAppConfig(App& app) {
    return resolveAppConfig(app, loadAPIBaseFromUpdateIni().url, loadAPIBaseFromEnv().url, kBuiltinApiBase);
}

AppConfig syncConfig(App& app) {
    (void)initAppConfig(app);
    return app.currentConfig();
}

}  // namespace launcher
