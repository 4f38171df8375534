// The desktop shortcut on Windows: a real ".lnk" named after the title,
// written through the shell's link object and never replaced.
#include <gtest/gtest.h>

#include <fstream>

#include "launcher/shortcut/desktop_shortcut.h"
#include "platform/paths.h"
#include "platform/process_session.h"
#include "platform/windows/shell_link.h"
#include "platform/windows/testing/win_test_support.h"
#include "platform/windows/wide_text.h"

namespace {

TEST(Win32DesktopShortcut, WritesALinkNamedAfterTheTitleOnce) {
    auto desktop = platform::win::testing::freshFolder("Màn hình nền");
    // ASCII folders for the target: Wine keeps a link's item names in the
    // ANSI code page (Windows adds Unicode ones).
    auto exe = platform::tempDir() / ("tavrin-shortcut-" + std::to_string(platform::currentProcessId())) /
               "Game" / "tavrin.exe";
    std::filesystem::create_directories(exe.parent_path());
    { std::ofstream(exe, std::ios::binary) << "MZ"; }

    auto written = launcher::writeDesktopShortcut(desktop, "Tavrin: Lưu Vân / Test", exe);
    ASSERT_TRUE(written.ok()) << written.error().text();
    EXPECT_EQ(*written, desktop / platform::win::toPath("Tavrin Lưu Vân Test.lnk"));
    auto link = platform::win::readShellLink(*written);
    ASSERT_TRUE(link.ok()) << link.error().text();
    EXPECT_EQ(link->target, exe);
    EXPECT_EQ(link->workDir, exe.parent_path());
    EXPECT_EQ(link->iconPath, exe);

    // Never replaced, whatever it points at.
    auto again = launcher::writeDesktopShortcut(desktop, "Tavrin: Lưu Vân / Test", desktop / L"other.exe");
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(platform::win::readShellLink(*written)->target, exe);

    // A title of forbidden characters only names "Tavrin".
    auto fallback = launcher::writeDesktopShortcut(desktop, " :/?* ", exe);
    ASSERT_TRUE(fallback.ok());
    EXPECT_EQ(*fallback, desktop / L"Tavrin.lnk");
    // No desktop folder: nothing to do.
    EXPECT_TRUE(launcher::writeDesktopShortcut(desktop / L"missing", "Tavrin", exe)->empty());
}

}  // namespace
