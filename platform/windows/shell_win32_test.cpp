// The single-instance mutex, known folders, random bytes, UTF-16 paths and
// shell links on Win32.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/paths.h"
#include "platform/random.h"
#include "platform/single_instance.h"
#include "platform/user_dirs.h"
#include "platform/windows/known_folders.h"
#include "platform/windows/shell_link.h"
#include "platform/windows/testing/win_test_support.h"
#include "platform/windows/wide_text.h"

namespace {

using platform::win::testing::freshFolder;

TEST(Win32SingleInstance, ASecondHolderIsRefusedUntilTheFirstReleases) {
    // The process id keeps test runs going on at the same time from blocking each other.
    const std::string name = "Tavrin-test-" + std::to_string(GetCurrentProcessId());
    auto first = platform::acquireSingleInstance(name);
    ASSERT_TRUE(first.ok()) << first.error().text();
    ASSERT_TRUE(first->acquired);
    // The refusal depends on the name existing, not on who created it, so a second request from
    // the same process is enough to test it. Being refused is an ordinary result: the call is ok,
    // acquired is false and release is empty.
    auto second = platform::acquireSingleInstance(name);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->acquired);
    EXPECT_FALSE(second->release);
    first->release();
    // The name disappears only when its last handle is closed. This therefore also proves that the
    // refused second request kept no handle open.
    auto third = platform::acquireSingleInstance(name);
    ASSERT_TRUE(third.ok());
    EXPECT_TRUE(third->acquired);
    third->release();
}

TEST(Win32Text, VietnameseSurvivesBothWays) {
    const std::string text = "Tải Game từ Google Drive — Đã đóng cửa sổ tải 🎮";
    const std::wstring wide = platform::win::widen(text);
    // The second letter takes three bytes in UTF-8 but one UTF-16 unit, so three units cover
    // "Tải". The emoji at the end of the text needs a surrogate pair and is covered by the round
    // trip below.
    EXPECT_EQ(wide.substr(0, 3), L"T\u1EA3i");
    EXPECT_EQ(platform::win::narrow(wide), text);
    EXPECT_EQ(platform::win::widen(""), L"");
    // A high surrogate without its partner has no UTF-8 form. It becomes U+FFFD, the bytes EF BF
    // BD, and the x after it is kept.
    EXPECT_EQ(platform::win::narrow(L"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Win32Text, VietnamesePathsReachTheFileSystem) {
    auto dir = freshFolder("Trò chơi");
    auto file = dir / platform::win::toPath("Nhân vật ĐẸP.ini");
    { std::ofstream(file, std::ios::binary) << "manhinh = 1"; }
    const std::wstring wide = platform::win::widen(platform::win::pathText(file));
    // Asks Windows directly by the wide name, so a file created under a garbled name would be
    // missed here.
    EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    // "manhinh = 1" is 11 bytes, written in binary mode with no line end.
    EXPECT_EQ(std::filesystem::file_size(file), 11u);
    EXPECT_NE(platform::win::pathText(file).find("Nhân vật ĐẸP.ini"), std::string::npos);
}

TEST(Win32KnownFolders, AreAbsoluteAndUsedForTheUserFolders) {
    using platform::win::KnownFolder;
    for (auto which : {KnownFolder::Desktop, KnownFolder::Downloads, KnownFolder::LocalAppData, KnownFolder::Profile}) {
        auto dir = platform::win::knownFolder(which);
        EXPECT_TRUE(dir.is_absolute()) << platform::win::pathText(dir);
    }
    // The portable functions are compared with what the system reports, not with fixed paths, so
    // the test also holds where a user has moved these folders.
    EXPECT_EQ(platform::userSpecialDir("DESKTOP", "Desktop"), platform::win::knownFolder(KnownFolder::Desktop));
    EXPECT_EQ(platform::userSpecialDir("DOWNLOAD", "Downloads"), platform::win::knownFolder(KnownFolder::Downloads));
    EXPECT_EQ(platform::userDataBase(), platform::win::knownFolder(KnownFolder::LocalAppData));
    EXPECT_EQ(platform::homeDir(), platform::win::knownFolder(KnownFolder::Profile));
    EXPECT_TRUE(platform::tempDir().is_absolute());
    auto exe = platform::executablePath();
    ASSERT_TRUE(exe);
    EXPECT_EQ(exe->extension(), ".exe");
    EXPECT_FALSE(platform::hostName().empty());
}

TEST(Win32Random, GivesFreshBytes) {
    // Two independent draws of 32 bytes match with a chance of 1 in 2^256, so equal results mean
    // the generator is not delivering fresh bytes.
    auto a = platform::secureRandomBytes(32), b = platform::secureRandomBytes(32);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    // With a count of zero the fill loop does not run, and the result is an empty string, not an
    // error.
    EXPECT_EQ(platform::secureRandomBytes(0)->size(), 0u);
}

TEST(Win32ShellLink, WrittenAndReadBack) {
    auto dir = freshFolder("Lối tắt");
    // The target's folder names stay within the ANSI code page: Wine writes
    // the link's item list without the Unicode names Windows adds, so only
    // those survive the round trip there. The link's own name is Vietnamese.
    auto target = platform::tempDir() / ("tavrin-link-" + std::to_string(GetCurrentProcessId())) / "Game" / "tavrin.exe";
    // An output stream does not create missing folders, so they must exist before the target file
    // is written.
    std::filesystem::create_directories(target.parent_path());
    { std::ofstream(target, std::ios::binary) << "MZ"; }
    auto file = dir / platform::win::toPath("Tavrin Lưu Vân.lnk");
    // In member order: target, working folder, icon file and icon index. The target doubles as its
    // own icon source.
    platform::win::ShellLink link{target, target.parent_path(), target, 0};
    auto written = platform::win::writeShellLink(file, link);
    ASSERT_FALSE(written) << written->text();
    ASSERT_TRUE(std::filesystem::exists(file));
    auto back = platform::win::readShellLink(file);
    ASSERT_TRUE(back.ok()) << back.error().text();
    EXPECT_EQ(back->target, target);
    EXPECT_EQ(back->workDir, target.parent_path());
    EXPECT_EQ(back->iconPath, target);
    // A missing file must surface as an error from the load, not as a link with empty fields.
    EXPECT_FALSE(platform::win::readShellLink(dir / L"không có.lnk").ok());
}

}  // namespace
