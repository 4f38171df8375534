#include "launcher/config/config_operations.h"

#include <gtest/gtest.h>

#include <map>

#include "launcher/config/config_resolution.h"
#include "launcher/config/require_admin.h"
#include "launcher/config/testing/config_test_support.h"
#include "launcher/config/update_ini.h"

using config_testing::Portal;
using config_testing::WorkingFolder;

namespace {

std::unique_ptr<launcher::App> appFor(const std::string& apiBase) {
    auto app = std::make_unique<launcher::App>(core::makeHttpClient());
    auto c = app->currentConfig();
    c.APIBaseURL = apiBase;
    app->setConfig(c);
    return app;
}

}  // namespace

TEST(GetConfig, BuiltInRecordGivesTheDocumentedMap) {
    auto m = launcher::configForPages(launcher::AppConfig{});
    EXPECT_EQ(m.size(), 27u);
    EXPECT_EQ(m, (core::Json{
                     {"downloadUrl", ""},
                     {"patchDownloadUrl", ""},
                     {"tavrinEnabled", true},
                     {"showDownloadOptions", true},
                     {"updateHost", ""},
                     {"updateHashFiles", ""},
                     {"autoPath", ""},
                     {"exeName", "game.exe"},
                     {"dirName", "direct"},
                     {"clientRootLaunchEnabled", false},
                     {"clientRootLaunchFileName", "game"},
                     {"appTitle", "Tavrin"},
                     {"appTrayTitle", "Tavrin"},
                     {"clientSelfUpdateFileName", "Tavrin.exe"},
                     {"settingsFileName", "marolin.ini"},
                     {"hasSettingsFileName", true},
                     {"hasResolution800", true},
                     {"hasResolution1024", true},
                     {"hasDownloadUrl", false},
                     {"hasPatchDownloadUrl", false},
                     {"hasShowDownloadOptions", true},
                     {"hasUpdateHost", false},
                     {"hasUpdateHashFiles", false},
                     {"hasAutoPath", false},
                     {"hasClientRootLaunch", false},
                     {"hasExtractPassword", false},
                     {"taiGameHint", "Nhấn 'Tải qua trình duyệt' nếu file lớn để dùng trình duyệt nội bộ."},
                 }));
}

TEST(GetConfig, EdgeCasesOfSwitchesAndDefaults) {
    using launcher::AppConfig;
    struct Case {
        std::string AppConfig::*field;
        std::string value;
        std::map<std::string, core::Json> expected;
    };
    for (const Case& c : std::vector<Case>{
             {&AppConfig::ShowDownloadOptions, "false", {{"showDownloadOptions", false}, {"hasShowDownloadOptions", false}}},
             {&AppConfig::ShowDownloadOptions, "False", {{"showDownloadOptions", true}, {"hasShowDownloadOptions", true}}},
             {&AppConfig::ShowDownloadOptions, " false", {{"showDownloadOptions", true}}},
             {&AppConfig::ShowDownloadOptions, "0", {{"showDownloadOptions", true}}},
             {&AppConfig::GameClientRootLaunchEnabled, "  YES  ", {{"clientRootLaunchEnabled", true}, {"hasClientRootLaunch", true}}},
             {&AppConfig::GameClientRootLaunchEnabled, "enabled", {{"clientRootLaunchEnabled", false}, {"hasClientRootLaunch", false}}},
             {&AppConfig::TavrinEnabled, "", {{"tavrinEnabled", true}}},
             {&AppConfig::TavrinEnabled, "0", {{"tavrinEnabled", false}}},
             {&AppConfig::TavrinEnabled, " On ", {{"tavrinEnabled", true}}},
             {&AppConfig::AppTitle, "   ", {{"appTitle", "Tavrin"}}},
             {&AppConfig::AppTrayTitle, " ", {{"appTrayTitle", "Tavrin"}}},
             {&AppConfig::GameExeName, " run.exe ", {{"exeName", "run.exe"}}},
             {&AppConfig::GameDirName, "", {{"dirName", "direct"}}},
             {&AppConfig::GameClientRootLaunchFileName, " ", {{"clientRootLaunchFileName", "game"}}},
             {&AppConfig::ClientSelfUpdateFileName, "", {{"clientSelfUpdateFileName", "Tavrin.exe"}}},
             {&AppConfig::GameSettingsFileName, "  ", {{"settingsFileName", "marolin.ini"}, {"hasSettingsFileName", false}}},
             {&AppConfig::GameResolution800, " ", {{"hasResolution800", false}}},
             {&AppConfig::GameResolution1024, "\t", {{"hasResolution1024", false}}},
             {&AppConfig::GameDownloadURL, " https://dl/full.7z ", {{"downloadUrl", " https://dl/full.7z "}, {"hasDownloadUrl", true}}},
             {&AppConfig::GamePatchDownloadURL, " ", {{"patchDownloadUrl", " "}, {"hasPatchDownloadUrl", false}}},
             {&AppConfig::GameUpdateHost, "https://up", {{"updateHost", "https://up"}, {"hasUpdateHost", true}}},
             {&AppConfig::GameUpdateHashFiles, "a.dat", {{"updateHashFiles", "a.dat"}, {"hasUpdateHashFiles", true}}},
             {&AppConfig::GameAutoPath, "C:/auto", {{"autoPath", "C:/auto"}, {"hasAutoPath", true}}},
             {&AppConfig::GameExtractPassword, "secret", {{"hasExtractPassword", true}}},
         }) {
        AppConfig config;
        config.*(c.field) = c.value;
        auto m = launcher::configForPages(config);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(m[key], value) << key << " for '" << c.value << "'";
        // The base, the password and the resolution lines never appear.
        const std::string dumped = m.dump();
        EXPECT_EQ(dumped.find("secret"), std::string::npos);
        EXPECT_EQ(dumped.find("manhinh"), std::string::npos);
        EXPECT_EQ(dumped.find("8080"), std::string::npos);
    }
}

