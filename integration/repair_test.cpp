// Verify and repair through the launcher's bound call: every file of the
// manifest is compared by content, and exactly the missing, changed and
// truncated ones are asked of the host again.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/game_operations.h"
#include "integration/testing/operations.h"
#include "integration/testing/resume_host.h"

namespace {

using integration::testing::randomBytes;
using integration::testing::ResumeHost;
using integration::testing::sha256Hex;

struct Tree {
    std::map<std::string, std::string> files;  // relative path -> content
    std::string manifest;
};

Tree makeTree() {
    Tree t;
    for (int i = 0; i < 6; ++i) t.files["data/" + std::to_string(i) + ".pak"] = randomBytes(40 * 1024 + i, 30 + i);
    t.files["game.exe"] = randomBytes(9000, 40);
    for (const auto& [rel, body] : t.files)
        t.manifest += rel + "|" + core::toUpper(sha256Hex(body)) + "|" + std::to_string(body.size()) + "\n";
    return t;
}

struct RepairRig {
    game::testing::GameRig rig;
    std::map<std::string, game::Operation> ops;

    RepairRig(const ResumeHost& host, const Tree& tree) {
        rig.configure([&](launcher::AppConfig& c) { c.GameUpdateHost = host.url(""); });
        for (const auto& [rel, body] : tree.files) game::testing::writeFile(rig.gameDir() / rel, body);
        std::vector<game::Operation> list;
        game::addGameOperations(rig.env, list);
        for (auto& op : list) ops[op.name] = op;
    }
    core::Result<core::Json> repair() { return ops["VerifyRepair"].run(core::Json::array()); }
};

std::map<std::string, std::string> served(const Tree& t) {
    std::map<std::string, std::string> m{{"/list.pak", t.manifest}};
    for (const auto& [rel, body] : t.files) m["/" + rel] = body;
    return m;
}

std::multiset<std::string> filesAsked(const ResumeHost& host) {
    std::multiset<std::string> out;
    for (const auto& r : host.log())
        if (r.path != "/list.pak") out.insert(r.path);
    return out;
}

TEST(VerifyRepair, RefetchesExactlyTheMissingChangedAndTruncatedFiles) {
    const Tree tree = makeTree();
    ResumeHost host(served(tree));
    RepairRig r(host, tree);
    std::filesystem::remove(r.rig.gameDir() / "data/1.pak");
    std::string changed = tree.files.at("data/3.pak");
    changed[100] ^= 0x5a;  // same size, other content
    game::testing::writeFile(r.rig.gameDir() / "data/3.pak", changed);
    game::testing::writeFile(r.rig.gameDir() / "game.exe", tree.files.at("game.exe").substr(0, 4000));

    auto result = r.repair();
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(result.value()["checked"], 7);
    EXPECT_EQ(result.value()["damaged"], (core::Json::array({{{"relPath", "data/1.pak"}, {"reason", "missing"}},
                                                           {{"relPath", "data/3.pak"}, {"reason", "hash"}},
                                                           {{"relPath", "game.exe"}, {"reason", "hash"}}})));
    EXPECT_EQ(result.value()["repaired"], 3);
    EXPECT_EQ(result.value()["failed"], core::Json::array());
    EXPECT_EQ(filesAsked(host), (std::multiset<std::string>{"/data/1.pak", "/data/3.pak", "/game.exe"}));
    for (const auto& [rel, body] : tree.files) EXPECT_EQ(game::testing::readFile(r.rig.gameDir() / rel), body) << rel;

    // Every entry was compared and counted, then the three files came in.
    auto checks = r.rig.ctx.phase("check");
    ASSERT_EQ(checks.size(), 7u);
    EXPECT_EQ(checks.back()["checked"], 7);
    EXPECT_EQ(checks.back()["percent"], 100);
    EXPECT_EQ(r.rig.ctx.records().back()["phase"], "done");
}

TEST(VerifyRepair, AnIntactTreeAsksForNothingButTheManifest) {
    const Tree tree = makeTree();
    ResumeHost host(served(tree));
    RepairRig r(host, tree);
    auto result = r.repair();
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(result.value()["damaged"], core::Json::array());
    EXPECT_EQ(result.value()["repaired"], 0);
    EXPECT_TRUE(filesAsked(host).empty());
    EXPECT_EQ(r.rig.ctx.records().back(),
              (core::Json{{"phase", "done"}, {"percent", 100}, {"message", "Tất cả file đều nguyên vẹn"}}));
}

TEST(VerifyRepair, FailsLikeTheUpdateCheckWithoutHostOrManifest) {
    const Tree tree = makeTree();
    ResumeHost empty({});
    RepairRig r(empty, tree);
    auto noList = r.repair();
    ASSERT_FALSE(noList.ok());
    EXPECT_EQ(noList.error().text(), "Không tải được list.pak: không tải được list.pak");
    r.rig.configure([](launcher::AppConfig& c) { c.GameUpdateHost = " "; });
    auto noHost = r.repair();
    ASSERT_FALSE(noHost.ok());
    EXPECT_EQ(noHost.error().text(), "Chưa cấu hình update host");
}

}  // namespace
