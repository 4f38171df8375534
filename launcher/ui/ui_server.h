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
// The tree must outlive the returned middleware.
shell::Middleware requestFilter(const shell::FileTree& tree, std::function<std::string()> bridgeScript,
                                LocalTools tools);
// The shell's fallback handler for paths that are not files of the tree.
shell::Handler routeFallback(const shell::FileTree& tree);

// The route fallback for one request: the first page candidate of the path
// ("<route>.html", "<route>/index.html", "404.html", "index.html") with
// status 200, else 404 "404 page not found". Only GET and HEAD are served;
// HEAD gets the headers without the body.
void serveRouteFallback(const shell::FileTree& tree, shell::Response& response, const shell::Request& request);

// The local endpoints under "/__local/update-ini" and
// "/__local/update-manifest". Every answer is JSON: one object and a line
// feed (OPTIONS: 204 without a body). Requests sent by a page of another
// origin are refused, so that no web site can write files through them.
void handleLocalAdminTools(const LocalTools& tools, shell::Response& response, const shell::Request& request);

}  // namespace launcher::ui