TEST(ConfigOperations, HwidIsTheUpperHexPrefixOfTheHostNameDigest) {
    EXPECT_EQ(launcher::hwidOf(""), "B5C168DB719E3A66397CE14E1907340E");  // "windows-amd64"
    EXPECT_EQ(launcher::hwidOf("windows-amd64"), launcher::hwidOf(""));
    EXPECT_NE(launcher::hwidOf("Host"), launcher::hwidOf("host"));
    auto hwid = launcher::GetHWID();
    EXPECT_EQ(hwid.size(), 32u);
    EXPECT_EQ(hwid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(hwid, launcher::GetHWID());
}

TEST(RequireAdmin, AcceptsOnlyTokensThePortalConfirms) {
    Portal portal;
    auto app = appFor(portal.base("api") + "//");
    struct Case { std::string token; bool accepted; };
    for (const Case& c : std::vector<Case>{
             {config_testing::kAdminToken, true},
             {std::string("  ") + config_testing::kAdminToken + "\n", true},
             {"", false},
             {"   ", false},
             {"wrong", false},
             {"empty-admin", false},
             {"not-success", false},
             {"html", false},
             {"server-error", false},
             {"line\r\nX-Injected: 1", false},
         }) {
        auto err = launcher::requireAdmin(*app, c.token);
        EXPECT_EQ(!err, c.accepted) << c.token;
        if (err) {
            EXPECT_EQ(err->text(), "Chức năng này chỉ dành cho quản trị viên.");
        }
    }
    auto unreachable = appFor(testing_support::deadLoopbackBase() + "/api");
    EXPECT_TRUE(launcher::requireAdmin(*unreachable, config_testing::kAdminToken));
}

TEST(DebugConfig, RevealsTheRecordOnlyToAnAdministrator) {
    Portal portal;
    auto owner = appFor(portal.base("api"));
    launcher::App& app = *owner;
    auto c = app.currentConfig();
    c.GameExtractPassword = "secret";
    app.setConfig(c);

    for (const char* token : {"", "wrong"}) {
        auto refused = launcher::DebugConfig(app, token);
        EXPECT_EQ(refused, (core::Json{{"ok", false}, {"message", "Chức năng này chỉ dành cho quản trị viên."}}));
    }
    auto answer = launcher::DebugConfig(app, config_testing::kAdminToken);
    EXPECT_FALSE(answer.contains("ok"));
    EXPECT_EQ(answer["APP_CONFIG"], launcher::appConfigToJson(c));
    EXPECT_EQ(answer["apiBaseUrl"], portal.base("api"));
    EXPECT_EQ(answer["updateIniPath"], launcher::updateIniPath().string());
    EXPECT_FALSE(answer["userDataPath"].get<std::string>().empty());
    EXPECT_TRUE(portal.hits().empty());  // no resolution
}

TEST(ConfigOperations, RegistersNineOperationsThatNeverThrowOnBadArguments) {
    launcher::App app(core::makeHttpClient());
    std::vector<shell::BoundOperation> ops;
    launcher::addConfigOperations(app, ops);
    std::map<std::string, size_t> arity;
    for (const auto& op : ops) arity[op.name] = op.arity;
    EXPECT_EQ(arity, (std::map<std::string, size_t>{{"GetConfig", 0}, {"ReloadConfig", 0}, {"DebugConfig", 1},
                                                     {"GetApiBase", 0}, {"GetHWID", 0}, {"IsBypass", 0},
                                                     {"ConfiguredAppTitle", 0}, {"CreateUpdateIni", 2},
                                                     {"InspectUpdateIni", 1}}));
    auto find = [&](const std::string& name) -> shell::BoundOperation& {
        for (auto& op : ops)
            if (op.name == name) return op;
        throw std::runtime_error(name);
    };

    auto base = find("GetApiBase").call(core::Json::array());
    EXPECT_EQ(base.value, launcher::kBuiltinApiBase);
    EXPECT_EQ(find("IsBypass").call(core::Json::array()).value, false);
    EXPECT_EQ(find("ConfiguredAppTitle").call(core::Json::array()).value, "Tavrin");
    EXPECT_EQ(find("GetHWID").call(core::Json::array()).value, launcher::GetHWID());

    struct Case { const char* op; core::Json args; const char* error; };
    for (const Case& c : std::vector<Case>{
             {"DebugConfig", core::Json::array({42}), "DebugConfig: argument 1 must be text, not number"},
             {"CreateUpdateIni", core::Json::array({"https://h/api", true}),
              "CreateUpdateIni: argument 2 must be text, not boolean"},
             {"CreateUpdateIni", core::Json::array({core::Json::object(), "t"}),
              "CreateUpdateIni: argument 1 must be text, not object"},
             {"InspectUpdateIni", core::Json::array(), "InspectUpdateIni: argument 1 is missing"},
         }) {
        shell::BoundResult r = shell::BoundResult(core::Json());
        EXPECT_NO_THROW(r = find(c.op).call(c.args));
        ASSERT_TRUE(r.error) << c.op;
        EXPECT_EQ(r.error->text(), c.error);
    }
    // An omitted argument (null) reads as an empty token: refused in the answer.
    auto nullToken = find("InspectUpdateIni").call(core::Json::array({nullptr}));
    EXPECT_FALSE(nullToken.error);
    EXPECT_EQ(nullToken.value["message"], "Chức năng này chỉ dành cho quản trị viên.");
}

TEST(ReloadConfig, AnswersTheResolvedMapOrTheFailureMessage) {
    WorkingFolder dir;
    Portal portal;
    portal.answer("api", R"({"success":true,"config":{"appTitle":" Máy chủ ","showDownloadOptions":"false"}})");
    dir.write("update.ini", portal.base("api") + "\n");
    launcher::App app(core::makeHttpClient());
    auto ok = launcher::ReloadConfig(app);
    ASSERT_EQ(ok["ok"], true) << ok.dump();
    EXPECT_EQ(ok["config"]["appTitle"], "Máy chủ");
    EXPECT_EQ(ok["config"]["showDownloadOptions"], false);
    EXPECT_EQ(launcher::GetConfig(app)["appTitle"], "Máy chủ");
    EXPECT_EQ(launcher::GetApiBase(app), portal.base("api"));

    // Every candidate failing. The built-in base is one of them; a server
    // that happens to serve it on this machine would make this case moot.
    {
        launcher::App probe(core::makeHttpClient());
        if (launcher::loadAppConfigFromServer(probe.http(), launcher::kBuiltinApiBase))
            GTEST_SKIP() << "something serves the built-in API base here";
    }
    portal.answer("api", R"({"success":false})");
    auto failed = launcher::ReloadConfig(app);
    EXPECT_EQ(failed, (core::Json{{"ok", false},
                                  {"message", "Server không trả về config. Kiểm tra cấu hình API trong trang Admin."}}));
    EXPECT_EQ(app.currentConfig().AppTitle, " Máy chủ ");
    EXPECT_EQ(app.currentConfig().APIBaseURL, portal.base("api"));
}
