#pragma once
// The Launch and OpenAuto operations.
#include <filesystem>

#include "core/error.h"
#include "core/json.h"
#include "game/game_env.h"
#include "launcher/app_config.h"

namespace game {

// Writes the configured content for the chosen resolution into the game's
// settings file; does nothing when the file name or the content is blank.
// Fails with "settings file không hợp lệ" for a name that leaves the game
// folder.
core::Status applyLauncherOptions(const launcher::AppConfig& config, const core::Json& options,
                                  const std::filesystem::path& gameDir);

// Writes the settings file, then starts the launch target in the game folder
// without waiting. Answers pid, exePath and advancedLaunch.
core::Result<core::Json> launch(const GameEnv& env, const core::Json& options);

// Shows the configured Auto folder, or starts the configured Auto ".exe".
core::Result<core::Json> openAuto(const GameEnv& env);

}  // namespace game
