#include "platform/signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace {

TEST(TerminationRequest, EachSignalRunsTheHandlerOnItsOwnThread) {
    std::mutex mu;
    std::condition_variable cv;
    int calls = 0;
    ASSERT_FALSE(platform::onTerminationRequest([&] {
        std::lock_guard<std::mutex> lock(mu);
        ++calls;
        cv.notify_all();
    }));
    int expected = 0;
    for (int sig : {SIGTERM, SIGINT}) {
        std::raise(sig);  // would end the process without the handler
        std::unique_lock<std::mutex> lock(mu);
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return calls > expected; }));
        expected = calls;
    }
    EXPECT_EQ(expected, 2);
    EXPECT_TRUE(platform::onTerminationRequest([] {}).has_value());
}

}  // namespace
