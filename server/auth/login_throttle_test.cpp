#include "server/auth/login_throttle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/temp_dir.h"
#include "server/db/schema.h"
#include "server/db/store_support.h"

namespace auth {
namespace {

// One portal database file, opened as often as instances serve it.
class LoginThrottleTest : public ::testing::Test {
protected:
    std::unique_ptr<db::Database> openInstance() {
        auto d = db::Database::open(dir / "portal.db");
        EXPECT_TRUE(d.ok()) << d.error().text();
        auto schema = db::upgradeSchema(**d);
        EXPECT_TRUE(schema.ok()) << schema.error().text();
        return std::move(*d);
    }
    static bool allowed(LoginThrottle& t, const std::string& scope, const std::string& account,
                        const std::string& address) {
        auto r = t.begin(scope, account, address);
        EXPECT_TRUE(r.ok()) << r.error().text();
        return r.ok() && *r;
    }
    static int64_t rows(db::Database& d) { return *db::countOf(d, "SELECT COUNT(*) AS n FROM sign_in_attempts"); }

    testing_support::TempDir dir{"tavrin-throttle-test-"};
    int64_t now = 1000;
    std::function<int64_t()> clock = [this] { return now; };
};

TEST_F(LoginThrottleTest, CountsPerAccountAndAddressWithinTheWindow) {
    auto d = openInstance();
    LoginThrottle throttle(*d, clock, {.perAccount = 2, .perAddress = 3, .window = 60});
    EXPECT_TRUE(allowed(throttle, "login", "An", "10.0.0.1"));
    EXPECT_TRUE(allowed(throttle, "login", " an ", "10.0.0.2"));  // the same account, written otherwise
    EXPECT_FALSE(allowed(throttle, "login", "AN", "10.0.0.3"));
    EXPECT_TRUE(allowed(throttle, "register", "an", "10.0.0.3"));  // scopes count apart
    EXPECT_TRUE(allowed(throttle, "login", "binh", "10.0.0.1"));
    EXPECT_TRUE(allowed(throttle, "login", "chi", "10.0.0.1"));
    EXPECT_FALSE(allowed(throttle, "login", "dung", "10.0.0.1"));
    throttle.succeeded("login", "an", "10.0.0.1");
    EXPECT_TRUE(allowed(throttle, "login", "an", "10.0.0.4"));
    EXPECT_TRUE(allowed(throttle, "login", "dung", "10.0.0.1"));
    EXPECT_FALSE(allowed(throttle, "login", "elena", "10.0.0.1"));
    now += 61;
    EXPECT_TRUE(allowed(throttle, "login", "elena", "10.0.0.1"));
}

// Two instances serving one database: the attempts made through either
// count on both, and a success on one clears the count the other sees.
TEST_F(LoginThrottleTest, InstancesOverOneDatabaseShareTheCounts) {
    auto first = openInstance();
    auto second = openInstance();
    LoginThrottle a(*first, clock, {});
    LoginThrottle b(*second, clock, {});
    for (int i = 0; i < 5; ++i) {
        now += 10;
        EXPECT_TRUE(allowed(i % 2 ? a : b, "player", "demo", "10.0.0." + std::to_string(i))) << i;
    }
    EXPECT_FALSE(allowed(a, "player", "Demo", "10.0.1.1"));
    EXPECT_FALSE(allowed(b, "player", "demo", "10.0.1.2"));
    // The first attempt leaves the window 600 s after it was made.
    now += 600 - 40;
    EXPECT_TRUE(allowed(b, "player", "demo", "10.0.1.3"));
    b.succeeded("player", "demo", "10.0.1.3");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(allowed(a, "player", "demo", "10.0.2.1")) << i;
    EXPECT_FALSE(allowed(b, "player", "demo", "10.0.2.2"));
}

// Attempts racing on two instances, four threads each: exactly the limit
// pass, whatever the interleaving.
TEST_F(LoginThrottleTest, ParallelAttemptsOnTwoInstancesPassOnlyUpToTheLimit) {
    std::unique_ptr<db::Database> dbs[] = {openInstance(), openInstance()};
    std::unique_ptr<LoginThrottle> throttles[] = {
        std::make_unique<LoginThrottle>(*dbs[0], clock, LoginThrottle::Limits{}),
        std::make_unique<LoginThrottle>(*dbs[1], clock, LoginThrottle::Limits{})};
    std::atomic<int> passed{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                auto r = throttles[t % 2]->begin("player", "demo", "10.0.0." + std::to_string(t));
                if (!r) ++failed;
                else if (*r) ++passed;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(passed.load(), 5);
}

// Guessing many names: the rows of attempts that left the window are
// deleted by later attempts, whatever key those are for.
TEST_F(LoginThrottleTest, ExpiredAttemptsAreSwept) {
    auto d = openInstance();
    LoginThrottle throttle(*d, clock, {});
    LoginThrottle registrations(*d, clock, {.perAccount = 0, .perAddress = 10, .window = 3600});
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(allowed(throttle, "player", "name" + std::to_string(i), "2001:db8::" + std::to_string(i)));
    ASSERT_TRUE(allowed(registrations, "register", "newcomer", "10.0.0.1"));
    EXPECT_EQ(rows(*d), 2 * 100 + 1);
    now += 601;
    ASSERT_TRUE(allowed(throttle, "player", "someone", "10.0.0.9"));
    // The registration is still inside its own, longer window.
    EXPECT_EQ(rows(*d), 2 + 1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(allowed(throttle, "player", "name0", "10.0.0.1"));
    EXPECT_FALSE(allowed(throttle, "player", "name0", "10.0.0.2"));
}

}  // namespace
}  // namespace auth
