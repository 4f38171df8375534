/*
 * Drives the settings routes through the portal fixture, from request to stored value and back.
 * Each test signs in as admin and sends a change or a connection test; saved changes are mostly
 * checked by a second request, so the tests cover what was stored as well as the direct reply.
 * They also pin message texts, which must change here when the routes' wording does.
 */
#include "server/testing/portal_fixture.h"

namespace portal::test {

using SettingsTest = PortalFixture;

// The same form is sent three times: refused with 403 while closed, accepted once reopened, then
// refused with 409 because the account exists. The middle success also shows that the refused
// attempt left no account behind.
TEST_F(SettingsTest, RegisterIsRefusedWhileRegistrationIsClosed) {
    core::Json form{{"account", "kiemkhach"}, {"password", "matkhau123"}, {"email", "kk@tavrin.example"}};
    std::string admin = loginAdmin();
    // Sent in capitals on purpose: the public settings must show it as "false".
    auto closed = send("PATCH", "/api/admin/settings", {{"key", "registration_enabled"}, {"value", "FALSE"}}, admin);
    ASSERT_EQ(closed->status, 200);
    EXPECT_EQ(body(get("/api/web-setting"))["settings"]["registration_enabled"], "false");

    auto refused = send("POST", "/api/auth/register", form);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(body(refused)["message"], "Hệ thống đang tắt đăng ký tài khoản");

    send("PATCH", "/api/admin/settings", {{"key", "registration_enabled"}, {"value", "true"}}, admin);
    auto accepted = send("POST", "/api/auth/register", form);
    EXPECT_EQ(accepted->status, 200) << accepted->body;
    EXPECT_FALSE(loginPlayer("kiemkhach", "matkhau123").empty());
    EXPECT_EQ(send("POST", "/api/auth/register", form)->status, 409);
}

// The hyphen in "mo-khoa" is refused, while capitals are accepted and lowered, so "MoKhoa9" reads
// back as "mokhoa9".
TEST_F(SettingsTest, SecureKeyMustBeLettersAndDigits) {
    std::string admin = loginAdmin();
    auto bad = send("PATCH", "/api/admin/settings", {{"key", "admin_secure_key"}, {"value", "mo-khoa"}}, admin);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(body(bad)["message"], "Secure Key chỉ được dùng a-z và 0-9");
    auto good = send("PATCH", "/api/admin/settings", {{"key", "admin_secure_key"}, {"value", "MoKhoa9"}}, admin);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(body(get("/api/web-setting"))["settings"]["admin_secure_key"], "mokhoa9");
}

TEST_F(SettingsTest, AppConfigPutKeepsOtherKeysAndReportsIgnored) {
    std::string admin = loginAdmin();
    // One key of each kind: a known key with text, an unknown key, and a known key holding an
    // array. The last two are ignored without failing the request.
    auto put = send("PUT", "/api/admin/app-config",
                    {{"appTitle", "Lưu Vân Tavrin"}, {"khongCo", "x"}, {"gameExeName", core::Json::array()}}, admin);
    ASSERT_EQ(put->status, 200);
    auto j = body(put);
    // The names come in the JSON object's sorted key order, not the order they were sent.
    EXPECT_EQ(j["ignored"], core::Json({"gameExeName", "khongCo"}));

    auto pub = body(get("/api/app-config"));
    EXPECT_EQ(pub["success"], true);
    EXPECT_EQ(pub["config"]["appTitle"], "Lưu Vân Tavrin");
    // The refused array left the built-in value in place.
    EXPECT_EQ(pub["config"]["gameExeName"], "game.exe");
    // Equals the number of rows in appConfigDefaults, so adding a launcher key means raising it.
    EXPECT_EQ(pub["config"].size(), 26u);
    for (auto& [k, v] : pub["config"].items()) EXPECT_TRUE(v.is_string()) << k;

    auto adm = body(get("/api/admin/app-config", admin));
    EXPECT_EQ(adm["defaults"]["gameSettingsFileName"], "marolin.ini");
}

TEST_F(SettingsTest, GameDbPasswordIsSealedAndNeverReturned) {
    std::string admin = loginAdmin();
    auto save = send("PATCH", "/api/admin/game-db-config",
                     {{"host", "127.0.0.1"}, {"port", 1433}, {"password", "bi-mat-mssql"}, {"authMode", "sql"}}, admin);
    ASSERT_EQ(save->status, 200);
    auto got = get("/api/admin/game-db-config", admin);
    // Searches the raw body, so the password would be found under any field name.
    EXPECT_EQ(got->body.find("bi-mat-mssql"), std::string::npos);
    auto j = body(got);
    EXPECT_EQ(j["config"]["hasPassword"], true);
    // Still a number, because the store keeps each value's JSON type.
    EXPECT_EQ(j["config"]["port"], 1433);
    EXPECT_EQ(j["config"]["password"], "");
    EXPECT_EQ(send("PATCH", "/api/admin/game-db-config", {{"authMode", "kerberos"}}, admin)->status, 400);
}

// These requests carry their own fields and save nothing, so the three cases don't affect each
// other.
TEST_F(SettingsTest, GameDbTestSignsInThroughFreeTdsAndAnswersItsText) {
    std::string admin = loginAdmin();
    // Port 1 on loopback is closed: the answer is FreeTDS's own.
    auto closed = body(send("POST", "/api/admin/game-db-config/test",
                            {{"host", "127.0.0.1"}, {"port", "1"}, {"timeoutSeconds", "5"}}, admin));
    EXPECT_EQ(closed["success"], false);
    std::string text = closed.value("message", "");
    // testConnection adds the opening words and the rest is the driver's text. The match is exact,
    // so a driver with other wording or error codes fails here.
    EXPECT_EQ(text, "Kết nối MSSQL thất bại: [08S01] [FreeTDS][SQL Server]Unable to connect: Adaptive Server is "
                    "unavailable or does not exist; [08001] [FreeTDS][SQL Server]Unable to connect to data source");
    // Windows sign-in cannot work from this server.
    auto windows = body(send("POST", "/api/admin/game-db-config/test",
                             {{"host", "127.0.0.1\\SQLExpress"}, {"authMode", "windows"}}, admin));
    EXPECT_EQ(windows["success"], false);
    // Finding the text at position 0 makes this a "starts with" check, leaving the rest of the
    // message free.
    EXPECT_EQ(windows.value("message", "").rfind("Windows Authentication không dùng được", 0), 0u) << windows.dump();
    // The message has no connection-failed prefix, which shows the DSN was refused before any
    // connection was tried.
    auto badDsn = body(send("POST", "/api/admin/game-db-config/test", {{"dsn", "sqlserver://"}}, admin));
    EXPECT_EQ(badDsn["message"], "DSN MSSQL không hợp lệ");
}

TEST_F(SettingsTest, AdvancedKeysRoundTrip) {
    std::string admin = loginAdmin();
    // Neither key has a default, so this also shows that new names are accepted, nested objects
    // included.
    auto patch = send("PATCH", "/api/admin/config-settings", {{"bao_tri", true}, {"gioi_han", {{"a", 1}}}}, admin);
    ASSERT_EQ(patch->status, 200);
    auto j = body(get("/api/admin/config-settings", admin));
    EXPECT_EQ(j["config"]["bao_tri"], true);
    EXPECT_EQ(j["config"]["gioi_han"]["a"], 1);
    // Spaces and accented letters fall outside the pattern for key names.
    EXPECT_EQ(send("PATCH", "/api/admin/config-settings", {{"khoá có dấu", 1}}, admin)->status, 400);
}

}  // namespace portal::test
