#include "launcher/config/config_operations.h"

#include "core/path_text.h"
#include "core/sha256.h"
#include "core/text.h"
#include "launcher/config/config_resolution.h"
#include "launcher/config/config_values.h"
#include "launcher/config/json_text.h"
#include "launcher/config/places.h"
#include "launcher/config/require_admin.h"
#include "launcher/config/update_ini.h"
#include "launcher/config/update_ini_ops.h"
#include "platform/paths.h"

namespace launcher {

namespace {

constexpr const char* kReloadFailedMessage =
    "Server không trả về config. Kiểm tra cấu hình API trong trang Admin.";

bool hasText(const std::string& value) { return !core::isBlank(value); }

// Argument `index` of a bound call as text; JSON null (an omitted argument on
// the page side) reads as empty text.
core::Result<std::string> textArgument(const core::Json& args, size_t index, const std::string& operation) {
    const std::string where = operation + ": argument " + std::to_string(index + 1);
    if (!args.is_array() || index >= args.size()) return core::Error(where + " is missing");
    const core::Json& value = args[index];
    if (value.is_null()) return std::string();
    if (!value.is_string()) return core::Error(where + " must be text, not " + std::string(value.type_name()));
    return value.get<std::string>();
}

}  // namespace

core::Json configForPages(const AppConfig& c) {
    const bool showDownloadOptions = c.ShowDownloadOptions != "false";
    const bool clientRootLaunchEnabled = configFlagEnabled(c.GameClientRootLaunchEnabled);
    return {
        {"downloadUrl", c.GameDownloadURL},
        {"patchDownloadUrl", c.GamePatchDownloadURL},
        {"tavrinEnabled", configFlagEnabled(defaultString(c.TavrinEnabled, "true"))},
        {"showDownloadOptions", showDownloadOptions},
        {"updateHost", c.GameUpdateHost},
        {"updateHashFiles", c.GameUpdateHashFiles},
        {"autoPath", c.GameAutoPath},
        {"exeName", defaultString(c.GameExeName, "game.exe")},
        {"dirName", defaultString(c.GameDirName, "direct")},
        {"clientRootLaunchEnabled", clientRootLaunchEnabled},
        {"clientRootLaunchFileName", defaultString(c.GameClientRootLaunchFileName, "game")},
        {"appTitle", ConfiguredAppTitle(c)},
        {"appTrayTitle", defaultString(c.AppTrayTitle, "Tavrin")},
        {"clientSelfUpdateFileName", defaultString(c.ClientSelfUpdateFileName, "Tavrin.exe")},
        {"settingsFileName", defaultString(c.GameSettingsFileName, "marolin.ini")},
        {"hasSettingsFileName", hasText(c.GameSettingsFileName)},
        {"hasResolution800", hasText(c.GameResolution800)},
        {"hasResolution1024", hasText(c.GameResolution1024)},
        {"hasDownloadUrl", hasText(c.GameDownloadURL)},
        {"hasPatchDownloadUrl", hasText(c.GamePatchDownloadURL)},
        {"hasShowDownloadOptions", showDownloadOptions},
        {"hasUpdateHost", hasText(c.GameUpdateHost)},
        {"hasUpdateHashFiles", hasText(c.GameUpdateHashFiles)},
        {"hasAutoPath", hasText(c.GameAutoPath)},
        {"hasClientRootLaunch", clientRootLaunchEnabled},
        {"hasExtractPassword", hasText(c.GameExtractPassword)},
        {"taiGameHint", c.TaiGameHint},
    };
}

core::Json GetConfig(App& app) { return configForPages(syncConfig(app)); }

core::Json ReloadConfig(App& app) {
    if (initAppConfig(app)) return {{"ok", false}, {"message", kReloadFailedMessage}};
    return {{"ok", true}, {"config", GetConfig(app)}};
}

core::Json DebugConfig(App& app, const std::string& token) {
    if (requireAdmin(app, token)) return {{"ok", false}, {"message", kAdminOnlyMessage}};
    const AppConfig config = app.currentConfig();
    return {
        {"APP_CONFIG", appConfigToJson(config)},
        {"apiBaseUrl", config.APIBaseURL},
        {"updateIniPath", jsonText(core::pathToUtf8(updateIniPath()))},
        {"userDataPath", jsonText(core::pathToUtf8(userDataDir()))},
    };
}

std::string GetApiBase(const App& app) { return app.currentConfig().APIBaseURL; }

std::string hwidOf(std::string_view hostName) {
    auto digest = core::Sha256::of(hostName.empty() ? std::string_view("windows-amd64") : hostName);
    return core::toHexUpper(digest.data(), 16);
}

std::string GetHWID() { return hwidOf(platform::hostName()); }

bool IsBypass() { return false; }

void addConfigOperations(App& app, std::vector<shell::BoundOperation>& ops) {
    using shell::BoundResult;
    using Args = const core::Json&;
    ops.push_back({"GetConfig", 0, [&app](Args) -> BoundResult { return GetConfig(app); }});
    ops.push_back({"ReloadConfig", 0, [&app](Args) -> BoundResult { return ReloadConfig(app); }});
    ops.push_back({"DebugConfig", 1, [&app](Args args) -> BoundResult {
                       auto token = textArgument(args, 0, "DebugConfig");
                       if (!token) return token.error();
                       return DebugConfig(app, *token);
                   }});
    ops.push_back({"GetApiBase", 0, [&app](Args) -> BoundResult { return core::Json(GetApiBase(app)); }});
    ops.push_back({"GetHWID", 0, [](Args) -> BoundResult { return core::Json(GetHWID()); }});
    ops.push_back({"IsBypass", 0, [](Args) -> BoundResult { return core::Json(IsBypass()); }});
    ops.push_back({"ConfiguredAppTitle", 0,
                   [&app](Args) -> BoundResult { return core::Json(ConfiguredAppTitle(app)); }});
    ops.push_back({"CreateUpdateIni", 2, [&app](Args args) -> BoundResult {
                       auto url = textArgument(args, 0, "CreateUpdateIni");
                       if (!url) return url.error();
                       auto token = textArgument(args, 1, "CreateUpdateIni");
                       if (!token) return token.error();
                       return CreateUpdateIni(app, *url, *token);
                   }});
    ops.push_back({"InspectUpdateIni", 1, [&app](Args args) -> BoundResult {
                       auto token = textArgument(args, 0, "InspectUpdateIni");
                       if (!token) return token.error();
                       return InspectUpdateIni(app, *token);
                   }});
}

}  // namespace launcher
