// Process start on Win32, with the test child echoing what it received.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process.h"
#include "platform/process_session.h"
#include "platform/windows/testing/win_test_support.h"
#include "platform/windows/wide_text.h"

namespace {

using platform::win::pathText;
using platform::win::testing::freshFolder;
using platform::win::testing::splitEcho;
using platform::win::testing::testChild;
using platform::win::testing::waitForFile;

// The entries cover the hard cases of quoting: an empty argument, blanks, embedded quotes,
// backslashes before a quote or at the end, and text outside ASCII. A Windows child receives one
// command line string and splits it itself, so a quoting mistake shows up here as a lost, merged
// or altered argument.
TEST(Win32Process, ArgumentsArriveUnchanged) {
    const std::vector<std::string> args = {
        "plain",
        "",
        "two words",
        R"(say "hi")",
        R"(C:\Program Files\)",
        R"(a\"b)",
        R"(a\\b c)",
        "tab\there",
        "Tiếng Việt có dấu",
        "Đường dẫn\\thư mục\\",
    };
    auto run = platform::runProcess(testChild(), args, core::CancelToken());
    ASSERT_FALSE(run.error) << run.error->text();
    auto echoed = splitEcho(run.output);
    // The echo carries one field before the arguments and one after them, so ten arguments must
    // give 12 fields and argument i sits at echoed[i + 1]. This has to be an ASSERT, because the
    // loop below would index past the end of a shorter list.
    ASSERT_EQ(echoed.size(), args.size() + 2) << run.output;
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(echoed[i + 1], args[i]) << "argument " << i;
}

TEST(Win32Process, StartedProgramRunsInItsWorkingFolder) {
    auto dir = freshFolder("làm việc");
    auto out = dir / L"echo.txt";
    // This call hands back a process id and no output, so the child is told to write its echo to a
    // file that the test then waits for.
    auto pid = platform::startProcess(testChild(), {"--out=" + pathText(out), "Xin chào"}, dir);
    ASSERT_TRUE(pid.ok()) << pid.error().text();
    EXPECT_GT(*pid, 0);
    auto text = waitForFile(out, std::chrono::seconds(30));
    ASSERT_TRUE(text);
    auto echoed = splitEcho(*text);
    ASSERT_GE(echoed.size(), 3u);
    // Field 0 is the child's working folder. Field 1 is the --out argument itself, which puts the
    // greeting at field 2.
    EXPECT_EQ(platform::win::toPath(echoed[0]), dir);
    EXPECT_EQ(echoed[2], "Xin chào");
}

TEST(Win32Process, DetachedStartAddsTheEnvironmentEntries) {
    auto dir = freshFolder("tách rời");
    auto out = dir / L"echo.txt";
    // Here the program is the first element of the list. Its path contains a separator, so it is
    // used as given and not searched for.
    auto status = platform::startDetached({pathText(testChild()), "--out=" + pathText(out)}, dir,
                                          {"TAVRIN_ECHO_EXTRA=giá trị riêng"});
    // A status holds a value only on failure, so false means the start succeeded.
    ASSERT_FALSE(status) << status->text();
    auto text = waitForFile(out, std::chrono::seconds(30));
    ASSERT_TRUE(text);
    auto echoed = splitEcho(*text);
    EXPECT_EQ(platform::win::toPath(echoed.front()), dir);
    // The child echoes the added variable as its last field.
    EXPECT_EQ(echoed.back(), "giá trị riêng");
}

TEST(Win32Process, FailuresAreReported) {
    // The child starts and runs properly here; its nonzero exit code alone must turn the run into
    // an error.
    auto run = platform::runProcess(testChild(), {"--exit=3"}, core::CancelToken());
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->text(), "exit status 3");

    auto missing = freshFolder("thiếu") / L"không có.exe";
    auto started = platform::startProcess(missing, {}, {});
    ASSERT_FALSE(started.ok());
    // The message has to name the file that could not be started, with its Vietnamese letters
    // intact.
    EXPECT_NE(started.error().text().find("không có.exe"), std::string::npos) << started.error().text();
    // A bare name goes through findProgram, which finds nothing, so the error comes back before a
    // child is created.
    EXPECT_TRUE(platform::startDetached({"tavrin-no-such-program"}));
}

TEST(Win32Process, CancelKillsAWaitedRun) {
    core::CancelToken token;
    // runProcess blocks this thread, so the cancel has to come from another one. The lambda holds
    // a copy of the token, which means the test also depends on copies sharing one cancelled
    // state.
    std::thread canceller([token] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        token.cancel();
    });
    auto start = std::chrono::steady_clock::now();
    auto run = platform::runProcess(testChild(), {"--sleep"}, token);
    // Joined before the first ASSERT, which may return from the test: destroying a thread that is
    // still joinable ends the whole process.
    canceller.join();
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->text(), "context canceled");
    // The bound is generous next to the 300 ms delay, so a slow machine passes while a run that
    // ignores the cancel does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(Win32Process, FindsSystemProgramsThroughTheirExtensions) {
    auto cmd = platform::findProgram("cmd");
    ASSERT_TRUE(cmd);
    EXPECT_TRUE(platform::win::pathText(cmd->filename()) == "cmd.exe" ||
                platform::win::pathText(cmd->filename()) == "CMD.EXE")
        << pathText(*cmd);
    EXPECT_FALSE(platform::findProgram("tavrin-no-such-program"));
    // A name with a folder is looked for in that folder only. cmd.exe lives in System32, not
    // directly in C:\Windows, so the search path must not supply it.
    EXPECT_FALSE(platform::findProgram(R"(C:\Windows\cmd)"));
}

TEST(Win32Process, KnowsWhichProcessesExist) {
    EXPECT_TRUE(platform::processExists(platform::currentProcessId()));
    auto dir = freshFolder("tồn tại");
    auto pid = platform::startProcess(testChild(), {"--out=" + pathText(dir / L"x.txt")}, dir);
    ASSERT_TRUE(pid.ok());
    ASSERT_TRUE(waitForFile(dir / L"x.txt", std::chrono::seconds(30)));
    // The file can appear while the child is still on its way out, so its id is polled until it is
    // gone, for at most 30 seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform::processExists(*pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(platform::processExists(*pid));
    // Zero is turned down by the range check in processExists before the system is asked.
    EXPECT_FALSE(platform::processExists(0));
}

}  // namespace
