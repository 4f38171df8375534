#pragma once
// What the game operations need from the rest of the launcher, in one place:
// the App, the configuration refresh and the working folders. Production code
// uses defaultGameEnv(); tests build their own with temporary folders.
#include <filesystem>
#include <functional>

#include "launcher/app.h"
#include "launcher/app_config.h"

namespace game {

struct GameEnv {
    launcher::App* app = nullptr;
    // Re-resolves the configuration from its sources and answers a snapshot.
    std::function<launcher::AppConfig()> syncConfig;
    // The game folder (the launcher's own folder), computed on each use.
    std::function<std::filesystem::path()> gameDir;
    // The user data folder; holds "temp" (staging) and "bin" (7-Zip copy).
    std::function<std::filesystem::path()> userDataDir;
    // A usable 7-Zip console program, or empty when there is none.
    std::function<std::filesystem::path()> sevenZip;

    std::filesystem::path stagingDir() const { return userDataDir() / "temp"; }
};

// The folder that holds the running launcher, else the working folder.
std::filesystem::path gameDir();

// The environment of the running launcher.
GameEnv defaultGameEnv(launcher::App& app);

}  // namespace game
