#include "game/game_env.h"

#include "game/seven_zip.h"
#include "launcher/config/config_resolution.h"
#include "launcher/config/places.h"

namespace fs = std::filesystem;

namespace game {

fs::path gameDir() { return launcher::exeDir(); }

GameEnv defaultGameEnv(launcher::App& app) {
    GameEnv env;
    env.app = &app;
    env.syncConfig = [&app] { return launcher::syncConfig(app); };
    env.gameDir = [] { return gameDir(); };
    env.userDataDir = [] { return launcher::userDataDir(); };
    env.sevenZip = [] { return sevenZipPath(launcher::userDataDir(), launcher::exeDir()); };
    return env;
}

}  // namespace game
