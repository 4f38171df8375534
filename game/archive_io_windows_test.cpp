// Archives on Windows through tar.exe, with the tests' stand-in tar.exe
// first on the program search path (testing/stand_in_tar_on_path.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/path_text.h"
#include "core/text.h"
#include "game/archive_io.h"
#include "game/extract.h"
#include "game/testing/game_rig.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Has the stand-in record its calls in a file of the test's own.
class TarCallLog {
public:
    TarCallLog() { _wputenv_s(L"TAVRIN_STAND_IN_TAR_LOG", (dir_.path() / "calls.txt").c_str()); }
    ~TarCallLog() { _wputenv_s(L"TAVRIN_STAND_IN_TAR_LOG", L""); }
    // The argument lists the stand-in saw.
    std::vector<std::vector<std::string>> calls() const;

private:
    TempDir dir_;
};

std::vector<std::vector<std::string>> TarCallLog::calls() const {
    fs::path log = dir_.path() / "calls.txt";
    if (!fs::exists(log)) return {};
    std::vector<std::vector<std::string>> calls(1);
    for (const auto& line : core::split(readFile(log), '\n')) {
        if (line == "--") calls.emplace_back();
        else if (!line.empty()) calls.back().push_back(line);
    }
    calls.pop_back();
    return calls;
}

TEST(WindowsArchives, ZipWithVietnameseNamesUnpacksThroughTar) {
    TarCallLog tar;
    TempDir dir;
    fs::path zip = dir / "Trò chơi.zip";
    ASSERT_FALSE(game::writeZip(zip, {{"Dữ liệu/", "", true},
                                      {"Dữ liệu/bản đồ.pak", "map"},
                                      {"data\\b.pak", "b"},
                                      {"Lưu Vân.exe", "exe"}}));
    ASSERT_FALSE(game::extractZipStd(zip, dir / "Thư mục game"));
    EXPECT_EQ(readFile(dir / "Thư mục game/Dữ liệu/bản đồ.pak"), "map");
    EXPECT_EQ(readFile(dir / "Thư mục game/data/b.pak"), "b");
    EXPECT_EQ(readFile(dir / "Thư mục game/Lưu Vân.exe"), "exe");
    EXPECT_FALSE(fs::exists(zip));

    auto calls = tar.calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 4u);
    EXPECT_EQ(calls[0][0], "-xf");
    EXPECT_EQ(calls[0][1], core::pathToUtf8(zip));
    EXPECT_EQ(calls[0][2], "-C");
}

TEST(WindowsArchives, UnsafeNamesFailTheWholeArchiveAndWriteNothing) {
    for (const char* name : {"../evil.txt", "..\\evil.txt", "a/../../evil.txt"}) {
        TempDir dir;
        fs::path zip = dir / "p.zip";
        ASSERT_FALSE(game::writeZip(zip, {{"first.txt", "1"}, {name, "evil"}, {"later.txt", "2"}}));
        auto err = game::extractZipStd(zip, dir / "dst");
        ASSERT_TRUE(err) << name;
        EXPECT_NE(err->text().find("Path contains '..'"), std::string::npos) << err->text();
        EXPECT_FALSE(fs::exists(dir / "evil.txt"));
        EXPECT_FALSE(fs::exists(dir / "dst"));
        EXPECT_TRUE(fs::exists(zip));
    }
}

TEST(WindowsArchives, FormatsAreCheckedBeforeTarRuns) {
    TarCallLog tar;
    TempDir dir;
    writeFile(dir / "fake.zip", "this is not a zip archive");
    auto notZip = game::ArchiveReader::open(dir / "fake.zip", game::ArchiveFormat::Zip);
    ASSERT_FALSE(notZip);
    EXPECT_NE(notZip.error().text().find("not a ZIP archive"), std::string::npos);
    ASSERT_FALSE(game::writeZip(dir / "a.zip", {{"x", "y"}}));
    auto notRar = game::ArchiveReader::open(dir / "a.zip", game::ArchiveFormat::Rar);
    ASSERT_FALSE(notRar);
    EXPECT_NE(notRar.error().text().find("not a RAR archive"), std::string::npos);
    EXPECT_TRUE(tar.calls().empty());
}

TEST(WindowsArchives, WithoutSevenZipAPlainZipInstallsIntoTheGameFolder) {
    GameRig rig;
    rig.env.sevenZip = [] { return fs::path(); };
    fs::create_directories(rig.stagingDir());
    writeFile(rig.gameDir() / "keep.txt", "player's own file");
    const fs::path data = rig.gameDir() / core::pathFromUtf8("Dữ liệu");
    fs::path zip = rig.stagingDir() / "game.zip";
    ASSERT_FALSE(game::writeZip(zip, {{"game.exe", "exe"}, {"Dữ liệu/a.pak", "a"}}));
    ASSERT_FALSE(game::extractArchive(rig.env, zip, rig.gameDir(), core::CancelToken()));
    EXPECT_EQ(readFile(rig.gameDir() / "game.exe"), "exe");
    EXPECT_EQ(readFile(data / "a.pak"), "a");
    EXPECT_EQ(readFile(rig.gameDir() / "keep.txt"), "player's own file");
    EXPECT_EQ(rig.ctx.phase("done").size(), 1u);

    fs::path archive7z = rig.stagingDir() / "x.7z";
    writeFile(archive7z, "7z");
    auto err = game::extractArchive(rig.env, archive7z, rig.gameDir(), core::CancelToken());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text(), game::kNoSevenZip);
}

}  // namespace
