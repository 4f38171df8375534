#include <gtest/gtest.h>

#include "launcher/ui/ui_server.h"
#include "launcher/ui/ui_test_support.h"

namespace launcher::ui {
namespace {

using testing::pageTree;
using testing::request;

TEST(RouteFallback, ServesTheFirstCandidatePage) {
    struct Case {
        std::string path;
        std::string file;  // the page answered with status 200
    } cases[] = {
        {"", "index.html"},
        {"/", "index.html"},
        {"/index", "index.html"},
        {"/tai-game", "tai-game.html"},
        {"/tai-game/", "tai-game.html"},
        {"/adminManager", "adminManager.html"},
        {"/adminManager/login", "adminManager/login.html"},
        {"/adminManager/login/", "adminManager/login.html"},
        {"/tin-tuc", "tin-tuc.html"},
        {"/tin-tuc/su-kien", "tin-tuc/su-kien.html"},
        {"\\tin-tuc\\su-kien", "tin-tuc/su-kien.html"},
        {"/huong-dan/", "huong-dan/index.html"},
        {"/huong-dan", "huong-dan/index.html"},
        {"/tin-tuc/khong-co-bai", "404.html"},
        {"/khong-co/trang/nao/", "404.html"},
        {"/images/../tai-game", "tai-game.html"},
        {"/../../tai-game", "tai-game.html"},
        {"/images/logo.png/..", "404.html"},
        {std::string("/tai-game\0.html", 15), "404.html"},
    };
    for (const auto& c : cases) {
        for (std::string method : {"GET", "HEAD"}) {
            shell::Response res;
            serveRouteFallback(pageTree(), res, request(method, c.path));
            EXPECT_EQ(res.status, 200) << method << " " << c.path;
            EXPECT_EQ(res.header("Content-Type"), "text/html; charset=utf-8") << c.path;
            EXPECT_EQ(res.body, method == "GET" ? c.file : "") << method << " " << c.path;
        }
    }
}

TEST(RouteFallback, OtherMethodsAreNotFound) {
    for (std::string method : {"POST", "PUT", "DELETE", "OPTIONS", "get"}) {
        shell::Response res;
        serveRouteFallback(pageTree(), res, request(method, "/tai-game"));
        EXPECT_EQ(res.status, 404) << method;
        EXPECT_EQ(res.header("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_EQ(res.body, "404 page not found");
    }
}

TEST(RouteFallback, NotFoundWhenNoCandidateOpens) {
    shell::MemoryTree tree;
    tree.add("tai-game.html", "tai-game.html");
    shell::Response res;
    routeFallback(tree)(res, request("GET", "/tin-tuc"));
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(res.body, "404 page not found");

    shell::Response found;
    routeFallback(tree)(found, request("GET", "/tai-game"));
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.body, "tai-game.html");
}

TEST(RouteFallback, ServesWholeBinaryContent) {
    static const std::string bytes("<p>\0\xff</p>", 9);
    shell::MemoryTree tree;
    tree.add("index.html", bytes);
    shell::Response res;
    routeFallback(tree)(res, request("GET", "/"));
    EXPECT_EQ(res.body, bytes);
}

}  // namespace
}  // namespace launcher::ui
