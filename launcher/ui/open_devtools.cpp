/*
 * Checks the token before it touches the shell context, then cross-casts that context to learn
 * whether it has an inspector.
 */
#include "launcher/ui/open_devtools.h"

#include "launcher/config/require_admin.h"

namespace launcher::ui {

bool openDevtools(App& app, const std::string& token) {
    // A truthy result from requireAdmin is the refusal.
    if (requireAdmin(app, token)) return false;
    if (shell::Context* ctx = app.context()) {
        ctx->runScript(kDevtoolsRequestedScript);
        if (auto* host = dynamic_cast<DevtoolsHost*>(ctx)) host->openDevtools();
    }
    return true;
}

}  // namespace launcher::ui
