/*
 * Drives the browser download end to end with a fake window host, a loopback web server and a
 * temporary game folder. Tests that need a window run the blocking call on a second thread while
 * the main thread plays the player or the browser, then join it before reading the result. The
 * server counts its requests, which shows whether the direct download was used. Passing no host
 * forces that route.
 */
#include "game/drive_browser/drive_operations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/testing/loopback_server.h"
#include "game/archive_io.h"
#include "game/drive_browser/testing/fake_drive_host.h"
#include "game/testing/game_rig.h"
#include "platform/user_dirs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::readFile;

// The window tests would wait up to the 60 s limit if the expected event never came; the 20 ms
// tick keeps the normal path short.
const game::WatchTiming kFast{20ms, 60s, 3};

// The launcher's world for one call: the game rig, $HOME (with Downloads)
// inside it, and a download host on loopback. Windows has one Downloads
// folder per user whatever $HOME says: there the rig uses it (CTest runs
// these tests one at a time there) and leaves it as it found it.
struct DriveRig : game::testing::GameRig {
    testing_support::LoopbackServer http;
    std::string zip;
    // Atomic because the server's handlers raise it on their own threads while the test reads it.
    std::atomic<int> requests{0};
#ifdef _WIN32
    fs::path userDownloads = platform::userSpecialDir("DOWNLOAD", "Downloads");
    ~DriveRig() {
        std::error_code ec;
        fs::remove(userDownloads / "client.zip", ec);
    }
#endif

    DriveRig() {
#ifndef _WIN32
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
#endif
        // The folder must exist before a test drops a file into it, which can happen without the
        // code under test creating it.
        fs::create_directories(downloads());
        fs::create_directories(root / "tmp");
        // writeZip answers with an error or nothing, so false means the archive was written.
        EXPECT_FALSE(game::writeZip(root / "tmp" / "pack.zip", {{"direct/game.exe", "the game"}}));
        // The same bytes are served over HTTP and written into Downloads, so both routes should
        // unpack to the same game.
        zip = readFile(root / "tmp" / "pack.zip");
        http.server.Get("/files/pack.zip", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(zip, "application/zip");
        });
        http.server.Get("/missing.zip", [this](const httplib::Request&, httplib::Response& res) {
            // Failed requests are counted too, so a count of 0 proves that no direct download was
            // even tried.
            ++requests;
            res.status = 404;
        });
    }
    // unpackedExe: where the archive's "direct/game.exe" lands (7-Zip's path
    // drops the wrapping folder; the Windows build carries no 7-Zip, and its
    // built-in reader, tar.exe, writes the archive as it is). downloads: the
    // folder the window's downloads arrive in.
#ifdef _WIN32
    fs::path unpackedExe() const { return gameDir() / "direct" / "game.exe"; }
    fs::path downloads() const { return userDownloads; }
#else
    fs::path unpackedExe() const { return gameDir() / "game.exe"; }
    fs::path downloads() const { return root / "home" / "Downloads"; }
#endif
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // Each record becomes "phase|message", with an empty part for a field the record lacks.
        for (const auto& r : ctx.records()) out.push_back(r.value("phase", "") + "|" + r.value("message", ""));
        return out;
    }
    bool sawMessage(const std::string& m) const {
        for (const auto& r : ctx.records())
            if (r.value("message", "") == m) return true;
        return false;
    }
};

// The answer's exePath is GameExeName joined to the game folder the way every
// other operation joins it: cleaned, and a leading "/" stays inside it.
TEST(DriveOperations, AnswersTheExePathJoinedByThePathCleaner) {
    DriveRig rig;
    // Setting and expected path: ".." is resolved, a leading slash is dropped, blanks are trimmed
    // and backslashes turned into slashes, and a name of blanks alone falls back to "game.exe".
    const std::pair<const char*, const char*> cases[] = {
        {"sub/../play.exe", "play.exe"},
        {"/abs/play.exe", "abs/play.exe"},
        {" bin\\client.exe ", "bin/client.exe"},
        {"  ", "game.exe"},
    };
    for (const auto& entry : cases) {
        const char* name = entry.first;
        const char* want = entry.second;
        rig.configure([&](launcher::AppConfig& c) { c.GameExeName = name; });
        // The archive holds none of the first three names, yet the call succeeds: exePath is
        // worked out from the setting and does not promise that the file exists.
        auto result = game::openDriveBrowser(rig.env, nullptr, rig.http.url("/files/pack.zip"), kFast);
        ASSERT_TRUE(result.ok()) << name << ": " << result.error().text();
        // make_preferred turns the slashes into the platform's own separator before the strings
        // are compared.
        EXPECT_EQ((*result)["exePath"], (rig.gameDir() / want).make_preferred().string()) << name;
    }
}

