#include <gtest/gtest.h>

#include <vector>

#include "launcher/ui/ui_server.h"
#include "launcher/ui/ui_test_support.h"

namespace launcher::ui {
namespace {

using testing::pageTree;
using testing::request;

// The filter in front of a stand-in for the shell's own handler, which
// records the paths it is handed.
struct FilterFixture {
    std::vector<std::string> nextPaths;
    // Numbers the generated scripts "bridge#1", "bridge#2" and so on, so that a cached script
    // would show.
    int bridgeCalls = 0;
    shell::Handler handler;

    FilterFixture() {
        LocalTools tools;
        // The other tools stay unset, so the manifest endpoint answers 404 for any method but
        // OPTIONS.
        tools.inspectUpdateIni = [] { return core::Json{{"ok", true}}; };
        auto filter = requestFilter(
            pageTree(), [this] { return "bridge#" + std::to_string(++bridgeCalls); }, tools);
        // Leaves the status untouched, so the cases that expect 200 with "next" see the default of
        // shell::Response.
        handler = filter([this](shell::Response& res, const shell::Request& req) {
            nextPaths.push_back(req.path);
            // Set to a cacheable value on purpose: the no-cache headers survive only because the
            // filter applies them again after this handler returns.
            res.setHeader("Cache-Control", "max-age=3600");
            res.body = "next";
        });
    }

