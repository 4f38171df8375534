#include "game/game_operations.h"

#include <gtest/gtest.h>

#include <map>

#include "game/manifest_create.h"
#include "game/testing/game_rig.h"
#include "launcher/ui/ui_server.h"

using game::testing::GameRig;

namespace {

std::map<std::string, shell::BoundOperation> table(const game::GameEnv& env) {
    std::vector<shell::BoundOperation> ops;
    game::addGameOperations(env, ops);
    std::map<std::string, shell::BoundOperation> byName;
    for (auto& op : ops) byName[op.name] = op;
    EXPECT_EQ(byName.size(), ops.size());
    return byName;
}

}  // namespace

TEST(GameOperations, NamesAndArities) {
    GameRig rig;
    std::vector<shell::BoundOperation> ops;
    game::addGameOperations(rig.env, ops);
    std::map<std::string, size_t> got;
    for (const auto& op : ops) got[op.name] = op.arity;
    EXPECT_EQ(got, (std::map<std::string, size_t>{{"CheckInstalled", 0},
                                                  {"CreateUpdateManifest", 2},
                                                  {"CheckUpdates", 0},
                                                  {"ApplyUpdates", 1},
                                                  {"CancelUpdate", 0},
                                                  {"Launch", 1},
                                                  {"OpenAuto", 0},
                                                  {"DownloadInstall", 0},
                                                  {"VerifyRepair", 0},
                                                  {"GetDownloadCap", 0},
                                                  {"SetDownloadCap", 1}}));
}

TEST(GameOperations, CallsAnswerMapsOrReject) {
    GameRig rig;
    auto ops = table(rig.env);
    auto installed = ops["CheckInstalled"].call(core::Json::array());
    EXPECT_FALSE(installed.error);
    EXPECT_EQ(installed.value["installed"], false);
    EXPECT_EQ(installed.value["gameDir"], rig.gameDir().string());

    auto manifest = ops["CreateUpdateManifest"].call(core::Json::array({nullptr, nullptr}));
    EXPECT_FALSE(manifest.error);
    EXPECT_EQ(manifest.value["message"], "Thư mục nguồn không hợp lệ: missing path");
    testing_support::writeFile(rig.gameDir() / "a.txt", "abc");
    manifest = ops["CreateUpdateManifest"].call(core::Json::array({".", ""}));
    EXPECT_EQ(manifest.value["message"], "Thư mục nguồn không hợp lệ: invalid path");
    manifest = ops["CreateUpdateManifest"].call(core::Json::array({rig.gameDir().string(), ""}));
    EXPECT_EQ(manifest.value["files"], 1);

    EXPECT_EQ(ops["CheckUpdates"].call(core::Json::array()).value["message"], "Chưa cấu hình update host");
    EXPECT_EQ(ops["CancelUpdate"].call(core::Json::array()).value["ok"], true);

    struct Rejected {
        const char* op;
        core::Json args;
        const char* error;
    };
    const Rejected rejected[] = {
        {"ApplyUpdates", core::Json::array({core::Json::array()}), "Chưa cấu hình update host"},
        {"Launch", core::Json::array({core::Json::object()}), "Game chưa được cài đặt. Vui lòng tải game trước."},
        {"OpenAuto", core::Json::array(),
         "Không tìm thấy thư mục Auto. Vui lòng cấu hình Thư mục Auto trong trang Admin."},
        {"DownloadInstall", core::Json::array(), "Chưa cấu hình URL tải Game Full trong Admin."},
    };
    for (const auto& r : rejected) {
        auto result = ops[r.op].call(r.args);
        ASSERT_TRUE(result.error) << r.op;
        EXPECT_EQ(result.error->text(), r.error) << r.op;
    }
}

TEST(GameOperations, TheLocalEndpointToolTakesAbsoluteFolders) {
    GameRig rig;
    launcher::ui::LocalTools tools;
    // Relative to another folder than the game's: the absolute paths decide.
    tools.createUpdateManifest = [&rig](const std::string& source, const std::string& output) {
        return game::createUpdateManifestFrom(rig.root / "elsewhere", source, output);
    };
    testing_support::writeFile(rig.gameDir() / "a.txt", "abc");
    auto answer = tools.createUpdateManifest(rig.gameDir().string(), (rig.root / "out/list.pak").string());
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["files"], 1);
    EXPECT_EQ(answer["outputFile"], (rig.root / "out/list.pak").string());
}
