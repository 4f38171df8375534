#include "game/game_operations.h"

#include <gtest/gtest.h>

#include <map>

#include "game/manifest_create.h"
#include "game/testing/game_rig.h"

using game::testing::GameRig;

namespace {

std::map<std::string, game::Operation> table(const game::GameEnv& env) {
    std::vector<game::Operation> ops;
    game::addGameOperations(env, ops);
    std::map<std::string, game::Operation> byName;
    for (auto& op : ops) byName[op.name] = op;
    EXPECT_EQ(byName.size(), ops.size());
    return byName;
}

}  // namespace

TEST(GameOperations, NamesAndArities) {
    GameRig rig;
    std::vector<game::Operation> ops;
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
    auto installed = ops["CheckInstalled"].run(core::Json::array());
    EXPECT_TRUE(installed.ok());
    EXPECT_EQ((*installed)["installed"], false);
    EXPECT_EQ((*installed)["gameDir"], rig.gameDir().string());

    auto manifest = ops["CreateUpdateManifest"].run(core::Json::array({nullptr, nullptr}));
    EXPECT_TRUE(manifest.ok());
    EXPECT_EQ((*manifest)["message"], "Thư mục nguồn không hợp lệ: missing path");
    testing_support::writeFile(rig.gameDir() / "a.txt", "abc");
    manifest = ops["CreateUpdateManifest"].run(core::Json::array({".", ""}));
    EXPECT_EQ((*manifest)["message"], "Thư mục nguồn không hợp lệ: invalid path");
    manifest = ops["CreateUpdateManifest"].run(core::Json::array({rig.gameDir().string(), ""}));
    EXPECT_EQ((*manifest)["files"], 1);

    // CheckUpdates answers its map as JSON text, ready to send.
    EXPECT_EQ(core::parseJson(ops["CheckUpdates"].runText(core::Json::array())).value()["message"],
              "Chưa cấu hình update host");
    EXPECT_EQ((*ops["CancelUpdate"].run(core::Json::array()))["ok"], true);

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
        auto result = ops[r.op].run(r.args);
        ASSERT_FALSE(result.ok()) << r.op;
        EXPECT_EQ(result.error().text(), r.error) << r.op;
    }
}

TEST(GameOperations, CreateUpdateManifestTakesAbsoluteFolders) {
    GameRig rig;
    testing_support::writeFile(rig.gameDir() / "a.txt", "abc");
    // Relative to another folder than the game's: the absolute paths decide.
    auto answer = game::createUpdateManifestFrom(rig.root / "elsewhere", rig.gameDir().string(),
                                                 (rig.root / "out/list.pak").string());
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["files"], 1);
    EXPECT_EQ(answer["outputFile"], (rig.root / "out/list.pak").string());
}
