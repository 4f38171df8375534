#include "launcher/ui/bridge_operations.h"

#include "launcher/ui/open_devtools.h"

namespace launcher::ui {

void addBridgeOperations(App& app, std::vector<shell::BoundOperation>& ops) {
    ops.push_back({"OpenDevtools", 1, [&app](const core::Json& args) {
                       // A token that is not text is no token: refused like a blank one.
                       const std::string token = args[0].is_string() ? args[0].get<std::string>() : std::string();
                       return shell::BoundResult(openDevtools(app, token));
                   }});
}

}  // namespace launcher::ui
