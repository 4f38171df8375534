// The self-update swap as Windows runs it: a launcher starts the batch
// script and exits; cmd waits for it, copies the new build over the old one
// and starts it. Wine's tasklist lists nothing and its findstr matches
// everything, so the test child stands in for tasklist, findstr and timeout
// in the script's working folder (cmd looks there first).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <sstream>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/windows/testing/win_test_support.h"
#include "platform/windows/wide_text.h"

namespace {

using platform::win::pathText;
using platform::win::testing::testChild;
using platform::win::testing::waitForFile;

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Win32SelfUpdateSwap, ReplacesTheOldBuildAndStartsTheNewOne) {
    // Plain ASCII folder names: Wine's cmd reads a batch file in the ANSI
    // code page whatever chcp says, and drops a doubled percent sign that
    // Windows reads as one, so neither Vietnamese names nor "%" can be
    // checked here.
    auto root = platform::tempDir() / ("tavrin update " + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(root);
    auto game = root / L"Game Folder";
    auto scriptDir = root / L"self-update";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(scriptDir);
    auto target = game / L"tavrin.exe";
    { std::ofstream(target, std::ios::binary) << "old build"; }
    auto staged = scriptDir / L"tavrin.exe.new";
    std::filesystem::copy_file(testChild(), staged);
    for (auto tool : {L"tasklist.exe", L"findstr.exe", L"timeout.exe"}) std::filesystem::copy_file(testChild(), game / tool);

    auto starter = testChild().parent_path() / L"swap_starter.exe";
    auto run = platform::runProcess(starter, {pathText(staged), pathText(target), pathText(scriptDir)},
                                    core::CancelToken());
    ASSERT_FALSE(run.error) << run.error->text() << run.output;

    // The new build, started by the script without arguments, marks itself.
    ASSERT_TRUE(waitForFile(game / L"started.txt", std::chrono::seconds(90)));
    EXPECT_EQ(readAll(target), readAll(testChild()));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((std::filesystem::exists(staged) || std::filesystem::exists(scriptDir / L"apply-self-update.bat")) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(staged));
    EXPECT_FALSE(std::filesystem::exists(scriptDir / L"apply-self-update.bat"));
}

}  // namespace
