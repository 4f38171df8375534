#include "programs/wiring/bound_operations.h"

#include "game/drive_browser/drive_operations.h"
#include "game/download_cap.h"
#include "game/game_operations.h"
#include "launcher/config/config_operations.h"
#include "launcher/ui/bridge_operations.h"
#include "programs/wiring/default_game_env.h"

namespace launcher {

std::vector<shell::BoundOperation> boundOperations(App& app) {
    std::vector<shell::BoundOperation> ops;
    addConfigOperations(app, ops);
    ui::addBridgeOperations(app, ops);
    const game::GameEnv env = programs::defaultGameEnv(app);
    game::addGameOperations(env, ops);
    game::applySavedDownloadCap(env);
    // Without a window host the download window falls back to the direct
    // download; the desktop program binds these two to its own windows.
    game::addDriveOperations(env, ops, nullptr);
    return ops;
}

}  // namespace launcher
