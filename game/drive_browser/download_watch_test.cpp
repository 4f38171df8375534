/*
 * Runs the folder watch against real temporary directories with short ticks. The main test lets
 * the progress callback play the browser, changing files between looks, and then compares the
 * whole list of reports. The others cover an empty file, the time limit, the partial-name check
 * and the choice of the Downloads folder. That last one changes environment variables of the test
 * process.
 */
#include "game/drive_browser/download_watch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "core/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path freshDir(const std::string& name) { return testing_support::makeUniqueTempDir(name + "-"); }

void writeBytes(const fs::path& p, size_t n) { std::ofstream(p, std::ios::binary) << std::string(n, 'z'); }

// Ticks of 20 ms keep the tests quick; the 60 s limit only ends a run in which the expected result
// never comes.
const game::WatchTiming kFast{20ms, 60s, 3};

TEST(DownloadWatch, AcceptsAnArchiveAfterItsSizeStaysTheSameForThreeLooks) {
    auto dir = freshDir("tavrin-watch-accept");
    writeBytes(dir / "old.zip", 5);
    writeBytes(dir / "stale.zip", 5);
    auto snapshot = game::snapshotFiles(dir);
    EXPECT_EQ(snapshot.size(), 2u);
    fs::remove(dir / "stale.zip");
    // Set two seconds back so that files written from here on count as new even where the file
    // system rounds times down.
    const auto since = fs::file_time_type::clock::now() - 2s;
    // Not in the snapshot, but last written long before the window opened.
    writeBytes(dir / "ancient.zip", 7);
    // The file is missing from the snapshot, so its old time is the one thing that rules it out.
    fs::last_write_time(dir / "ancient.zip", since - 1h);

    // Each look reports exactly one entry, so the callback can play the
    // browser's side one step per look and nothing depends on timing.
    std::vector<std::string> messages;
    auto progress = [&](const std::string& message, int64_t size) {
        // The report is stored before the switch, so case 1 is the first look. That look has
        // already gathered its entries, and the new game.zip is therefore first seen by the
        // second.
        messages.push_back(message + "|" + std::to_string(size));
        switch (messages.size()) {
        case 1:  // partial name seen: the browser renames it to the final name
            fs::remove(dir / "game.zip.wkdownload");
            writeBytes(dir / "game.zip", 1024);
            writeBytes(dir / "old.zip", 9);  // rewritten, still never picked
            break;
        case 2:
            writeBytes(dir / "game.zip", 2048);  // still growing
            break;
        default:
            break;
        }
    };
    writeBytes(dir / "game.zip.wkdownload", 10);
    // Neither this file nor the directory with an archive's name may cause a report; either would
    // add a message and shift the callback's steps.
    writeBytes(dir / "setup.exe", 10);
    fs::create_directories(dir / "folder.zip");

    auto found = game::waitDownloadedFile(core::CancelToken(), dir, snapshot, since, progress, kFast);
    ASSERT_TRUE(found.ok()) << found.error().text();
    EXPECT_EQ(*found, dir / "game.zip");
    // Look 1 sees the partial name and look 2 sees 1024 bytes. Look 3 sees 2048, which resets the
    // count, and looks 4 to 6 raise it to 3, which ends the wait.
    const std::vector<std::string> want = {
        "Trình duyệt nội bộ đang tải file...|-1",
        "Đang tải qua trình duyệt nội bộ: 1.00 KB|1024",
        "Đang tải qua trình duyệt nội bộ: 2.00 KB|2048",
        "Đang tải qua trình duyệt nội bộ: 2.00 KB|2048",
        "Đang tải qua trình duyệt nội bộ: 2.00 KB|2048",
        "Đang tải qua trình duyệt nội bộ: 2.00 KB|2048",
    };
    EXPECT_EQ(messages, want);
    fs::remove_all(dir);
}

TEST(DownloadWatch, EmptyPlaceholderIsNeverAccepted) {
    auto dir = freshDir("tavrin-watch-placeholder");
    const auto since = fs::file_time_type::clock::now() - 2s;
    writeBytes(dir / "game.zip", 0);
    int looks = 0;
    core::CancelToken token;
    auto found = game::waitDownloadedFile(token, dir, {}, since, [&](const std::string&, int64_t) {
        // Six looks are more than the four a non-empty file of constant size needs. Cancelling
        // here makes the next sleep answer false, which gives the "stopped" error.
        if (++looks == 6) token.cancel();
    }, kFast);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().text(), "Đã dừng cập nhật");
    fs::remove_all(dir);
}

TEST(DownloadWatch, GivesUpAfterTheTimeLimit) {
    auto dir = freshDir("tavrin-watch-timeout");
    // The null callback also checks that a wait without progress reports is allowed.
    auto found = game::waitDownloadedFile(core::CancelToken(), dir, {}, fs::file_time_type::clock::now(), nullptr,
                                          game::WatchTiming{20ms, 200ms, 3});
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().text(), "Hết thời gian chờ file tải từ trình duyệt nội bộ");
    fs::remove_all(dir);
}

TEST(DownloadWatch, NamesPartialDownloads) {
    for (const char* partial : {"a.zip.crdownload", "A.TMP", "x.Partial", "game.zip.wkdownload"})
        EXPECT_TRUE(game::isPartialDownloadName(partial)) << partial;
    // The suffix must stand at the end and include its dot, which "wkdownload.zip" and "tmp" each
    // fail.
    for (const char* finished : {"a.zip", "wkdownload.zip", "tmp"}) EXPECT_FALSE(game::isPartialDownloadName(finished)) << finished;
}

TEST(DownloadWatch, FindsAndMakesTheDownloadsFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names the Downloads folder itself (a known folder), not through $HOME and XDG files";
#else
    auto home = freshDir("tavrin-watch-home");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    auto dir = game::userDownloadsDir();
    ASSERT_TRUE(dir.ok()) << dir.error().text();
    EXPECT_EQ(*dir, home / "Downloads");
    EXPECT_TRUE(fs::is_directory(home / "Downloads"));
    fs::create_directories(home / ".config");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next call reads it.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Tải về\"\n";
    // "Downloads" exists by now, so this shows that the configured folder wins over the default
    // one.
    EXPECT_EQ(*game::userDownloadsDir(), home / "Tải về");
    ::setenv("HOME", "", 1);
    auto none = game::userDownloadsDir();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text(), "không tìm thấy thư mục Downloads");
    fs::remove_all(home);
#endif
}

}  // namespace
