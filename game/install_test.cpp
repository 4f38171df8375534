/*
 * Tests the install operations end to end against a loopback HTTP server and temporary folders.
 * InstallRig sets up the server and a small archive, a test points the config at one of its paths,
 * and the checks then read the answer, the files on disk and the recorded progress events. Failure
 * and cancel cases also check that staging is left empty and that no extract phase was announced.
 * The last test covers the file move that staging relies on.
 */
#include "game/install.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/path_text.h"
#include "core/testing/loopback_server.h"
#include "core/text.h"
#include "game/archive_io.h"
#include "game/file_ops.h"
#include "game/testing/game_rig.h"
#include "game/testing/python_zips.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::LoopbackServer;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A GameRig with its own HTTP server, offering a good archive, a 404 and a response slow enough to
// be cancelled midway. The handlers capture this, so a rig has to stay where it was built.
struct InstallRig : GameRig {
    LoopbackServer http;
    std::string zip;

    InstallRig() {
        TempDir tmp;
        // Both entries share the top folder "direct", yet the tests look for game.exe straight in
        // the game folder, so extraction has to drop that folder.
        EXPECT_FALSE(game::writeZip(tmp / "full.zip", {{"direct/game.exe", "the game"}, {"direct/data/a.pak", "a"}}));
        zip = readFile(tmp / "full.zip");
        auto& s = http.server;
        // The route is written with a plain space while tests ask for "Full%20Client.zip", because
        // the server matches the decoded path. The handler reads zip on each request, so a test
        // may swap the archive after construction.
        s.Get("/files/Full Client.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(zip, "application/zip");
        });
        s.Get("/missing.zip", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/slow.zip", [this](const httplib::Request&, httplib::Response& res) { http.serveSlowly(res, 50'000'000); });
    }
    void downloadFrom(const std::string& path) {
        // The blanks around the URL check that downloadInstall trims it.
        configure([&](launcher::AppConfig& c) { c.GameDownloadURL = " " + http.url(path) + " "; });
    }
};

}  // namespace

TEST(ArchiveName, FromTheURLPath) {
    // Rows that expect "game.zip" reach the fallback in different ways: "dir" and "setup.exe" are
    // not archive names, a bare host has no path element, and "%zz" cannot be decoded. The query
    // "?x=1" is not part of the path, so it does not end up in the name.
    const std::pair<const char*, const char*> cases[] = {
        {"https://cdn.example.com/files/client.rar", "client.rar"},
        {"https://cdn.example.com/files/Full%20Client.7z?x=1", "Full Client.7z"},
        {"https://cdn.example.com/files/dir/", "game.zip"},
        {"https://cdn.example.com/files/setup.exe", "game.zip"},
        {"https://cdn.example.com", "game.zip"},
        {"https://drive.google.com/file/d/ID/view", "game.zip"},
        {"not a url", "game.zip"},
        {"https://cdn.example.com/%zz.zip", "game.zip"},
        {"https://cdn.example.com/a%2F..%2F..%2Fx.zip", "x.zip"},
    };
    for (const auto& [url, want] : cases) EXPECT_EQ(game::archiveNameFromURL(url, "game.zip"), want) << url;
}

