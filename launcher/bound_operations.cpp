#include "launcher/bound_operations.h"

#include "game/game_operations.h"
#include "launcher/config/config_operations.h"
#include "launcher/ui/bridge_operations.h"

namespace launcher {

std::vector<shell::BoundOperation> boundOperations(App& app) {
    std::vector<shell::BoundOperation> ops;
    addConfigOperations(app, ops);
    ui::addBridgeOperations(app, ops);
    game::addGameOperations(app, ops);
    return ops;
}

}  // namespace launcher
