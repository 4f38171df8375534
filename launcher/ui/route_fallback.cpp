/*
 * Finds a page for a GET or HEAD path by trying names in order, from the path's own pages to the
 * site-wide 404.html and index.html; the first file present in the tree is served with status 200,
 * even when it is 404.html. The plain-text 404 is left for other methods and for a tree with none
 * of the candidates.
 */
#include <array>
#include <optional>

#include "launcher/ui/content_types.h"
#include "launcher/ui/request_path.h"
#include "launcher/ui/ui_server.h"

namespace launcher::ui {

namespace {

void answerNotFound(shell::Response& response) {
    response.status = 404;
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.body = "404 page not found";
}

}  // namespace

void serveRouteFallback(const shell::FileTree& tree, shell::Response& response, const shell::Request& request) {
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) return answerNotFound(response);

    // A path the tree cannot hold (NUL) names no page: only the site-wide
    // pages remain as candidates.
    std::array<std::optional<std::string>, 5> candidates;
    if (auto name = treeName(request.path)) {
        const std::string p = name->empty() ? "index" : *name;
        // For "/tin-tuc/" p keeps the slash and t drops it, so the order is "tin-tuc.html",
        // "tin-tuc/.html", "tin-tuc/index.html".
        const std::string t = p.back() == '/' ? p.substr(0, p.size() - 1) : p;
        if (!t.empty()) candidates[0] = t + ".html";
        candidates[1] = p + ".html";
        candidates[2] = joinTreeName(p, "index.html");
    }
    candidates[3] = "404.html";
    candidates[4] = "index.html";

    for (const auto& candidate : candidates) {
        if (!candidate) continue;
        auto bytes = tree.file(*candidate);
        if (!bytes) continue;
        std::string_view type = contentTypeFor(*candidate);
        response.status = 200;
        response.setHeader("Content-Type", std::string(type.empty() ? kHtmlContentType : type));
        response.body = head ? std::string() : std::string(*bytes);
        return;
    }
    answerNotFound(response);
}

shell::Handler routeFallback(const shell::FileTree& tree) {
    // Holds the tree by reference, so the tree must outlive the returned handler.
    return [&tree](shell::Response& response, const shell::Request& request) {
        serveRouteFallback(tree, response, request);
    };
}

}  // namespace launcher::ui