TEST(DownloadInstall, DownloadsUnpacksAndAnswers) {
    InstallRig rig;
    rig.downloadFrom("/files/Full%20Client.zip");
    rig.configure([](launcher::AppConfig& c) {
        c.GameExeName = " bin/client.exe ";
        c.GameClientRootLaunchEnabled = "true";  // the answer still names GameExeName
    });
    auto r = game::downloadInstall(rig.env);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(*r, (core::Json{{"ok", true},
                              {"gameDir", rig.gameDir().string()},
                              {"exePath", (rig.gameDir() / "bin/client.exe").string()}}));
    EXPECT_EQ(readFile(rig.gameDir() / "game.exe"), "the game");
    EXPECT_EQ(readFile(rig.gameDir() / "data/a.pak"), "a");
    EXPECT_TRUE(fs::is_empty(rig.stagingDir()));  // the archive went after extraction

    auto records = rig.ctx.records();
    // One start record, at least one byte progress record, then extract and done make four. The
    // number of progress records can vary, so the later checks index from the end.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records.front(), (core::Json{{"phase", "download"}, {"percent", 0}, {"message", "Đang tải game từ máy chủ..."}}));
    EXPECT_EQ(records[records.size() - 3]["downloaded"], rig.zip.size());  // byte progress at completion
    EXPECT_EQ(records[records.size() - 2], (core::Json{{"phase", "extract"}, {"percent", 0}, {"message", "Đang giải nén..."}}));
    EXPECT_EQ(records.back(), (core::Json{{"phase", "done"}, {"percent", 100}, {"message", "Cài đặt hoàn tất!"}}));
}

// Python's zipfile, like most ZIP writers on Windows, stores non-ASCII names
// as UTF-8 with the UTF-8 flag; without 7-Zip the built-in reader unpacks
// them whatever the process locale (the tests, like the programs, set none).
TEST(DownloadInstall, WithoutSevenZipUnpacksZipsWithUtf8FlaggedNames) {
    // Each archive gets a fresh rig, so files and records of the first pass cannot satisfy the
    // checks of the second.
    for (const std::string* zip : {&game::testing::kPythonZipDeflated, &game::testing::kPythonZipStored}) {
        InstallRig rig;
        rig.zip = *zip;
        // An empty path means no 7-Zip was found, which forces the built-in reader.
        rig.env.sevenZip = [] { return fs::path(); };
        rig.downloadFrom("/files/Full%20Client.zip");
        auto r = game::downloadInstall(rig.env);
        ASSERT_TRUE(r.ok()) << r.error().text();
        std::string tenTxt, anh;
        for (int i = 0; i < 4; ++i) tenTxt += "nội dung tiếng Việt\n";
        // 64 times the four bytes of "anh " makes 256 bytes of expected content.
        for (int i = 0; i < 64; ++i) anh += "anh ";
        EXPECT_EQ(readFile(rig.gameDir() / core::pathFromUtf8("tên.txt")), tenTxt);
        EXPECT_TRUE(fs::is_directory(rig.gameDir() / core::pathFromUtf8("thư mục")));
        EXPECT_EQ(readFile(rig.gameDir() / core::pathFromUtf8("Thư mục game/Ảnh đẹp.dat")), anh);
        EXPECT_EQ(readFile(rig.gameDir() / "game.exe"), "ascii name");
        EXPECT_TRUE(fs::is_empty(rig.stagingDir()));
        EXPECT_EQ(rig.ctx.records().back(),
                  (core::Json{{"phase", "done"}, {"percent", 100}, {"message", "Cài đặt hoàn tất!"}}));
    }
}

TEST(DownloadInstall, Failures) {
    InstallRig rig;
    // The rig's config starts without a download URL, so this call fails before any request is
    // made.
    auto none = game::downloadInstall(rig.env);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text(), "Chưa cấu hình URL tải Game Full trong Admin.");

    rig.downloadFrom("/missing.zip");
    auto missing = game::downloadInstall(rig.env);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "download HTTP 404");
    // The failed download must leave no partial file behind.
    EXPECT_TRUE(fs::is_empty(rig.stagingDir()));
    EXPECT_TRUE(rig.ctx.phase("extract").empty());
}

TEST(DownloadInstall, CancelUpdateStopsTheDownload) {
    InstallRig rig;
    rig.downloadFrom("/slow.zip");
    // downloadInstall blocks until it ends, so it runs on a second thread while this one watches
    // the staging folder and cancels.
    auto run = std::async(std::launch::async, [&] { return game::downloadInstall(rig.env); });
    fs::path part = rig.stagingDir() / "slow.zip.part";
    // Waits up to 1000 times 10 ms, about 10 seconds. The ".part" file proves that the operation
    // has begun and the transfer is under way; a cancel sent earlier could come before there is an
    // operation to stop.
    for (int i = 0; i < 1000 && !fs::exists(part); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(part));
    rig.app.cancelCurrent();
    auto r = run.get();
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find("context canceled"), std::string::npos) << r.error().text();
    EXPECT_TRUE(fs::is_empty(rig.stagingDir()));
    EXPECT_TRUE(rig.ctx.phase("extract").empty());
}

