// The Edge window's lifecycle, with the test child standing in for Edge: it
// logs the arguments of each start and ends at once (the player closed the
// window) or, with TAVRIN_ECHO_SLEEP, stays until it is ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/text.h"
#include "platform/windows/system_values.h"
#include "platform/windows/testing/win_test_support.h"
#include "platform/windows/wide_text.h"
#include "programs/windows/edge_shell.h"

namespace {

using namespace std::chrono_literals;
using platform::win::pathText;

// The smallest site the shell can serve: one page at index.html in the root folder.
class OnePageTree : public shell::FileTree {
public:
    std::optional<std::string_view> file(std::string_view path) const override {
        if (path == "index.html") return std::string_view("<!doctype html><title>t</title>");
        return std::nullopt;
    }
    bool isDir(std::string_view path) const override { return path.empty(); }
};

// Sets an environment variable for the test (children inherit it).
class EnvScope {
public:
    EnvScope(const char* name, const std::string& value) : name_(name) {
        platform::win::setEnvironmentText(name, value);
    }
    ~EnvScope() { platform::win::setEnvironmentText(name_, ""); }

private:
    // Only the pointer is kept, so the name must outlive the scope; the tests pass literals.
    const char* name_;
};

// One entry per start of the child, holding that start's arguments. A log that does not exist yet
// gives an empty list, so it can be polled.
std::vector<std::vector<std::string>> starts(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(core::split(line, '\x1f'));
    return out;
}

// The hooks and the options point into this object, so it must outlive the shell; each test
// declares it first. log is built from dir and must stay declared after it.
struct Fixture {
    std::filesystem::path dir = platform::win::testing::freshFolder("Edge");
    std::filesystem::path log = dir / L"edge.log";
    OnePageTree tree;
    // Atomic because the start-up hook runs on a thread of its own.
    std::atomic<int> startups{0}, shutdowns{0}, closeAsks{0};

    shell::Options options(std::function<bool()> keepOpen) {
        shell::Options o;
        o.tree = &tree;
        o.startup = [this](shell::Context&) { ++startups; };
        o.shutdown = [this](shell::Context&) { ++shutdowns; };
        o.beforeClose = [this, keepOpen](shell::Context&) {
            ++closeAsks;
            return keepOpen();
        };
        return o;
    }
    desktop::EdgeShellSettings settings() {
        desktop::EdgeShellSettings s;
        // Replaces the default 17345, so the test does not ask for the port a real launcher
        // prefers.
        s.preferredPort = 0;
        s.edge = platform::win::testing::testChild();
        s.edgeDataDir = dir / platform::win::toPath("hồ sơ edge");
        return s;
    }
};

TEST(Win32EdgeShell, OpensAnAppWindowOnTheSignInAddressAndEndsWithIt) {
    Fixture f;
    EnvScope logTo("TAVRIN_ECHO_LOG", pathText(f.log));
    desktop::EdgeShell shell(f.options([] { return false; }), f.settings());
    auto failed = shell.run();
    ASSERT_FALSE(failed) << failed->text();
    auto seen = starts(f.log);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_GE(seen[0].size(), 2u);
    EXPECT_TRUE(core::startsWith(seen[0][0], "--app=http://127.0.0.1:")) << seen[0][0];
    EXPECT_NE(seen[0][0].find("/__shell/auth?secret="), std::string::npos) << seen[0][0];
    EXPECT_EQ(seen[0][1], "--user-data-dir=" + pathText(f.dir / platform::win::toPath("hồ sơ edge")));
    // run() joins the start-up thread before it returns, so the count is final here.
    EXPECT_EQ(f.startups.load(), 1);
    EXPECT_EQ(f.shutdowns.load(), 1);
}

TEST(Win32EdgeShell, OpensEdgeAgainWhileTheLauncherMustStayOpen) {
    Fixture f;
    EnvScope logTo("TAVRIN_ECHO_LOG", pathText(f.log));
    std::atomic<int> asked{0};
    // Only the first ask keeps the launcher open: the child ends, true starts it again, it ends,
    // false ends run(). That makes two starts and two asks but one shutdown.
    desktop::EdgeShell shell(f.options([&] { return asked++ == 0; }), f.settings());
    auto failed = shell.run();
    ASSERT_FALSE(failed) << failed->text();
    EXPECT_EQ(starts(f.log).size(), 2u);
    EXPECT_EQ(f.closeAsks.load(), 2);
    EXPECT_EQ(f.shutdowns.load(), 1);
}

TEST(Win32EdgeShell, QuitEndsEdgeAndTheRun) {
    Fixture f;
    EnvScope logTo("TAVRIN_ECHO_LOG", pathText(f.log));
    // Keeps the child running, so that the run lasts until quit() is called.
    EnvScope stay("TAVRIN_ECHO_SLEEP", "1");
    auto options = f.options([] { return false; });
    options.startup = [&f](shell::Context& ctx) {
        ++f.startups;
        // Once Edge runs, the launcher asks to quit (as after a self-update).
        for (int i = 0; i < 300 && starts(f.log).empty(); ++i) std::this_thread::sleep_for(100ms);
        ctx.quit();
    };
    desktop::EdgeShell shell(std::move(options), f.settings());
    auto begin = std::chrono::steady_clock::now();
    auto failed = shell.run();
    ASSERT_FALSE(failed) << failed->text();
    // Allows about 30 s for the child's first log line and about 5 s before run() ends a child
    // that ignores the close, with slack left.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 45s);
    EXPECT_EQ(starts(f.log).size(), 1u);
    // quit() asks the hook once; run() then finds the close accepted and does not ask again.
    EXPECT_EQ(f.closeAsks.load(), 1);
    EXPECT_EQ(f.shutdowns.load(), 1);
}

}  // namespace
