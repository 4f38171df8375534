#include "game/client_location.h"

#include "core/path_text.h"
#include "core/text.h"
#include "manifest/clean_path.h"
#include "game/config_values.h"

namespace fs = std::filesystem;

namespace game {

core::Result<std::string> clientRootLaunchFileName(std::string_view raw) {
    std::string name = defaultString(raw, "game");
    std::string base = core::pathToUtf8(core::pathFromUtf8(name).filename());
    if (base != name || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        core::pathFromUtf8(name).is_absolute())
        return core::Error("Tên file chạy nâng cao không được chứa đường dẫn");
    std::string lower = core::toLower(name);
    if (lower == "." || lower == ".." || core::endsWith(lower, ".bat") || core::endsWith(lower, ".cmd") ||
        core::endsWith(lower, ".ps1"))
        return core::Error("Tên file chạy nâng cao không hợp lệ");
    return name;
}

std::string launchExeName(const launcher::AppConfig& config) {
    if (configFlagEnabled(config.GameClientRootLaunchEnabled))
        return defaultString(config.GameClientRootLaunchFileName, "game");
    return defaultString(config.GameExeName, "game.exe");
}

LaunchTarget launchTarget(const launcher::AppConfig& config, const fs::path& gameDir) {
    LaunchTarget t;
    if (configFlagEnabled(config.GameClientRootLaunchEnabled)) {
        t.advanced = true;
        auto name = clientRootLaunchFileName(config.GameClientRootLaunchFileName);
        if (!name) {
            t.error = name.error();
            return t;
        }
        t.exePath = joinClean(gameDir, *name);
        t.workDir = gameDir;
        return t;
    }
    t.exePath = joinClean(gameDir, defaultString(config.GameExeName, "game.exe"));
    t.workDir = gameDir;
    return t;
}

core::Result<fs::path> resolveClientPath(std::string_view raw, const fs::path& gameDir) {
    std::string p = core::trim(raw);
    if (p.empty()) return core::Error("missing path");
    std::string clean = cleanPath(core::replaceAll(p, "\\", "/"));
    fs::path asPath = core::pathFromUtf8(clean);
    if (core::startsWith(clean, "/") || asPath.is_absolute()) return asPath;
    if (clean == "." || core::startsWith(clean, "..")) return core::Error("invalid path");
    return joinClean(gameDir, clean);
}

core::Json checkInstalled(const GameEnv& env) {
    launcher::AppConfig config = env.syncConfig();
    std::string exeName = launchExeName(config);
    fs::path dir = env.gameDir();
    LaunchTarget target = launchTarget(config, dir);
    if (target.error) {
        return core::Json{{"installed", false},
                          {"exePath", ""},
                          {"gameDir", ""},
                          {"exeName", exeName},
                          {"error", target.error->text()}};
    }
    std::error_code ec;
    auto st = fs::status(target.exePath, ec);
    bool installed = !ec && fs::exists(st) && !fs::is_directory(st);
    int64_t size = 0;
    if (installed) {
        auto n = fs::file_size(target.exePath, ec);
        if (!ec) size = static_cast<int64_t>(n);
    }
    return core::Json{{"installed", installed},
                      {"exePath", core::pathToUtf8(target.exePath)},
                      {"gameDir", core::pathToUtf8(target.workDir)},
                      {"exeName", exeName},
                      {"exeSize", size},
                      {"advancedLaunch", target.advanced}};
}

}  // namespace game
