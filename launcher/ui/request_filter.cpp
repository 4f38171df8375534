#include <memory>
#include <optional>

#include "core/text.h"
#include "core/url.h"
#include "launcher/ui/request_path.h"
#include "launcher/ui/ui_server.h"

namespace launcher::ui {

namespace {

// Characters a path segment may carry unescaped besides the unreserved ones.
constexpr std::string_view kPathKeep = "/!$&'()*+,;=:@";

void forbidCaching(shell::Response& response) {
    response.setHeader("Cache-Control", "no-store, no-cache, must-revalidate, max-age=0");
    response.setHeader("Pragma", "no-cache");
    response.setHeader("Expires", "0");
}

void serveBridgeScript(const std::function<std::string()>& bridgeScript, shell::Response& response,
                       const shell::Request& request) {
    response.status = 200;
    response.setHeader("Content-Type", "application/javascript; charset=utf-8");
    response.body = request.method == "HEAD" ? std::string() : bridgeScript();
}

// The folder's own URL. Built from the cleaned name rather than the raw
// path, so that "//host" can never become a redirect to another site.
std::string folderLocation(const std::string& name, const std::string& query) {
    std::string location = "/";
    location += core::percentEncode(name, kPathKeep);
    location += '/';
    if (!query.empty()) location.append("?").append(query);
    return location;
}

struct Filter {
    const shell::FileTree& tree;
    std::function<std::string()> bridgeScript;
    LocalTools tools;
    shell::Handler next;

    void operator()(shell::Response& response, const shell::Request& request) const {
        forbidCaching(response);
        handle(response, request);
        forbidCaching(response);  // whatever the inner handler set
    }

    void handle(shell::Response& response, const shell::Request& request) const {
        const std::string& path = request.path;
        if (core::startsWith(path, "/__local/update-ini") || core::startsWith(path, "/__local/update-manifest"))
            return handleLocalAdminTools(tools, response, request);
        if (path == "/host-bridge.js") return serveBridgeScript(bridgeScript, response, request);

        const std::optional<std::string> name = treeName(path);
        if (!name) return serveRouteFallback(tree, response, request);

        // A name that ends in "/" came from a path ending in "/" (or "\\"):
        // already the folder's own URL.
        const bool getOrHead = request.method == "GET" || request.method == "HEAD";
        if (getOrHead && !name->empty() && name->back() != '/' && tree.isDir(*name)) {
            if (tree.file(*name + ".html")) return serveRouteFallback(tree, response, request);
            response.status = 308;
            response.setHeader("Location", folderLocation(*name, request.query));
            response.body.clear();
            return;
        }

        // The shell's handler looks the path up as given: hand it the cleaned
        // one so that "a/../b" means "b" there too.
        const std::string cleanPath = "/" + *name;
        if (cleanPath == path) return next(response, request);
        shell::Request cleaned = request;
        cleaned.path = cleanPath;
        next(response, cleaned);
    }
};

}  // namespace

shell::Middleware requestFilter(const shell::FileTree& tree, std::function<std::string()> bridgeScript,
                                LocalTools tools) {
    return [&tree, bridgeScript = std::move(bridgeScript), tools = std::move(tools)](shell::Handler next) {
        auto filter = std::make_shared<const Filter>(Filter{tree, bridgeScript, tools, std::move(next)});
        return shell::Handler([filter](shell::Response& response, const shell::Request& request) {
            (*filter)(response, request);
        });
    };
}

}  // namespace launcher::ui
