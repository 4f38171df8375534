// Several update files at once through the launcher's bound calls: every
// good file arrives, the failures come back in input order, the events still
// name each file as it starts, and a stop ends every transfer at once
// leaving no part file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <set>

#include "game/game_operations.h"
#include "integration/testing/operations.h"
#include "integration/testing/resume_host.h"

namespace {

namespace fs = std::filesystem;
using integration::testing::randomBytes;
using integration::testing::ResumeHost;
using integration::testing::sha256Hex;

struct Files {
    std::map<std::string, std::string> served;  // "/data/<i>.pak" -> bytes
    core::Json items = core::Json::array();
};

// `count` files of `size` bytes; those in `missing` are listed but not served.
Files makeFiles(int count, size_t size, const std::set<int>& missing) {
    Files f;
    for (int i = 0; i < count; ++i) {
        std::string rel = "data/" + std::to_string(i) + ".pak";
        std::string body = randomBytes(size, 100 + uint32_t(i));
        if (!missing.count(i)) f.served["/" + rel] = body;
        f.items.push_back({{"relPath", rel}, {"hash", core::toUpper(sha256Hex(body))}, {"size", body.size()}});
    }
    return f;
}

struct ParallelRig {
    game::testing::GameRig rig;
    std::map<std::string, game::Operation> ops;

    ParallelRig(const ResumeHost& host, const char* parallel) {
        rig.configure([&](launcher::AppConfig& c) {
            c.GameUpdateHost = host.url("");
            c.GameUpdateParallel = parallel;
        });
        std::vector<game::Operation> list;
        game::addGameOperations(rig.env, list);
        for (auto& op : list) ops[op.name] = op;
    }
    core::Result<core::Json> apply(const core::Json& items) { return ops["ApplyUpdates"].run(core::Json::array({items})); }
};

TEST(ParallelUpdates, FailuresInInputOrderAndEveryFileAnnounced) {
    Files files = makeFiles(24, 48 * 1024, {3, 10, 11, 20});
    // A refused path between them keeps its place too.
    files.items.insert(files.items.begin() + 7, core::Json{{"relPath", ".."}, {"hash", ""}});
    ResumeHost host(files.served);
    host.trickle(true);  // each file takes a while, so they overlap
    ParallelRig p(host, " 4 ");

    auto r = p.apply(files.items);
    ASSERT_TRUE(r.ok()) << r.error().text();
    std::vector<std::string> failedPaths;
    for (const auto& f : r.value()["failed"]) failedPaths.push_back(f["relPath"]);
    EXPECT_EQ(failedPaths, (std::vector<std::string>{"data/3.pak", "..", "data/10.pak", "data/11.pak", "data/20.pak"}));
    EXPECT_EQ(r.value()["failed"][0]["error"], "download HTTP 404");
    EXPECT_EQ(r.value()["updated"], 20);
    for (const auto& [path, body] : files.served)
        EXPECT_EQ(game::testing::readFile(p.rig.gameDir() / path.substr(1)), body) << path;
    EXPECT_GT(host.maxConcurrent(), 1);
    EXPECT_LE(host.maxConcurrent(), 4);

    // One start record per file (the refused one has none), counts that
    // never exceed the files before it, then "done".
    std::set<std::string> announced;
    for (const auto& rec : p.rig.ctx.phase("download")) {
        if (!rec.contains("file")) continue;
        announced.insert(rec["file"].get<std::string>());
        EXPECT_EQ(rec["total"], 25);
        EXPECT_LT(rec["done"].get<int64_t>(), 25);
        EXPECT_EQ(rec["percent"], rec["done"].get<int64_t>() * 100 / 25);
    }
    EXPECT_EQ(announced.size(), 24u);
    ASSERT_EQ(p.rig.ctx.phase("done").size(), 1u);
    EXPECT_EQ(p.rig.ctx.records().back()["phase"], "done");
}

TEST(ParallelUpdates, ACancelInTheMiddleStopsEveryTransferAndLeavesNoPartFile) {
    Files files = makeFiles(16, 512 * 1024, {});
    ResumeHost host(files.served);
    host.trickle(true);
    ParallelRig p(host, "4");

    auto run = std::async(std::launch::async, [&] { return p.apply(files.items); });
    // Wait until several transfers are under way and bytes are on disk.
    auto partFiles = [&] {
        int n = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator(p.rig.stagingDir(), ec); !ec && it != fs::directory_iterator(); ++it)
            n += it->path().extension() == ".part";
        return n;
    };
    while (host.maxConcurrent() < 2 || partFiles() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    p.ops["CancelUpdate"].run(core::Json::array());
    auto r = run.get();
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find("context canceled"), std::string::npos) << r.error().text();
    EXPECT_EQ(partFiles(), 0);
    EXPECT_TRUE(p.rig.ctx.phase("done").empty());
    // Files never started were never asked for.
    EXPECT_LT(host.log().size(), 16u);
    int installed = 0;
    for (const auto& [path, body] : files.served) installed += fs::exists(p.rig.gameDir() / path.substr(1));
    EXPECT_LT(installed, 16);
}

TEST(ParallelUpdates, OutOfRangeSettingsGoOneAtATime) {
    for (const char* setting : {"0", "9", "many", ""}) {
        Files files = makeFiles(4, 64 * 1024, {});
        ResumeHost host(files.served);
        host.trickle(true);
        ParallelRig p(host, setting);
        auto r = p.apply(files.items);
        ASSERT_TRUE(r.ok()) << setting;
        EXPECT_EQ(r.value()["updated"], 4) << setting;
        EXPECT_EQ(host.maxConcurrent(), 1) << setting;
        // One after another: each start counts the files before it.
        std::vector<int64_t> done;
        for (const auto& rec : p.rig.ctx.phase("download"))
            if (rec.contains("file")) done.push_back(rec["done"]);
        EXPECT_EQ(done, (std::vector<int64_t>{0, 1, 2, 3})) << setting;
    }
}

}  // namespace
