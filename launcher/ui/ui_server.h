#pragma once
// The embedded UI server: the request filter in front of the shell's asset
// server and the route fallback behind it. Stateless; safe to call from many
// threads at once.
#include <functional>
#include <string>

#include "core/json.h"
#include "launcher/shell/shell.h"

namespace launcher::ui {

// The local file tools behind "/__local/update-ini" and
// "/__local/update-manifest". An empty function makes its endpoint answer as
// an unknown local endpoint.
struct LocalTools {
    std::function<core::Json(const std::string& apiBaseUrl)> writeUpdateIni;
    std::function<core::Json()> inspectUpdateIni;
    std::function<core::Json(const std::string& sourceDir, const std::string& outputFile)> createUpdateManifest;
};

// `bridgeScript` produces the text of "/host-bridge.js" for each request.
shell::Middleware requestFilter(const shell::FileTree& tree, std::function<std::string()> bridgeScript,
                                LocalTools tools);
shell::Handler routeFallback(const shell::FileTree& tree);

}  // namespace launcher::ui