TEST(DriveOperations, StagesAndExtractsTheArchiveTheWindowDownloaded) {
    DriveRig rig;
    game::testing::FakeDriveHost host;
    core::Result<core::Json> result = core::Error("not run");
    // The call blocks until a file is found, so it needs its own thread. `result` is written there
    // and may be read only after the join.
    std::thread call([&] { result = game::openDriveBrowser(rig.env, &host, "https://drive.example/file/d/abc/view", kFast); });
    // The snapshot is taken before the host is asked to open a window, so waiting for that request
    // ensures client.zip is not in the snapshot and counts as new.
    host.waitOpened();
    testing_support::writeFile(rig.downloads() / "client.zip", rig.zip);
    call.join();

    ASSERT_TRUE(result.ok()) << result.error().text();
    const auto staged = rig.stagingDir() / "client.zip";
    EXPECT_EQ((*result)["ok"], true);
    EXPECT_EQ((*result)["path"], staged.string());
    EXPECT_EQ((*result)["filename"], "client.zip");
    EXPECT_EQ((*result)["gameDir"], rig.gameDir().string());
    EXPECT_EQ((*result)["exePath"], (rig.gameDir() / "game.exe").string());
    EXPECT_EQ(readFile(rig.unpackedExe()), "the game");
    // Staging moves the archive out of Downloads instead of leaving a second copy there.
    EXPECT_FALSE(fs::exists(rig.downloads() / "client.zip"));
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].dataDir, rig.root / "data" / "drive-webview2");
    EXPECT_EQ(host.requests[0].downloadsDir, rig.downloads());
    EXPECT_EQ(rig.requests, 0);
    auto m = rig.messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front(), "download|Đang mở trình duyệt nội bộ WebView2...");
    EXPECT_TRUE(rig.sawMessage("Đang giải nén..."));
    // openDriveBrowser sends nothing after starting the extraction, so this last record comes from
    // extractArchive.
    EXPECT_EQ(m.back(), "done|Cài đặt hoàn tất!");
}

TEST(DriveOperations, WithoutWindowsFallsBackToTheDirectDownload) {
    DriveRig rig;
    auto result = game::openDriveBrowser(rig.env, nullptr, rig.http.url("/files/pack.zip"), kFast);
    ASSERT_TRUE(result.ok()) << result.error().text();
    // The name is taken from the address, not from the "download.zip" passed along with it.
    EXPECT_EQ((*result)["filename"], "pack.zip");
    EXPECT_EQ(readFile(rig.unpackedExe()), "the game");
    EXPECT_TRUE(rig.sawMessage("WebView2 không mở được, chuyển sang tải trực tiếp..."));
    // Checked before the second call, which adds a request of its own.
    EXPECT_EQ(rig.requests, 1);

    auto failed = game::openDriveBrowser(rig.env, nullptr, rig.http.url("/missing.zip"), kFast);
    ASSERT_FALSE(failed.ok());
    // The text is the window's error, then the joining phrase, then the error of the direct
    // download.
    EXPECT_EQ(failed.error().text(), "Không khởi tạo được WebView2; fallback tải trực tiếp cũng lỗi: download HTTP 404");
}

TEST(DriveOperations, ClosingOrCancellingEndsWithoutFallback) {
    DriveRig rig;
    {
        game::testing::FakeDriveHost host;
        core::Result<core::Json> result = core::Error("not run");
        // The address is one the server can deliver, so a wrong fallback would succeed and show up
        // in the request count.
        std::thread call([&] { result = game::openDriveBrowser(rig.env, &host, rig.http.url("/files/pack.zip"), kFast); });
        // waitOpened gives the handle of the new window, and closing it stands for the player's
        // click.
        host.close(host.waitOpened());
        call.join();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), "Đã đóng cửa sổ tải");
    }
    {
        game::testing::FakeDriveHost host;
        core::Result<core::Json> result = core::Error("not run");
        std::thread call([&] { result = game::openDriveBrowser(rig.env, &host, rig.http.url("/files/pack.zip"), kFast); });
        host.waitOpened();
        rig.app.cancelCurrent();  // what CancelUpdate does
        call.join();
        ASSERT_FALSE(result.ok());
        // This text matches neither phrase that endsWithoutFallback looks for; the cancelled token
        // is what stops the fallback here.
        EXPECT_NE(result.error().text().find("context canceled"), std::string::npos);
        // A cancelled call asks its window to close exactly once. When the player has closed the
        // window, the call returns without asking.
        EXPECT_EQ(host.closeRequests, 1);
    }
    // Covers both blocks above, since they share the rig and its counter.
    EXPECT_EQ(rig.requests, 0);
    EXPECT_FALSE(rig.sawMessage("WebView2 không mở được, chuyển sang tải trực tiếp..."));
}

TEST(DriveOperations, BoundOperationsTakeTheirArgumentsAndCloseAllWindows) {
    DriveRig rig;
    std::vector<game::Operation> ops;
    game::addDriveOperations(rig.env, ops, nullptr, kFast);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].name, "OpenDriveBrowser");
    EXPECT_EQ(ops[0].arity, 2u);
    EXPECT_EQ(ops[1].name, "CloseDriveBrowsers");
    EXPECT_EQ(ops[1].arity, 0u);
    // Without a host there is nothing to close, and the answer is still ok with a count of 0.
    EXPECT_EQ(*ops[1].run(core::Json::array()), (core::Json{{"ok", true}, {"closed", 0}}));
    // Both values of the switch must give the same success, as it has no effect.
    for (bool saveAs : {true, false}) {
        auto r = ops[0].run(core::Json::array({rig.http.url("/files/pack.zip"), saveAs}));
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ((*r)["ok"], true);
    }

    game::testing::FakeDriveHost host;
    // The handles are registered directly, with no call waiting on them, so the count of 2 comes
    // from the registry alone.
    host.registry.addControl(1);
    host.registry.addControl(2);
    EXPECT_EQ(game::closeDriveBrowsers(&host), (core::Json{{"ok", true}, {"closed", 2}}));
}

}  // namespace
