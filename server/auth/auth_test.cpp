/*
 * Drives the sign-in, session, throttling and CORS behaviour of the running portal over HTTP, for
 * players and for admins. The tests take tokens from the fixture's login helpers and move its now
 * value forward to reach expiry without waiting.
 */
#include "server/testing/portal_fixture.h"

namespace portal::test {

using AuthTest = PortalFixture;

TEST_F(AuthTest, PlayerSignInMeAndLogout) {
    std::string token = loginPlayer();
    ASSERT_FALSE(token.empty());
    auto me = get("/api/auth/me", token);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    auto j = body(me);
    EXPECT_EQ(j["user"]["Account"], "demo");
    EXPECT_EQ(j["user"]["Status"], 1);

    // The token itself has not expired by the second request, so the 401 shows that logging out
    // ended the session on the server.
    EXPECT_EQ(send("POST", "/api/auth/logout", core::Json::object(), token)->status, 200);
    EXPECT_EQ(get("/api/auth/me", token)->status, 401);
}

// Five failures match the default perAccount limit. They stay well under the 20 allowed per
// address, so it is the account's count that blocks the sixth attempt.
TEST_F(AuthTest, WrongPasswordIsRefusedAndRateLimited) {
    for (int i = 0; i < 5; ++i) {
        auto r = send("POST", "/api/auth/login", {{"account", "demo"}, {"password", "sai-mat-khau"}});
        EXPECT_EQ(r->status, 401);
        EXPECT_EQ(body(r)["success"], false);
    }
    // Even the right password is refused while the account is throttled.
    auto r = send("POST", "/api/auth/login", {{"account", "demo"}, {"password", kPlayerPassword}});
    EXPECT_EQ(r->status, 429);
    // One hour is well past the throttle's default window of 600 seconds, so the failures no
    // longer count.
    now += 3600;
    EXPECT_FALSE(loginPlayer().empty());
}

// Checks both sides of the limit of 604800 seconds: the token still works at 604790 and is refused
// at 604810.
TEST_F(AuthTest, PlayerTokenExpiresAfterSevenDays) {
    std::string token = loginPlayer();
    now += 7 * 24 * 3600 - 10;
    EXPECT_EQ(get("/api/auth/me", token)->status, 200);
    now += 20;
    EXPECT_EQ(get("/api/auth/me", token)->status, 401);
}

// The cases are text that is not JSON, valid JSON that is not an object, a field of the wrong type
// and a missing field. Each must still get the JSON error shape with a message a client can show.
TEST_F(AuthTest, BadBodiesAre400WithMessage) {
    struct Case {
        const char* body;
    } cases[] = {{"not json"}, {"[1,2]"}, {R"({"account": 5, "password": "x"})"}, {R"({"account": "demo"})"}};
    for (const auto& c : cases) {
        auto r = client().Post("/api/auth/login", c.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << c.body;
        auto j = body(r);
        EXPECT_EQ(j["success"], false);
        EXPECT_TRUE(j["message"].is_string());
    }
}

// Follows one admin session past its access lifetime: the access token dies first, the refresh
// token then buys a new pair, and it works only once.
TEST_F(AuthTest, AdminRefreshRotatesTokens) {
    std::string refresh;
    std::string access = loginAdmin(&refresh);
    ASSERT_FALSE(refresh.empty());
    auto me = body(get("/api/admin/me", access));
    EXPECT_EQ(me["admin"]["username"], "admin");

    // 960 seconds against a lifetime of 900, while the refresh token must still be good.
    now += 16 * 60;  // past the 15-minute access lifetime
    EXPECT_EQ(get("/api/admin/me", access)->status, 401);

    auto c = client();
    auto r = c.Post("/api/admin/refresh", {{"x-refresh-token", refresh}}, "{}", "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    auto j = body(r);
    std::string newAccess = j["token"], newRefresh = j["refreshToken"];
    EXPECT_NE(newAccess, access);
    EXPECT_NE(newRefresh, refresh);
    EXPECT_EQ(get("/api/admin/me", newAccess)->status, 200);

    // The old refresh token was used up by the rotation.
    auto again = c.Post("/api/admin/refresh", {{"x-refresh-token", refresh}}, "{}", "application/json");
    EXPECT_EQ(again->status, 401);
}

// Separates the two refusals: 403 for a valid token of the wrong kind, 401 for a token that is
// absent or unknown.
TEST_F(AuthTest, AdminEndpointsRefusePlayerTokens) {
    std::string player = loginPlayer();
    auto r = get("/api/admin/me", player);
    EXPECT_EQ(r->status, 403);
    EXPECT_EQ(body(r)["success"], false);
    EXPECT_EQ(get("/api/admin/me")->status, 401);
    EXPECT_EQ(get("/api/admin/me", "khong-phai-token")->status, 401);
    // And the other way round.
    EXPECT_EQ(get("/api/auth/me", loginAdmin())->status, 403);
}

// The wrong attempt comes first and must leave both the session and the stored password usable, as
// the second request relies on them. The final sign-in proves that the new hash was really saved.
TEST_F(AuthTest, AdminChangePasswordRequiresCurrentOne) {
    std::string token = loginAdmin();
    auto bad = send("POST", "/api/admin/change-password",
                    {{"currentPassword", "khong-dung"}, {"newPassword", "mat-khau-moi-123"}}, token);
    EXPECT_EQ(bad->status, 400);
    auto good = send("POST", "/api/admin/change-password",
                     {{"currentPassword", kAdminPassword}, {"newPassword", "mat-khau-moi-123"}}, token);
    EXPECT_EQ(good->status, 200);
    auto login = send("POST", "/api/admin/login", {{"username", "admin"}, {"password", "mat-khau-moi-123"}});
    EXPECT_EQ(body(login)["success"], true);
}

TEST_F(AuthTest, CorsPreflightAndCredentials) {
    auto c = client();
    httplib::Headers h{{"Origin", "http://127.0.0.1:5173"},
                       {"Access-Control-Request-Method", "POST"},
                       {"Access-Control-Request-Headers", "authorization,content-type"}};
    auto pre = c.Options("/api/auth/login", h);
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    // The exact origin has to come back, because browsers reject a wildcard when credentials are
    // allowed.
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:5173");
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Credentials"), "true");
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("PATCH"), std::string::npos);

    // An ordinary request needs the header as well as the preflight, or the browser would keep the
    // reply from the page. This origin differs from the first in both host and port.
    auto normal = c.Get("/api/auth/me", {{"Origin", "http://localhost:3000"}});
    EXPECT_EQ(normal->get_header_value("Access-Control-Allow-Origin"), "http://localhost:3000");

    auto foreign = c.Options("/api/auth/login", {{"Origin", "https://evil.example"},
                                                  {"Access-Control-Request-Method", "POST"}});
    // get_header_value gives an empty string for an absent header, so this expects no permission
    // for an origin that is not allowed.
    EXPECT_EQ(foreign->get_header_value("Access-Control-Allow-Origin"), "");
}

}  // namespace portal::test
