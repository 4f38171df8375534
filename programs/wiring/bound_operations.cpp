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
    std::vector<game::Operation> gameOps;
    game::addGameOperations(env, gameOps);
    game::applySavedDownloadCap(env);
    // Without a window host the download window falls back to the direct
    // download; the desktop program binds these two to its own windows.
    game::addDriveOperations(env, gameOps, nullptr);
    bindGameOperations(std::move(gameOps), ops);
    return ops;
}

void bindGameOperations(std::vector<game::Operation> from, std::vector<shell::BoundOperation>& ops) {
    for (auto& op : from) {
        if (op.runText) {
            ops.push_back({std::move(op.name), op.arity, [runText = std::move(op.runText)](const core::Json& args) {
                               return shell::BoundResult::serialised(runText(args));
                           }});
            continue;
        }
        ops.push_back({std::move(op.name), op.arity, [run = std::move(op.run)](const core::Json& args) {
                           core::Result<core::Json> r = run(args);
                           if (!r) return shell::BoundResult(r.error());
                           return shell::BoundResult(std::move(*r));
                       }});
    }
}

}  // namespace launcher
