#include "game/update_apply.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

#include "core/path_text.h"
#include "core/sha256.h"
#include "core/testing/loopback_server.h"
#include "core/text.h"
#include "game/testing/game_rig.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::LoopbackServer;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

std::string hashOf(const std::string& s) {
    auto d = core::Sha256::of(s);
    return core::toHexUpper(d.data(), d.size());
}

// An update host serving `files` by URL path; "/slow/..." paths stall until
// the client goes, "/html/..." answer a page, anything else is 404.
struct ApplyRig : GameRig {
    LoopbackServer http;
    std::map<std::string, std::string> files;
    std::mutex mu;
    std::vector<std::string> requested;  // raw request targets

    ApplyRig() {
        http.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mu);
                requested.push_back(req.target);
            }
            if (req.path.rfind("/slow/", 0) == 0) return http.serveSlowly(res, 10'000'000);
            if (req.path.rfind("/html/", 0) == 0) return res.set_content("<html></html>", "text/html");
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        configure([this](launcher::AppConfig& c) { c.GameUpdateHost = http.url() + "/"; });
    }
    std::vector<std::string> targets() {
        std::lock_guard<std::mutex> lock(mu);
        return requested;
    }
    static core::Json item(const std::string& rel, const std::string& hash) {
        return core::Json{{"relPath", rel}, {"hash", hash}, {"size", 1}, {"reason", "missing"}};
    }
};

}  // namespace

TEST(ApplyUpdates, WithoutHostFailsAndDoesNothing) {
    GameRig rig;
    auto op = rig.app.beginOperationContext();
    auto r = game::applyUpdates(rig.env, core::Json::array({ApplyRig::item("a", "")}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "Chưa cấu hình update host");
    EXPECT_FALSE(op.cancelled());  // no new operation began
    EXPECT_TRUE(rig.ctx.records().empty());
}

TEST(ApplyUpdates, AnEmptyListSendsOnlyDone) {
    ApplyRig rig;
    auto r = game::applyUpdates(rig.env, core::Json::array());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (core::Json{{"ok", true}, {"updated", 0}, {"failed", core::Json::array()}}));
    EXPECT_EQ(rig.ctx.records(), (std::vector<core::Json>{
                                     {{"phase", "done"}, {"percent", 100}, {"message", "Cập nhật hoàn tất!"}}}));
}

TEST(ApplyUpdates, UpdatesVerifiedFilesAndListsFailures) {
    ApplyRig rig;
    rig.files["/data/sub/new file.pak"] = "fresh";
    rig.files["/d%E1%BB%AF li%E1%BB%87u/x.bin"] = "unused";  // never matched: paths arrive decoded
    rig.files["/dữ liệu/x.bin"] = "vietnamese";
    rig.files["/same.txt"] = "second";
    rig.files["/bad.txt"] = "tampered";
    rig.files["/nohash.txt"] = "anything";
    rig.files["/nokey.txt"] = "anything";
    writeFile(rig.gameDir() / "bad.txt", "good old content");
    writeFile(rig.gameDir() / "same.txt", "old");

    core::Json items = core::Json::array({
        ApplyRig::item("data\\sub\\new file.pak", core::toLower(hashOf("fresh"))),  // 0: sub-folder created
        ApplyRig::item("dữ liệu/x.bin", hashOf("vietnamese")),                      // 1: percent-encoded request
        ApplyRig::item("same.txt", hashOf("second")),                              // 2
        ApplyRig::item("same.txt", hashOf("second")),                              // 3: downloaded twice
        ApplyRig::item("bad.txt", hashOf("expected")),                             // 4: Hash mismatch
        ApplyRig::item("nohash.txt", ""),                                          // 5: not verified
        core::Json{{"relPath", "nokey.txt"}},                                      // 6: "<nil>" hash
        ApplyRig::item("..", ""),                                                  // 7: refused, no request
        ApplyRig::item("  ", ""),                                                  // 8: refused, no request
        ApplyRig::item("missing.txt", ""),                                         // 9: 404
        ApplyRig::item("html/page.txt", ""),                                       // 10: HTML
    });
    auto r = game::applyUpdates(rig.env, items);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ((*r)["ok"], true);
    EXPECT_EQ((*r)["updated"], 5);
    auto failure = [](const char* rel, const std::string& error) {
        return core::Json{{"relPath", rel}, {"error", error}};
    };
    EXPECT_EQ((*r)["failed"], core::Json::array({
                                  failure("bad.txt", "Hash mismatch"),
                                  failure("nokey.txt", "Hash mismatch"),
                                  failure("..", "đường dẫn update không hợp lệ: .."),
                                  failure("  ", "đường dẫn update trống"),
                                  failure("missing.txt", "download HTTP 404"),
                                  failure("html/page.txt",
                                          "Server trả về HTML thay vì file. Nếu là Google Drive file lớn, hãy dùng "
                                          "link direct/CDN hoặc public download link hợp lệ."),
                              }));

    EXPECT_EQ(readFile(rig.gameDir() / "data/sub/new file.pak"), "fresh");
    EXPECT_EQ(readFile(rig.gameDir() / core::pathFromUtf8("dữ liệu/x.bin")), "vietnamese");
    EXPECT_EQ(readFile(rig.gameDir() / "same.txt"), "second");
    EXPECT_EQ(readFile(rig.gameDir() / "bad.txt"), "good old content");
    EXPECT_EQ(readFile(rig.gameDir() / "nohash.txt"), "anything");
    EXPECT_FALSE(fs::exists(rig.gameDir() / "nokey.txt"));
    // Nothing is left in the staging folder.
    EXPECT_TRUE(fs::is_empty(rig.stagingDir()));

    auto targets = rig.targets();
    ASSERT_EQ(targets.size(), 9u);  // 11 items, 2 refused before any request
    EXPECT_EQ(targets[0].substr(0, targets[0].find('?')), "/data/sub/new%20file.pak");
    EXPECT_EQ(targets[1].substr(0, targets[1].find('?')), "/d%E1%BB%AF%20li%E1%BB%87u/x.bin");
    EXPECT_NE(targets[0].find("?v="), std::string::npos);

    // One per-file record before each download, then the byte progress, then done.
    std::vector<core::Json> perFile;
    for (const auto& rec : rig.ctx.phase("download"))
        if (rec.contains("file")) perFile.push_back(rec);
    ASSERT_EQ(perFile.size(), 9u);
    EXPECT_EQ(perFile[0], (core::Json{{"phase", "download"},
                                      {"file", "data/sub/new file.pak"},
                                      {"done", 0},
                                      {"total", 11},
                                      {"percent", 0},
                                      {"message", "Đang tải data/sub/new file.pak"}}));
    EXPECT_EQ(perFile[4]["done"], 4);
    EXPECT_EQ(perFile[4]["percent"], 36);
    EXPECT_EQ(rig.ctx.records().back(),
              (core::Json{{"phase", "done"}, {"percent", 100}, {"message", "Cập nhật hoàn tất!"}}));
}

