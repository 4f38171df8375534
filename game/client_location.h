#pragma once
// Where the client lives, which file starts it, and whether it is installed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"
#include "game/game_env.h"
#include "launcher/app_config.h"

namespace game {

// Validates the advanced launch file name: a bare file name ("game" when
// blank), not "." or "..", not a ".bat", ".cmd" or ".ps1" script.
core::Result<std::string> clientRootLaunchFileName(std::string_view name);

struct LaunchTarget {
    std::filesystem::path exePath;  // empty when refused
    std::filesystem::path workDir;  // the game folder; empty when refused
    bool advanced = false;
    std::optional<core::Error> error;  // the refused advanced launch file name
};

// Pure: touches no file.
LaunchTarget launchTarget(const launcher::AppConfig& config, const std::filesystem::path& gameDir);

// A configured path resolved against the game folder: absolute paths stay,
// relative ones are joined. Fails with "missing path" or "invalid path".
core::Result<std::filesystem::path> resolveClientPath(std::string_view path, const std::filesystem::path& gameDir);

// The name shown to the player for the configured launch mode.
std::string launchExeName(const launcher::AppConfig& config);

// The CheckInstalled answer; never fails.
core::Json checkInstalled(const GameEnv& env);

}  // namespace game
