#include "server/auth/login_throttle.h"

#include <gtest/gtest.h>

#include <string>

namespace auth {
namespace {

TEST(LoginThrottle, CountsPerAccountAndAddressWithinTheWindow) {
    int64_t now = 1000;
    LoginThrottle throttle([&] { return now; }, {.perAccount = 2, .perAddress = 3, .window = 60});
    EXPECT_TRUE(throttle.begin("login", "An", "10.0.0.1"));
    EXPECT_TRUE(throttle.begin("login", " an ", "10.0.0.2"));  // the same account, written otherwise
    EXPECT_FALSE(throttle.begin("login", "AN", "10.0.0.3"));
    EXPECT_TRUE(throttle.begin("register", "an", "10.0.0.3"));  // scopes count apart
    EXPECT_TRUE(throttle.begin("login", "binh", "10.0.0.1"));
    EXPECT_TRUE(throttle.begin("login", "chi", "10.0.0.1"));
    EXPECT_FALSE(throttle.begin("login", "dung", "10.0.0.1"));
    throttle.succeeded("login", "an", "10.0.0.1");
    EXPECT_TRUE(throttle.begin("login", "an", "10.0.0.4"));
    EXPECT_TRUE(throttle.begin("login", "dung", "10.0.0.1"));
    now += 61;
    EXPECT_TRUE(throttle.begin("login", "elena", "10.0.0.1"));
}

// Guessing many names from many addresses: the stale entries are swept, and
// the sweeps cost each attempt a constant share (read off the clock, which
// every entry's check asks once), not a walk of the whole table.
TEST(LoginThrottle, SweepsStaleEntriesAtAConstantCostPerAttempt) {
    int64_t now = 0;
    long clockReads = 0;
    LoginThrottle throttle(
        [&] {
            ++clockReads;
            return now;
        },
        {.perAccount = 5, .perAddress = 20, .window = 600});
    const int attempts = 60000;
    for (int i = 0; i < attempts; ++i) {
        if (i == attempts / 2) now += 601;  // the first half is stale from here on
        ASSERT_TRUE(throttle.begin("login", "name" + std::to_string(i), "2001:db8::" + std::to_string(i)));
    }
    EXPECT_LT(clockReads, 10L * attempts);
    // The stale half is gone: its names count from zero again.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(throttle.begin("login", "name0", "10.0.0.1"));
    EXPECT_FALSE(throttle.begin("login", "name0", "10.0.0.2"));
}

}  // namespace
}  // namespace auth