    shell::Response serve(const shell::Request& req) {
        shell::Response res;
        handler(res, req);
        return res;
    }
};

void expectNoCache(const shell::Response& res, const std::string& what) {
    EXPECT_EQ(res.header("Cache-Control"), "no-store, no-cache, must-revalidate, max-age=0") << what;
    EXPECT_EQ(res.header("Pragma"), "no-cache") << what;
    EXPECT_EQ(res.header("Expires"), "0") << what;
}

// Takes at least one request through each branch: script, local endpoint, redirect, page,
// forwarded request and NUL path.
TEST(RequestFilter, EveryAnswerForbidsCaching) {
    FilterFixture f;
    for (const auto& req : {request("GET", "/host-bridge.js"), request("GET", "/__local/update-ini"),
                            request("PUT", "/__local/update-manifest"), request("GET", "/images"),
                            request("GET", "/adminManager"), request("GET", "/assets/app.js"),
                            request("POST", "/tai-game"), request("GET", std::string("/a\0b", 4))}) {
        expectNoCache(f.serve(req), req.method + " " + req.path);
    }
}

// A folder requested without its slash gives its page when a sibling .html exists, as for
// "/tin-tuc", and a 308 to the slash form otherwise. Other methods, paths that already end in a
// slash and names that are no folder go on to the shell's handler.
TEST(RequestFilter, FolderPaths) {
    struct Case {
        std::string method, path, query;
        int status;
        std::string body;      // expected body ("next" when the shell's handler answered)
        std::string location;  // expected Location for redirects
    } cases[] = {
        {"GET", "/adminManager", "", 200, "adminManager.html", ""},
        {"GET", "/tin-tuc", "", 200, "tin-tuc.html", ""},
        {"GET", "\\tin-tuc", "", 200, "tin-tuc.html", ""},
        {"HEAD", "/tin-tuc", "", 200, "", ""},
        {"GET", "/images", "", 308, "", "/images/"},
        {"HEAD", "/images", "", 308, "", "/images/"},
        {"GET", "/images", "a=1&b=%20", 308, "", "/images/?a=1&b=%20"},
        {"GET", "//images", "", 308, "", "/images/"},
        {"GET", "/x/../images", "", 308, "", "/images/"},
        {"GET", "/huong-dan", "", 308, "", "/huong-dan/"},
        {"GET", "/images/", "", 200, "next", ""},
        {"GET", "\\images\\", "", 200, "next", ""},
        {"POST", "/images", "", 200, "next", ""},
        {"GET", "/tai-game", "", 200, "next", ""},
        {"GET", "/", "", 200, "next", ""},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so no state carries over.
        FilterFixture f;
        auto res = f.serve(request(c.method, c.path, c.query));
        const std::string what = c.method + " " + c.path + "?" + c.query;
        EXPECT_EQ(res.status, c.status) << what;
        EXPECT_EQ(res.body, c.body) << what;
        EXPECT_EQ(res.header("Location"), c.location) << what;
    }
}

TEST(RequestFilter, FolderRedirectEncodesThePath) {
    shell::MemoryTree tree;
    // Adding a file is enough to make its parent a folder in the tree, which the redirect depends
    // on.
    tree.add("thư mục/a b.png", "x");
    // The filter keeps a reference to the tree, so tree must outlive handler.
    auto handler = requestFilter(tree, [] { return std::string(); }, {})([](shell::Response&, const shell::Request&) {});
    shell::Response res;
    handler(res, request("GET", "/thư mục"));
    EXPECT_EQ(res.status, 308);
    // Each UTF-8 byte is escaped by itself: "ư" is C6 B0 and becomes %C6%B0, and the space becomes
    // %20, while the slashes stay as they are.
    EXPECT_EQ(res.header("Location"), "/th%C6%B0%20m%E1%BB%A5c/");
}

TEST(RequestFilter, BridgeScriptForAnyMethodAndQuery) {
    FilterFixture f;
    struct Case {
        std::string method, query;
    } cases[] = {{"GET", ""}, {"GET", "v=1717171717171"}, {"POST", ""}, {"PUT", "x"}};
    int expectedCall = 0;
    for (const auto& c : cases) {
        auto res = f.serve(request(c.method, "/host-bridge.js", c.query));
        EXPECT_EQ(res.status, 200);
        EXPECT_EQ(res.header("Content-Type"), "application/javascript; charset=utf-8");
        EXPECT_EQ(res.body, "bridge#" + std::to_string(++expectedCall)) << "produced afresh for each request";
    }
    // HEAD gets the same status and type, but the script is not generated for it.
    auto head = f.serve(request("HEAD", "/host-bridge.js"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Type"), "application/javascript; charset=utf-8");
    EXPECT_EQ(head.body, "");
    EXPECT_TRUE(f.nextPaths.empty());
}

TEST(RequestFilter, LocalPrefixesGoToTheLocalEndpoints) {
    FilterFixture f;
    auto inspect = f.serve(request("GET", "/__local/update-ini"));
    EXPECT_EQ(inspect.status, 200);
    EXPECT_EQ(inspect.body, "{\"ok\":true}\n");
    // The filter picks these by prefix and the local handler then compares the whole path, so
    // "/__local/update-inix" ends as a JSON 404 and never reaches the shell.
    for (std::string path : {"/__local/update-ini/x", "/__local/update-inix", "/__local/update-manifest",
                             "/__local/update-manifest/deeper"}) {
        auto res = f.serve(request("GET", path));
        EXPECT_EQ(res.status, 404) << path;
        EXPECT_EQ(res.header("Content-Type"), "application/json; charset=utf-8") << path;
    }
    EXPECT_TRUE(f.nextPaths.empty());
}

// Near misses must pass through: "/host-bridge.jsx" is not the script, "/__local" lacks the full
// prefix, and DELETE on a folder is not redirected. "/images/../assets/app.js" arrives already
// cleaned.
TEST(RequestFilter, OtherRequestsReachTheShellWithACleanPath) {
    FilterFixture f;
    f.serve(request("GET", "/assets/app.js"));
    f.serve(request("GET", "/images/../assets/app.js"));
    f.serve(request("GET", "/host-bridge.jsx"));
    f.serve(request("DELETE", "/tin-tuc"));
    f.serve(request("GET", "/__local"));
    EXPECT_EQ(f.nextPaths,
              (std::vector<std::string>{"/assets/app.js", "/assets/app.js", "/host-bridge.jsx", "/tin-tuc", "/__local"}));
}

TEST(RequestFilter, NulPathNamesNoPage) {
    FilterFixture f;
    // The length 20 counts the NUL, at which a plain C string would stop. If the NUL were let
    // through, ".." would remove the "images\0" segment and the request would be forwarded as
    // "/tai-game".
    auto res = f.serve(request("GET", std::string("/images\0/../tai-game", 20)));
    EXPECT_EQ(res.status, 200);
    // The fallback serves the site's 404 page with status 200.
    EXPECT_EQ(res.body, "404.html");
    EXPECT_TRUE(f.nextPaths.empty());
}

}  // namespace
}  // namespace launcher::ui
