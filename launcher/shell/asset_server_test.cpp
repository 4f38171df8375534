#include "launcher/shell/asset_server.h"

#include <gtest/gtest.h>

#include "launcher/shell/memory_tree.h"

namespace shell {
namespace {

Request get(std::string path, std::string method = "GET") {
    Request r;
    r.method = std::move(method);
    r.path = std::move(path);
    return r;
}

TEST(AssetServer, ContentTypeFollowsTheExtension) {
    EXPECT_EQ(contentTypeFor("index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(contentTypeFor("assets/app.JS"), "text/javascript; charset=utf-8");
    EXPECT_EQ(contentTypeFor("a.b/style.css"), "text/css; charset=utf-8");
    EXPECT_EQ(contentTypeFor("images/logo.png"), "image/png");
    EXPECT_EQ(contentTypeFor("fonts/x.woff2"), "font/woff2");
    EXPECT_EQ(contentTypeFor("a.b/noext"), "application/octet-stream");
    EXPECT_EQ(contentTypeFor("archive.bin"), "application/octet-stream");
}

TEST(AssetServer, FilesOfTheTreeElseFallbackInsideMiddleware) {
    MemoryTree tree;
    tree.add("index.html", "<html></html>");
    tree.add("assets/app.js", "let a = 1;");
    Options options;
    options.tree = &tree;
    options.fallback = [](Response& res, const Request& req) {
        res.status = 404;
        res.body = "fallback " + req.method + " " + req.path;
    };
    options.middleware = [](Handler next) {
        return [next](Response& res, const Request& req) {
            if (req.path == "/host-bridge.js") {
                res.setHeader("Content-Type", "text/javascript");
                res.body = "bridge";
                return;
            }
            next(res, req);
            res.setHeader("X-Seen", "1");
        };
    };
    Handler server = assetServer(options);

    struct Case {
        Request req;
        int status;
        std::string type, body, seen;
    } cases[] = {
        {get("/index.html"), 200, "text/html; charset=utf-8", "<html></html>", "1"},
        {get("/assets/app.js", "HEAD"), 200, "text/javascript; charset=utf-8", "let a = 1;", "1"},
        {get("/host-bridge.js"), 200, "text/javascript", "bridge", ""},
        {get("/"), 404, "", "fallback GET /", "1"},
        {get("/assets"), 404, "", "fallback GET /assets", "1"},
        {get("/index.html", "POST"), 404, "", "fallback POST /index.html", "1"},
        {get("/../index.html"), 404, "", "fallback GET /../index.html", "1"},
    };
    for (const auto& c : cases) {
        Response res;
        server(res, c.req);
        EXPECT_EQ(res.status, c.status) << c.req.path;
        EXPECT_EQ(res.header("Content-Type"), c.type) << c.req.path;
        EXPECT_EQ(res.body, c.body);
        EXPECT_EQ(res.header("X-Seen"), c.seen) << c.req.path;
    }
}

TEST(AssetServer, WithoutFallbackMissingPathsAreNotFound) {
    Handler server = treeHandler(nullptr, nullptr);
    Response res;
    server(res, get("/x"));
    EXPECT_EQ(res.status, 404);
}

}  // namespace
}  // namespace shell
