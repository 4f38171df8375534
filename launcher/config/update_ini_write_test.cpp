// The bound update.ini operations against the real write path: the folder of
// this test's executable, which holds nothing else.
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/config/config_operations.h"
#include "launcher/config/places.h"
#include "launcher/config/testing/config_test_support.h"
#include "launcher/config/update_ini.h"
#include "launcher/config/update_ini_ops.h"

using config_testing::Portal;

namespace {

// Removes the written update.ini however the test ends.
struct RemoveOnExit {
    std::filesystem::path path;
    ~RemoveOnExit() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

shell::BoundOperation& operation(std::vector<shell::BoundOperation>& ops, const std::string& name) {
    for (auto& op : ops)
        if (op.name == name) return op;
    throw std::runtime_error(name);
}

}  // namespace

TEST(UpdateIniOperations, CreateThenInspectGivesBackTheUrl) {
    Portal portal;
    launcher::App app(core::makeHttpClient());
    auto c = app.currentConfig();
    c.APIBaseURL = portal.base("api");
    app.setConfig(c);
    std::vector<shell::BoundOperation> ops;
    launcher::addConfigOperations(app, ops);

    const auto path = launcher::exeDir() / "update.ini";
    RemoveOnExit cleanup{path};
    ASSERT_FALSE(std::filesystem::exists(path));

    // Refused without a confirmed token: nothing is written.
    for (const char* token : {"", "wrong"}) {
        auto refused = operation(ops, "CreateUpdateIni").call(core::Json::array({"https://h/api", token}));
        EXPECT_EQ(refused.value, (core::Json{{"ok", false}, {"message", "Chức năng này chỉ dành cho quản trị viên."}}));
        EXPECT_EQ(operation(ops, "InspectUpdateIni").call(core::Json::array({token})).value, refused.value);
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    auto created = operation(ops, "CreateUpdateIni")
                       .call(core::Json::array({"  https://portal.example.com/api/  ", config_testing::kAdminToken}));
    ASSERT_FALSE(created.error);
    EXPECT_EQ(created.value["ok"], true) << created.value.dump();
    EXPECT_EQ(created.value["path"], path.string());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(app.currentConfig().APIBaseURL, portal.base("api"));  // memory untouched

    auto inspected = operation(ops, "InspectUpdateIni").call(core::Json::array({config_testing::kAdminToken}));
    EXPECT_EQ(inspected.value["ok"], true);
    EXPECT_EQ(inspected.value["valid"], true);
    EXPECT_EQ(inspected.value["apiBaseUrl"], "https://portal.example.com/api");
    EXPECT_EQ(inspected.value["encrypted"], created.value["encrypted"]);
    EXPECT_EQ(inspected.value["path"], path.string());
    EXPECT_EQ(launcher::loadAPIBaseFromUpdateIni().url, "https://portal.example.com/api");

    // The local endpoint's steps run without a token.
    EXPECT_EQ(launcher::writeUpdateIni(app, "http://127.0.0.1:9/api")["ok"], true);
    EXPECT_EQ(launcher::inspectUpdateIni(app)["apiBaseUrl"], "http://127.0.0.1:9/api");
}
