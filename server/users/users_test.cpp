/*
 * Drives the account features through HTTP requests, as an administrator and as a player, and
 * checks statuses and JSON bodies. The tests lean on the fixture's demo account and its login
 * helpers. Within a test the steps build on each other, so their order matters.
 */
#include "server/testing/portal_fixture.h"

namespace portal::test {

using UsersTest = PortalFixture;

// With 45 accounts and 20 to a page, page 3 skips 40 and holds the last 5.
TEST_F(UsersTest, PagingAndSearch) {
    std::string admin = loginAdmin();
    for (int i = 0; i < 44; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "kiemsi%02d", i);
        auto r = send("POST", "/api/admin/users",
                      {{"account", name}, {"password", "matkhau1"}, {"email", ""}, {"phone", ""}, {"nExtPoint", 1},
                       {"nExtPoint1", "0"}, {"nExtPoint2", 0}},
                      admin);
        // Stops at the first failed creation, because the totals below depend on all 44 accounts.
        ASSERT_EQ(r->status, 200) << r->body;
    }
    auto page3 = body(get("/api/admin/users?page=3&limit=20&q=", admin));
    EXPECT_EQ(page3["total"], 45);  // 44 + demo
    EXPECT_EQ(page3["users"].size(), 5u);

    // The upper-case query also shows that the search ignores case, as the stored names are in
    // lower case.
    auto found = body(get("/api/admin/users?page=1&limit=20&q=SI1", admin));
    EXPECT_EQ(found["total"], 10);  // kiemsi10..19
    // %25 is the URL form of "%". Taken as a wildcard it would match all 45 accounts.
    auto literal = body(get("/api/admin/users?page=1&limit=20&q=%25", admin));
    EXPECT_EQ(literal["total"], 0);  // "%" is matched literally
    EXPECT_EQ(get("/api/admin/users?page=abc", admin)->status, 400);
    EXPECT_EQ(get("/api/admin/users?limit=0", admin)->status, 400);
}

TEST_F(UsersTest, EditLockAndDelete) {
    std::string admin = loginAdmin();
    // The player signs in before the lock, so there is a live session for the lock to end.
    std::string player = loginPlayer();
    auto r = send("PATCH", "/api/admin/users/demo", {{"account", "demo"}, {"nExtPoint", "0"}, {"nExtPoint1", "7000"}},
                  admin);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(get("/api/auth/me", player)->status, 401);  // locking ends the sessions
    // The password is still right, so the 403 comes from the lock and not from wrong credentials.
    auto login = send("POST", "/api/auth/login", {{"account", "demo"}, {"password", kPlayerPassword}});
    EXPECT_EQ(login->status, 403);
    auto u = body(get("/api/admin/users?q=demo", admin))["users"][0];
    EXPECT_EQ(u["nExtPoint1"], 7000);
    EXPECT_EQ(u["nExtPoint"], 0);
    EXPECT_EQ(send("PATCH", "/api/admin/users/demo", {{"nExtPoint1", -5}}, admin)->status, 400);
    EXPECT_EQ(send("DELETE", "/api/admin/users/demo", {}, admin)->status, 200);
    // The second delete finds no account, which proves the first one removed it.
    EXPECT_EQ(send("DELETE", "/api/admin/users/demo", {}, admin)->status, 404);
}

TEST_F(UsersTest, ProfilePasswordNeedsRegisteredPhone) {
    std::string player = loginPlayer();
    // The empty password2 asks for no change to the second password.
    core::Json change{{"email", "moi@tavrin.example"}, {"phoneKey", "0000000000"}, {"password1", "matkhaumoi"},
                      {"password2", ""}};
    auto bad = send("PATCH", "/api/user/profile", change, player);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(body(bad)["message"], "Số điện thoại xác nhận không đúng");
    change["phoneKey"] = "0912345678";
    EXPECT_EQ(send("PATCH", "/api/user/profile", change, player)->status, 200);
    // The same session still works after the password change, because the profile route ends only
    // the player's other sessions.
    EXPECT_EQ(body(get("/api/auth/me", player))["user"]["Email"], "moi@tavrin.example");
    EXPECT_FALSE(loginPlayer("demo", "matkhaumoi").empty());
}

}  // namespace portal::test
