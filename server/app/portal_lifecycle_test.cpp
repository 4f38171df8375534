// stop() ends run() whenever it comes: before run() begins, while it starts,
// or while it serves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "core/testing/temp_dir.h"
#include "server/app/portal_server.h"
#include "server/testing/portal_fixture.h"

namespace portal::test {
namespace {

using namespace std::chrono_literals;

// Answers null when creation fails, having recorded the failure; the caller must check. The server
// comes back bound, as run() needs.
std::unique_ptr<PortalServer> boundPortal(const std::filesystem::path& dataDir) {
    auto s = PortalServer::create(testPortalOptions(dataDir));
    EXPECT_TRUE(s.ok()) << s.error().text();
    if (!s.ok()) return nullptr;
    EXPECT_TRUE((*s)->bind().ok());
    return std::move(*s);
}

enum class StopWhen { beforeRun, rightAfterRunStarts, whileServing };

class PortalLifecycle : public ::testing::TestWithParam<StopWhen> {};

TEST_P(PortalLifecycle, StopEndsRun) {
    const auto dataDir = testing_support::makeUniqueTempDir("tavrin-portal-lifecycle-");
    auto server = boundPortal(dataDir);
    ASSERT_NE(server, nullptr);
    // Here stop() only leaves its flag behind, and run() must see it and return without entering
    // the accept loop.
    if (GetParam() == StopWhen::beforeRun) server->stop();
    auto ran = std::async(std::launch::async, [&] { return server->run(); });
    // The pause gives run() time to reach its accept loop. Without it, stop() may land before
    // run() has begun or during its start.
    if (GetParam() == StopWhen::whileServing) std::this_thread::sleep_for(200ms);
    if (GetParam() != StopWhen::beforeRun) server->stop();
    ASSERT_EQ(ran.wait_for(10s), std::future_status::ready) << "run() did not end after stop()";
    // The server is destroyed only after run() has returned, and before the folder it was using is
    // removed.
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

INSTANTIATE_TEST_SUITE_P(Moments, PortalLifecycle,
                         ::testing::Values(StopWhen::beforeRun, StopWhen::rightAfterRunStarts, StopWhen::whileServing));

}  // namespace
}  // namespace portal::test
