// Sign-in and registration under abuse: parallel guessing, mass
// registration, telling accounts apart by timing, stolen refresh tokens.
#include <sodium.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "server/testing/portal_fixture.h"

namespace portal::test {
namespace {

using SignInAbuseTest = PortalFixture;

// Answers of `n` parallel POSTs of `body` to `path`, in any order.
std::vector<int> postInParallel(int port, const std::string& path, int n, const std::function<core::Json(int)>& body) {
    // Each thread writes only its own slot, so no lock is needed. A request that gets no response
    // leaves -1.
    std::vector<int> statuses(n, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            // One client per thread, so the requests travel on separate connections and can
            // overlap.
            httplib::Client c("127.0.0.1", port);
            // The slow hash checks can hold an answer back. A timed-out read would count as -1,
            // neither checked nor refused.
            c.set_read_timeout(60, 0);
            auto r = c.Post(path.c_str(), core::dumpJson(body(i)), "application/json");
            statuses[i] = r ? r->status : -1;
        });
    // The threads hold references to `statuses` and `body`, so all must end before this returns.
    for (auto& t : threads) t.join();
    return statuses;
}

// Of forty simultaneous guesses five get 401 and thirty-five get 429. The hasher's run count shows
// that the refused ones never reached a hash.
TEST_F(SignInAbuseTest, ParallelWrongPasswordsGetNoMoreChecksThanTheLimit) {
    // A hash that takes a while to check, so the guesses overlap.
    char slow[crypto_pwhash_STRBYTES];
    // Four passes over 8 MiB (8 << 20 = 8,388,608 bytes). The hash is made by libsodium directly,
    // so it does not touch the server's run counter.
    ASSERT_EQ(crypto_pwhash_str_alg(slow, "dung", 4, 3, 8u << 20, crypto_pwhash_ALG_ARGON2ID13), 0);
    ASSERT_TRUE(server->services().db.run("UPDATE users SET password_hash = ? WHERE account = 'demo'",
                                          {std::string(slow)}));
    uint64_t before = server->services().hasher.runs();

    auto statuses = postInParallel(port, "/api/auth/login", 40, [](int) {
        return core::Json{{"account", "demo"}, {"password", "sai-mat-khau"}};
    });
    // A status other than 401 or 429 lands in neither counter, so a lost connection makes the sums
    // miss 5 and 35.
    int checked = 0, refused = 0;
    for (int s : statuses) {
        if (s == 401) ++checked;
        if (s == 429) ++refused;
    }
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(refused, 35);
    EXPECT_EQ(server->services().hasher.runs() - before, 5u);
}

// Known and unknown names must give the same status and cost exactly one hash run each, for
// players and admins alike; a skipped hash would show as a faster answer.
TEST_F(SignInAbuseTest, UnknownAccountsCostAHashLikeKnownOnes) {
    auto& hasher = server->services().hasher;
    for (const char* account : {"demo", "khong-ton-tai"}) {
        uint64_t before = hasher.runs();
        auto r = send("POST", "/api/auth/login", {{"account", account}, {"password", "sai-mat-khau"}});
        EXPECT_EQ(r->status, 401) << account;
        EXPECT_EQ(body(r)["message"], "Sai tài khoản hoặc mật khẩu") << account;
        EXPECT_EQ(hasher.runs() - before, 1u) << account;
    }
    for (const char* name : {"admin", "khong-ton-tai"}) {
        uint64_t before = hasher.runs();
        auto r = send("POST", "/api/admin/login", {{"username", name}, {"password", "sai-mat-khau"}});
        EXPECT_EQ(r->status, 401) << name;
        EXPECT_EQ(hasher.runs() - before, 1u) << name;
    }
}

TEST_F(SignInAbuseTest, RegistrationIsThrottledPerAddress) {
    // Every index gives a new account and email, so a refusal cannot come from a duplicate.
    auto registration = [](int i) {
        std::string name = "nguoimoi" + std::to_string(i);
        return core::Json{{"account", name}, {"password", "mat-khau-moi"}, {"email", name + "@thu.vn"}};
    };
    for (int i = 0; i < 10; ++i) {
        auto r = send("POST", "/api/auth/register", registration(i));
        ASSERT_EQ(r->status, 200) << i << ": " << r->body;
    }
    auto refused = send("POST", "/api/auth/register", registration(10));
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(body(refused)["message"], "Bạn đã đăng ký quá nhiều tài khoản, vui lòng thử lại sau");
    // Searching for the eleventh name must find nothing: the refusal came before any user was
    // stored.
    EXPECT_FALSE(body(get("/api/admin/users?q=nguoimoi10", loginAdmin()))["users"].size());

    // Moves the test's time on by an hour instead of waiting. The same registration then passes,
    // so the refused try did not use up the name.
    now += 3600;
    EXPECT_EQ(send("POST", "/api/auth/register", registration(10))->status, 200);
}

TEST_F(SignInAbuseTest, HashesRunAtMostALimitedNumberAtOnce) {
    auth::PasswordHasher hasher(auth::HashCost{2, 8u << 20}, /*maxRunning=*/2);
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            if (!hasher.hash("mat-khau-" + std::to_string(i))) ++failed;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(hasher.runs(), 6u);
    // An upper bound only: the scheduler may never let two hashes overlap, and a lower peak is
    // still correct.
    EXPECT_LE(hasher.peakRunning(), 2u);
}

TEST_F(SignInAbuseTest, ReusedRefreshTokenEndsTheSession) {
    std::string first;
    loginAdmin(&first);
    auto c = client();
    auto rotate = [&](const std::string& token) {
        return c.Post("/api/admin/refresh", {{"x-refresh-token", token}}, "{}", "application/json");
    };
    // Two rotations leave `first` spent and `third` holding the current pair.
    auto second = body(rotate(first));
    auto third = body(rotate(second["refreshToken"]));
    std::string access = third["token"], refresh = third["refreshToken"];
    // The access token must work before the replay, or the 401 after it would prove nothing.
    ASSERT_EQ(get("/api/admin/me", access)->status, 200);

    // The first token comes back: stolen, or its owner's copy was. Either
    // way nobody can tell, so the whole session ends.
    EXPECT_EQ(rotate(first)->status, 401);
    EXPECT_EQ(get("/api/admin/me", access)->status, 401);
    // This refresh token was never used, so only the end of its session can explain the refusal.
    EXPECT_EQ(rotate(refresh)->status, 401);
    // Other sessions of the same admin stay.
    EXPECT_EQ(get("/api/admin/me", loginAdmin())->status, 200);
}

}  // namespace
}  // namespace portal::test
