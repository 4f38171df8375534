// The configuration settings page's saves, sent as the console sends them.
#include "server/testing/portal_fixture.h"

namespace portal::test {

using ConsoleSettingsTest = PortalFixture;

TEST_F(ConsoleSettingsTest, PartialAppConfigSavesKeepEachOther) {
    std::string admin = loginAdmin();
    // The game-start card sends its two keys, the Admin tab its file name, each alone.
    auto launch = send("PUT", "/api/admin/app-config",
                       {{"gameClientRootLaunchEnabled", "true"}, {"gameClientRootLaunchFileName", "games"}}, admin);
    ASSERT_EQ(launch->status, 200) << launch->body;
    auto name = send("PUT", "/api/admin/app-config", {{"clientSelfUpdateFileName", "TavrinMoi.exe"}}, admin);
    ASSERT_EQ(name->status, 200) << name->body;
    EXPECT_EQ(body(name)["ignored"], core::Json::array());

    auto config = body(get("/api/admin/app-config", admin))["config"];
    EXPECT_EQ(config["gameClientRootLaunchEnabled"], "true");
    EXPECT_EQ(config["gameClientRootLaunchFileName"], "games");
    EXPECT_EQ(config["clientSelfUpdateFileName"], "TavrinMoi.exe");
    EXPECT_EQ(config["appTitle"], "Tavrin");
    // The launcher reads the same record.
    EXPECT_EQ(body(get("/api/app-config"))["config"]["gameClientRootLaunchFileName"], "games");
}

TEST_F(ConsoleSettingsTest, AdvancedRecordRoundTripsEveryKindOfJson) {
    std::string admin = loginAdmin();
    core::Json record = body(get("/api/admin/config-settings", admin))["config"];
    record["bang_gia"] = core::Json::array({core::Json{{"ten", "Kiếm"}, {"gia", 1.5}}, nullptr, "chữ", -3, false});
    record["trong"] = nullptr;
    record["lo_trinh"] = core::Json::object();
    record["ghi_chu"] = "Bảo trì lúc 2 giờ";
    record["ti_le"] = 0.25;
    record["bat"] = true;
    // The page sends the whole record back, untouched keys included.
    auto patch = send("PATCH", "/api/admin/config-settings", record, admin);
    ASSERT_EQ(patch->status, 200) << patch->body;
    EXPECT_EQ(body(get("/api/admin/config-settings", admin))["config"], record);
    EXPECT_EQ(body(patch)["config"], record);

    // A second save of a changed value replaces it and keeps the rest.
    record["trong"] = core::Json{{"a", 1}};
    ASSERT_EQ(send("PATCH", "/api/admin/config-settings", record, admin)->status, 200);
    EXPECT_EQ(body(get("/api/admin/config-settings", admin))["config"], record);
}

}  // namespace portal::test
