// The download windows as Edge app windows, with the test child standing in
// for Edge (it logs each start; with TAVRIN_ECHO_SLEEP it stays until ended).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/text.h"
#include "platform/windows/system_values.h"
#include "platform/windows/testing/win_test_support.h"
#include "platform/windows/wide_text.h"
#include "programs/windows/edge_drive_host.h"

namespace {

using namespace std::chrono_literals;
using platform::win::pathText;

// Records what the host reports. opened() and failed() arrive on the thread that calls open(),
// while the end is signalled from the host's watch thread, hence the mutex and the condition
// variable.
class Events : public game::DriveWindowEvents {
public:
    void opened(game::DriveWindowHandle handle) override {
        std::lock_guard<std::mutex> lock(mu_);
        handle_ = handle;
        changed_.notify_all();
    }
    void failed(core::Error error) override {
        std::lock_guard<std::mutex> lock(mu_);
        failure_ = error.text();
        changed_.notify_all();
    }
    void closed() override {
        std::lock_guard<std::mutex> lock(mu_);
        closed_ = true;
        changed_.notify_all();
    }
    // Returns at once if closed() has already come; false means it did not come within patience.
    bool waitClosed(std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> lock(mu_);
        return changed_.wait_for(lock, patience, [&] { return closed_; });
    }
    game::DriveWindowHandle handle() {
        std::lock_guard<std::mutex> lock(mu_);
        return handle_;
    }
    std::string failure() {
        std::lock_guard<std::mutex> lock(mu_);
        return failure_;
    }

private:
    std::mutex mu_;
    std::condition_variable changed_;
    game::DriveWindowHandle handle_ = 0;
    std::string failure_;
    bool closed_ = false;
};

// Gives an empty line while the file does not exist yet, which lets the test poll it.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(Win32EdgeDriveHost, OpensAnAppWindowWithTheRequestsProfileAndReportsItsEnd) {
    auto dir = platform::win::testing::freshFolder("tải");
    auto log = dir / L"edge.log";
    // Set before open(), since a child gets its environment when it is started.
    platform::win::setEnvironmentText("TAVRIN_ECHO_LOG", pathText(log));
    platform::win::setEnvironmentText("TAVRIN_ECHO_SLEEP", "1");
    desktop::EdgeDriveWindowHost host(platform::win::testing::testChild());
    auto events = std::make_shared<Events>();
    game::DriveWindowRequest request{"https://drive.google.com/file/d/abc/view", dir / L"drive-profile", dir};
    host.open(request, events);
    // open() reports success or failure before it returns, so no wait is needed here.
    EXPECT_EQ(events->failure(), "");
    EXPECT_GT(events->handle(), 0);
    // Waits up to about 30 s (300 times 100 ms) for the child to write its first line.
    for (int i = 0; i < 300 && firstLine(log).empty(); ++i) std::this_thread::sleep_for(100ms);
    auto args = core::split(firstLine(log), '\x1f');
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[0], "--app=https://drive.google.com/file/d/abc/view");
    EXPECT_EQ(args[1], "--user-data-dir=" + pathText(dir / L"drive-profile"));
    // Passes only if no end is reported while the child still runs.
    EXPECT_FALSE(events->waitClosed(300ms));
    EXPECT_EQ(host.closeAll(), 1);
    // A window that does not close on request is ended when the host goes.
    host.destroyAll();
    EXPECT_TRUE(events->waitClosed(30s));
    EXPECT_EQ(host.closeAll(), 0);
    // The environment belongs to the whole process, so later tests would otherwise inherit these
    // values.
    platform::win::setEnvironmentText("TAVRIN_ECHO_LOG", "");
    platform::win::setEnvironmentText("TAVRIN_ECHO_SLEEP", "");
}

TEST(Win32EdgeDriveHost, WithoutEdgeEveryOpenFailsSoTheDownloadGoesDirect) {
    desktop::EdgeDriveWindowHost host{std::filesystem::path()};
    auto events = std::make_shared<Events>();
    // The missing executable is checked before the request is used, so its empty folders do not
    // matter.
    host.open({"https://example.com/a.zip", {}, {}}, events);
    EXPECT_EQ(events->failure(), game::kDriveWindowUnavailable);
    // Handles are given out from 1, so 0 shows that opened() never came.
    EXPECT_EQ(events->handle(), 0);
}

}  // namespace
