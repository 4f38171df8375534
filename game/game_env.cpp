#include "game/game_env.h"

#include "game/seven_zip.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace game {

namespace {

// The per-user folder "Tavrin", created on each call (failures ignored).
fs::path userDataFolder() {
    fs::path base = platform::userDataBase();
    fs::path dir = base.empty() ? platform::tempDir() / "Tavrin" : base / "Tavrin";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

}  // namespace

fs::path gameDir() {
    if (auto exe = platform::executablePath()) return exe->parent_path();
    std::error_code ec;
    return fs::current_path(ec);
}

GameEnv defaultGameEnv(launcher::App& app) {
    GameEnv env;
    env.app = &app;
    env.syncConfig = [&app] { return app.currentConfig(); };
    env.gameDir = [] { return gameDir(); };
    env.userDataDir = [] { return userDataFolder(); };
    env.sevenZip = [] { return sevenZipPath(userDataFolder(), gameDir()); };
    return env;
}

}  // namespace game