TEST(DownloadURLToTemp, NamesTheFileAfterTheURL) {
    InstallRig rig;
    // The blank fallback is never needed here, since the URL already ends in an archive name.
    auto path = game::downloadURLToTemp(rig.env, rig.http.url("/files/Full%20Client.zip"), "", core::CancelToken());
    ASSERT_TRUE(path.ok()) << path.error().text();
    EXPECT_EQ(*path, rig.stagingDir() / "Full Client.zip");
    EXPECT_EQ(readFile(*path), rig.zip);
    EXPECT_EQ(rig.ctx.records().front(), (core::Json{{"phase", "download"}, {"percent", 0}, {"message", "Đang tải file..."}}));
    auto missing = game::downloadURLToTemp(rig.env, rig.http.url("/missing.zip"), "fallback.rar", core::CancelToken());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "download HTTP 404");
}

TEST(StageDownloadedArchive, MovesArchivesIntoStaging) {
    GameRig rig;
    auto blank = game::stageDownloadedArchive(rig.env, "  ");
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error().text(), "Không nhận được đường dẫn file tải");

    writeFile(rig.root / "Downloads/setup.exe", "exe");
    // A file that is not an archive must be answered at its old place, without a move.
    auto exe = game::stageDownloadedArchive(rig.env, (rig.root / "Downloads/setup.exe").string());
    ASSERT_TRUE(exe.ok());
    EXPECT_EQ(*exe, rig.root / "Downloads/setup.exe");

    writeFile(rig.root / "Downloads/client.rar", "new rar");
    // A leftover of the same name must give way to the new file, which the content check below
    // tells apart.
    writeFile(rig.stagingDir() / "client.rar", "stale rar");
    auto rar = game::stageDownloadedArchive(rig.env, (rig.root / "Downloads/client.rar").string());
    ASSERT_TRUE(rar.ok()) << rar.error().text();
    EXPECT_EQ(*rar, rig.stagingDir() / "client.rar");
    EXPECT_EQ(readFile(*rar), "new rar");
    EXPECT_FALSE(fs::exists(rig.root / "Downloads/client.rar"));

    // Feeding the result back in makes source and target the same file. Without the samePath check
    // the file would be removed before the move.
    auto again = game::stageDownloadedArchive(rig.env, rar->string());  // already in place
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(readFile(*again), "new rar");
}

TEST(MoveOrCopyFile, AcrossFileSystemsLeavesOnlyTheTarget) {
    fs::path shm = "/dev/shm";  // a memory file system: a rename from there fails
    if (!fs::is_directory(shm)) GTEST_SKIP() << "no second file system";
    TempDir dir;
    std::error_code ec;
    // /dev/shm is shared by the whole machine, so the name borrows the unique part of the
    // temporary folder to keep parallel runs apart.
    fs::path source = shm / ("tavrin-move-" + dir.path().filename().string());
    writeFile(source, std::string(300000, 'z'));
    fs::path target = dir / "deep/er/target.bin";
    writeFile(dir / "deep/er/target.bin", "old");
    // A returned status holds an error or nothing, so false means the move succeeded.
    ASSERT_FALSE(game::moveOrCopyFile(source, target));
    EXPECT_EQ(readFile(target), std::string(300000, 'z'));
    EXPECT_FALSE(fs::exists(source));
    // Cleans up the shared folder if the move left the source behind; the EXPECT above does not
    // end the test.
    fs::remove(source, ec);

    // A missing source has to come back as an error.
    EXPECT_TRUE(game::moveOrCopyFile(dir / "no-such-file", dir / "t"));
}
