#include "launcher/shell/asset_server.h"

#include <utility>

#include "core/text.h"

namespace shell {

std::string contentTypeFor(std::string_view path) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"txt", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"pdf", "application/pdf"},
    };
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string ext = core::toLower(name.substr(dot + 1));
        for (const auto& [e, type] : kTypes)
            if (e == ext) return std::string(type);
    }
    return "application/octet-stream";
}

Handler treeHandler(const FileTree* tree, Handler fallback) {
    return [tree, fallback = std::move(fallback)](Response& res, const Request& req) {
        if (tree && (req.method == "GET" || req.method == "HEAD") && core::startsWith(req.path, "/")) {
            std::string_view rel = std::string_view(req.path).substr(1);
            if (auto bytes = tree->file(rel)) {
                res.status = 200;
                res.setHeader("Content-Type", contentTypeFor(rel));
                res.body.assign(bytes->data(), bytes->size());
                return;
            }
        }
        if (fallback) {
            fallback(res, req);
            return;
        }
        res.status = 404;
        res.setHeader("Content-Type", "text/plain; charset=utf-8");
        res.body = "404 page not found\n";
    };
}

Handler assetServer(const Options& options) {
    Handler own = treeHandler(options.tree, options.fallback);
    if (!options.middleware) return own;
    return options.middleware(std::move(own));
}

}  // namespace shell