TEST(ApplyUpdates, StagingNameFlattensTheRelativePath) {
    ApplyRig rig;
    // The download stalls; its partial data sits under the flattened staging
    // name plus the download step's own ".part" until the run is cancelled.
    rig.files["/slow/a/b.txt"] = "";
    auto run = std::async(std::launch::async, [&] {
        return game::applyUpdates(rig.env, core::Json::array({ApplyRig::item("slow/a/b.txt", "")}));
    });
    fs::path part = rig.stagingDir() / "slow_a_b.txt.part.part";
    for (int i = 0; i < 1000 && !fs::exists(part); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(part));
    game::cancelUpdate(rig.app.cancelSlot());
    auto r = run.get();
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(fs::exists(part));
}

TEST(ApplyUpdates, CancelDuringTheThirdOfFiveEndsTheRun) {
    ApplyRig rig;
    for (const char* f : {"/1.txt", "/2.txt", "/4.txt", "/5.txt"}) rig.files[f] = f;
    writeFile(rig.gameDir() / "slow/3.txt", "old third");
    core::Json items = core::Json::array({ApplyRig::item("1.txt", ""), ApplyRig::item("2.txt", ""),
                                          ApplyRig::item("slow/3.txt", ""), ApplyRig::item("4.txt", ""),
                                          ApplyRig::item("5.txt", "")});
    auto run = std::async(std::launch::async, [&] { return game::applyUpdates(rig.env, items); });
    for (int i = 0; i < 1000 && !fs::exists(rig.stagingDir() / "slow_3.txt.part.part"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(game::cancelUpdate(rig.app.cancelSlot()), (core::Json{{"ok", true}, {"message", "Đã gửi lệnh dừng cập nhật"}}));
    auto r = run.get();
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find("context canceled"), std::string::npos) << r.error().text();
    EXPECT_EQ(readFile(rig.gameDir() / "1.txt"), "/1.txt");
    EXPECT_EQ(readFile(rig.gameDir() / "2.txt"), "/2.txt");
    EXPECT_EQ(readFile(rig.gameDir() / "slow/3.txt"), "old third");
    EXPECT_FALSE(fs::exists(rig.gameDir() / "4.txt"));
    EXPECT_EQ(rig.targets().size(), 3u);
    EXPECT_TRUE(rig.ctx.phase("done").empty());
    EXPECT_TRUE(fs::is_empty(rig.stagingDir()));
}

TEST(ApplyUpdates, ACancelBetweenDownloadsEndsTheRunBeforeTheNext) {
    ApplyRig rig;
    rig.files["/1.txt"] = "one";
    rig.files["/2.txt"] = "two";
    // The shell context's listener runs on the run's own thread: cancelling
    // from inside the "done 1" record lands between the two downloads.
    struct CancellingContext : game::testing::RecordingContext {
        game::testing::RigLauncher* app = nullptr;
        void emitEvent(const std::string& name, const core::Json& payload) override {
            RecordingContext::emitEvent(name, payload);
            if (payload.value("file", "") == "2.txt") app->cancelCurrent();
        }
    } ctx;
    ctx.app = &rig.app;
    rig.app.setContext(&ctx);
    auto r = game::applyUpdates(rig.env, core::Json::array({ApplyRig::item("1.txt", ""), ApplyRig::item("2.txt", "")}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "context canceled");
    EXPECT_EQ(readFile(rig.gameDir() / "1.txt"), "one");
    EXPECT_FALSE(fs::exists(rig.gameDir() / "2.txt"));
    rig.app.setContext(&rig.ctx);
}

TEST(CancelUpdate, WhileIdleAnswersTheSame) {
    GameRig rig;
    EXPECT_EQ(game::cancelUpdate(rig.app.cancelSlot()), (core::Json{{"ok", true}, {"message", "Đã gửi lệnh dừng cập nhật"}}));
}
