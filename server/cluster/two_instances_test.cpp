// Two portal instances on one PostgreSQL database and one shared data
// folder, behind a real nginx `upstream` (round-robin). Each instance has
// its own services, caches and limits in memory, as two processes would;
// they share only what the operator shares: the database and the folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "platform/process.h"
#include "platform/testing/child_process.h"
#include "server/app/portal_server.h"
#include "server/auth/sessions.h"
#include "server/testing/portal_fixture.h"
#include "server/testing/test_database.h"

namespace portal::test {
namespace {

namespace fs = std::filesystem;
using platform::testing::ChildProcess;

// No answer and a body that is not JSON both come back as a default-built Json, so this alone
// cannot tell them apart; the sign-in helpers check status() first.
core::Json parsed(const httplib::Result& r) {
    if (!r) return core::Json();
    auto j = core::parseJson(r->body);
    return j ? *j : core::Json();
}

// -1 is no HTTP status, so a request that got no answer fails any comparison with an expected code
// instead of reading an empty result.
int status(const httplib::Result& r) { return r ? r->status : -1; }

httplib::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// A port to offer nginx; one that turns out to be taken makes it exit, and
// the fixture draws again.
int randomPort() {
    // Static, so the generator is seeded once per process and each further attempt draws the next
    // number of the same sequence. Both ends of the range can be drawn.
    static std::mt19937 rng{std::random_device{}()};
    return std::uniform_int_distribution<int>(33000, 45000)(rng);
}

// Gives each test a fresh database, a fresh folder, two running servers and nginx in front. The
// steps depend on each other: options() needs the database and the folder, and nginx's
// configuration needs both bound ports.
class TwoInstancesTest : public ::testing::Test {
protected:
    // The thread runs the server through a plain pointer, so the server must outlive it: stop,
    // join, then destroy.
    struct Instance {
        std::unique_ptr<PortalServer> server;
        std::thread thread;
        int port = 0;
    };

    void SetUp() override {
        // A fatal assertion leaves SetUp at once and skips the test body, but gtest still calls
        // TearDown, which therefore has to cope with a fixture that is only partly built.
        ASSERT_TRUE(std::getenv("TAVRIN_TEST_POSTGRES"))
            << "needs the test run's PostgreSQL (TAVRIN_TEST_POSTGRES; ctest starts it as postgresql.server.start)";
        auto d = TestDatabase::create();
        ASSERT_TRUE(d.ok()) << d.error().text();
        database.emplace(std::move(*d));
        shared = testing_support::makeUniqueTempDir("tavrin-two-instances-");

        // Both start at once on the empty database.
        std::optional<core::Result<std::unique_ptr<PortalServer>>> made[2];
        // Each thread fills its own element of `made`, so no lock is needed, and the joins make
        // both results visible here. options() runs on both threads at once and only reads members
        // that were set above.
        std::thread a([&] { made[0].emplace(PortalServer::create(options())); });
        std::thread b([&] { made[1].emplace(PortalServer::create(options())); });
        a.join();
        b.join();
        for (int i = 0; i < 2; ++i) {
            // Checked only after both joins: a failed assertion returns from SetUp, and destroying
            // a std::thread that is still joinable would end the whole test process.
            ASSERT_TRUE(made[i]->ok()) << made[i]->error().text();
            instances[i].server = std::move(**made[i]);
            // Binding is separate from running so that the port is known before the thread starts
            // and can be written into nginx's configuration.
            auto port = instances[i].server->bind();
            ASSERT_TRUE(port.ok()) << port.error().text();
            instances[i].port = *port;
            // The pointer is captured by value, so the thread depends on neither the loop variable
            // nor this stack frame.
            instances[i].thread = std::thread([s = instances[i].server.get()] { s->run(); });
        }
        startNginx();
    }

    void TearDown() override {
        // Taken down from the front to the back: first the proxy, then the instances it forwards
        // to, then the database they use, and last the folder they share.
        nginx.reset();
        for (auto& i : instances) {
            // The pointer is empty if SetUp failed early. After the load test instance 0 has
            // already been stopped and joined, so stop() is called on it a second time here, while
            // joinable() skips the second join.
            if (i.server) i.server->stop();
            if (i.thread.joinable()) i.thread.join();
            i.server.reset();
        }
        database.reset();
        std::error_code ec;
        // The error_code overload does not throw, so a file that cannot be removed does not fail
        // the test.
        fs::remove_all(shared, ec);
    }

    // Both instances are built from the same folder, database target and clock, so adding to `now`
    // moves time for both at once. The clock refers to this fixture, which must outlive the
    // servers.
    PortalOptions options() {
        PortalOptions o = testPortalOptions(shared / "data");
        o.database = database->target();
        o.clock = [this] { return now.load(); };
        return o;
    }

    void startNginx() {
        fs::path dir = shared / "nginx";
        fs::create_directories(dir / "temp");
        // Up to eight attempts, each with a new port and a rewritten configuration; the loop ends
        // as soon as `nginx` holds a child that answered.
        for (int attempt = 0; attempt < 8 && !nginx; ++attempt) {
            nginxPort = randomPort();
            {
                // The inner block closes the file, which flushes it, before nginx is started and
                // reads it.
                std::ofstream conf(dir / "nginx.conf");
                // "daemon off" keeps nginx in the process started here, so waitForExit below sees
                // it end. Reusing upstream connections needs both HTTP/1.1 and the emptied
                // Connection header. When an instance fails, proxy_next_upstream lets nginx try
                // the other one, but without "non_idempotent" it does not repeat a POST already
                // sent to an instance, so the load test has to allow for failed writes.
                conf << "daemon off;\nworker_processes 1;\npid " << (dir / "nginx.pid").string() << ";\n"
                     << "error_log " << (dir / "error.log").string() << " warn;\n"
                     << "events { worker_connections 512; }\n"
                     << "http {\n  access_log off;\n"
                     << "  client_body_temp_path " << (dir / "temp").string() << ";\n"
                     << "  proxy_temp_path " << (dir / "temp").string() << ";\n"
                     << "  upstream tavrin_portal {\n"
                     << "    server 127.0.0.1:" << instances[0].port << " max_fails=2 fail_timeout=10s;\n"
                     << "    server 127.0.0.1:" << instances[1].port << " max_fails=2 fail_timeout=10s;\n"
                     << "    keepalive 32;\n  }\n"
                     << "  server {\n    listen 127.0.0.1:" << nginxPort << ";\n"
                     << "    location / {\n      proxy_pass http://tavrin_portal;\n"
                     << "      proxy_http_version 1.1;\n      proxy_set_header Connection \"\";\n"
                     << "      proxy_set_header Host $http_host;\n"
                     << "      proxy_next_upstream error timeout http_502 http_503;\n"
                     << "      proxy_next_upstream_tries 2;\n    }\n  }\n}\n";
            }
            // With -e, messages from before the configuration is read go to the same log that the
            // failure text below prints.
            auto started = ChildProcess::start(nginxProgram(), {"-c", (dir / "nginx.conf").string(), "-e",
                                                                 (dir / "error.log").string()});
            ASSERT_TRUE(started.ok()) << started.error().text();
            // At most 100 probes with 50 ms between them, so about five seconds when connections
            // are refused at once. The probe passes through nginx to an instance, so a 200 shows
            // that the whole path works.
            for (int i = 0; i < 100; ++i) {
                httplib::Client c("127.0.0.1", nginxPort);
                c.set_connection_timeout(1, 0);
                if (auto r = c.Get("/healthz"); r && r->status == 200) {
                    nginx = std::move(*started);
                    break;
                }
                if ((*started)->waitForExit(std::chrono::milliseconds(50))) break;  // the port was taken
            }
        }
        // Shows nginx's log beside instance 0's direct answer, which tells a proxy that did not
        // start from a portal that does not answer.
        if (!nginx) {
            std::ifstream log(dir / "error.log");
            std::string text((std::istreambuf_iterator<char>(log)), {});
            auto health = to(portOf(0)).Get("/healthz");
            FAIL() << "nginx did not answer /healthz on port " << nginxPort << "; its log:\n"
                   << text << "\ninstance's own /healthz: " << (health ? health->body : "no answer");
        }
    }

    static std::string nginxProgram() {
        if (auto p = platform::findProgram("nginx")) return p->string();
        return "/usr/sbin/nginx";
    }

    // Each call makes a new client, and the port chooses the route: portOf(0) or portOf(1) for one
    // particular instance, nginxPort for the load balancer.
    httplib::Client to(int port) const {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(10, 0);
        c.set_read_timeout(60, 0);
        return c;
    }
    int portOf(int instance) const { return instances[instance].port; }

    // Uses EXPECT because gtest's fatal assertions work only in functions returning void; a failed
    // sign-in is recorded and the test goes on.
    std::string signInPlayer(int port) {
        auto r = to(port).Post("/api/auth/login",
                               core::dumpJson({{"account", "demo"}, {"password", kPlayerPassword}}), "application/json");
        EXPECT_EQ(status(r), 200) << (r ? r->body : "no answer");
        return parsed(r).value("token", "");
    }
    // Returns the whole answer rather than the token alone, because the refresh test needs
    // "refreshToken" as well.
    core::Json signInAdmin(int port) {
        auto r = to(port).Post("/api/admin/login",
                               core::dumpJson({{"username", "admin"}, {"password", kAdminPassword}}), "application/json");
        EXPECT_EQ(status(r), 200) << (r ? r->body : "no answer");
        return parsed(r);
    }

    std::optional<TestDatabase> database;
    fs::path shared;
    // Starts at a fixed moment and moves only when a test adds to it. Atomic because server
    // threads read it while the test thread may change it.
    std::atomic<int64_t> now{1'750'000'000};
    Instance instances[2];
    std::unique_ptr<ChildProcess> nginx;
    int nginxPort = 0;
};

TEST_F(TwoInstancesTest, StartingTogetherMakesOneDemoWorld) {
    int notices = 0;
    // Each instance adds 0 or 1. A sum of 2 would mean that both took themselves for the first to
    // start, and 0 that neither did.
    for (auto& i : instances) notices += i.server->firstStartNotice().empty() ? 0 : 1;
    EXPECT_EQ(notices, 1);
    auto admins = instances[0].server->services().admins.count();
    ASSERT_TRUE(admins.ok());
    EXPECT_EQ(*admins, 1);
}

TEST_F(TwoInstancesTest, APlayerSignedInOnOneIsServedByTheOther) {
    std::string token = signInPlayer(portOf(0));
    auto me = to(portOf(1)).Get("/api/auth/me", bearer(token));
    ASSERT_EQ(status(me), 200) << me->body;
    // Through the load balancer, which alternates between them.
    std::string viaProxy = signInPlayer(nginxPort);
    // Four requests in a row, so that round-robin brings the token to both instances, whichever of
    // them issued it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(status(to(nginxPort).Get("/api/auth/me", bearer(viaProxy))), 200) << i;
    // Signed out on one, gone on both.
    EXPECT_EQ(status(to(portOf(1)).Post("/api/auth/logout", bearer(token), "{}", "application/json")), 200);
    // Instance 1 handled the sign-out, so a 401 from instance 0 shows that it does not go on
    // accepting the token from its own memory.
    EXPECT_EQ(status(to(portOf(0)).Get("/api/auth/me", bearer(token))), 401);
}

TEST_F(TwoInstancesTest, ConsoleTokensAreSharedAndAReusedRefreshTokenEndsTheSessionEverywhere) {
    core::Json first = signInAdmin(portOf(0));
    // Kept because the exchange below replaces it and the test presents the old value twice more.
    std::string oldRefresh = first["refreshToken"];
    auto renewed = to(portOf(1)).Post("/api/admin/refresh", {{"x-refresh-token", oldRefresh}}, "{}", "application/json");
    ASSERT_EQ(status(renewed), 200) << renewed->body;
    std::string access = parsed(renewed)["token"];
    for (int port : {portOf(0), portOf(1)}) EXPECT_EQ(status(to(port).Get("/api/admin/me", bearer(access))), 200);

    // A second console page presents the same token a moment later, to the
    // other instance: it gets the pair the first exchange made.
    auto twin = to(portOf(0)).Post("/api/admin/refresh", {{"x-refresh-token", oldRefresh}}, "{}", "application/json");
    ASSERT_EQ(status(twin), 200) << twin->body;
    // The clock has not moved since the first exchange, so this falls within the grace period.
    // Equal tokens show that instance 0 handed back the pair made on instance 1 instead of a
    // second one.
    EXPECT_EQ(parsed(twin)["token"], access);
    EXPECT_EQ(parsed(twin)["refreshToken"], parsed(renewed)["refreshToken"]);

    // The replaced token comes back later, on the other instance: a copy
    // was taken, and the session ends on both.
    now += auth::kRefreshReuseGrace + 1;
    // The clock now stands one past the grace period, so the token that was accepted a moment ago
    // counts as reused.
    auto reused = to(portOf(0)).Post("/api/admin/refresh", {{"x-refresh-token", oldRefresh}}, "{}", "application/json");
    EXPECT_EQ(status(reused), 401);
    for (int port : {portOf(0), portOf(1)}) EXPECT_EQ(status(to(port).Get("/api/admin/me", bearer(access))), 401);
}

TEST_F(TwoInstancesTest, WrongPasswordsSpreadOverBothLockTheAccountOnBoth) {
    const std::string wrong = core::dumpJson({{"account", "demo"}, {"password", "sai-mat-khau"}});
    // i % 2 gives 0, 1, 0, 1, 0: three wrong tries on instance 0 and two on instance 1. All five
    // are still answered 401.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(status(to(portOf(i % 2)).Post("/api/auth/login", wrong, "application/json")), 401) << i;
    const std::string right = core::dumpJson({{"account", "demo"}, {"password", kPlayerPassword}});
    // Even the right password is now refused on both. Instances counting separately would have
    // seen only three and two failures, so this holds only if the five are added up.
    for (int port : {portOf(0), portOf(1)})
        EXPECT_EQ(status(to(port).Post("/api/auth/login", right, "application/json")), 429) << port;
}

TEST_F(TwoInstancesTest, IdenticalPaymentCallbacksSentToBothAtOnceCreditOnce) {
    std::string admin = signInAdmin(portOf(0))["token"];
    // Saved through instance 0 while the order below is made on instance 1, which therefore has to
    // work with settings it did not write itself.
    auto settings = to(portOf(0)).Put("/api/admin/payment-settings", bearer(admin),
                                      core::dumpJson({{"payment_bank_code", "DEMO"},
                                                      {"payment_bank_account", "0123456789012"},
                                                      {"payment_bank_name", "Ngân hàng Thử Nghiệm"},
                                                      {"payment_bank_holder", "TAVRIN DEMO"},
                                                      {"payment_callback_secret", "khoa-sepay-thu-nghiem"},
                                                      {"payment_game_currency", "knb"},
                                                      {"payment_knb_column", "nExtPoint2"}}),
                                      "application/json");
    ASSERT_EQ(status(settings), 200) << settings->body;
    // Reads the column named as payment_knb_column above, through instance 1; -1 stands for an
    // account that was not found.
    auto balance = [&] {
        auto users = parsed(to(portOf(1)).Get("/api/admin/users?q=demo", bearer(admin)))["users"];
        for (auto& u : users)
            if (u["Account"] == "demo") return u["nExtPoint2"].get<int64_t>();
        return int64_t{-1};
    };
    const int64_t before = balance();
    std::string player = signInPlayer(portOf(1));
    auto order = parsed(to(portOf(1)).Post("/api/payments/qr", bearer(player), core::dumpJson({{"amount", 50000}}),
                                           "application/json"));
    // This text ties the callback to the order: the hook below repeats it together with the
    // order's amount and the configured account number.
    std::string content = order["bankInfo"]["transferContent"];
    ASSERT_FALSE(content.empty()) << order.dump();

    const std::string hook = core::dumpJson({{"content", content},
                                             {"transferAmount", 50000},
                                             {"transferType", "in"},
                                             {"accountNumber", "0123456789012"},
                                             {"referenceCode", "FT-HAI-MAY-1"}});
    // Sized beforehand so that each sender writes only its own element, without a lock and without
    // the vector reallocating.
    std::vector<std::string> outcomes(20);
    std::vector<std::thread> senders;
    std::atomic<bool> go{false};
    for (int i = 0; i < 20; ++i)
        senders.emplace_back([&, i] {
            // The client is built before the wait, so once `go` is set only the request itself is
            // left and the twenty arrive as close together as possible, ten per instance.
            auto c = to(portOf(i % 2));
            while (!go) std::this_thread::yield();
            auto r = c.Post("/api/payment/sepay/callback", {{"Authorization", "Apikey khoa-sepay-thu-nghiem"}}, hook,
                            "application/json");
            // Status and outcome are joined, as in "200 credited", and the count below compares
            // the whole string.
            outcomes[i] = std::to_string(status(r)) + " " + parsed(r).value("outcome", "");
        });
    go = true;
    for (auto& t : senders) t.join();
    int credited = 0;
    for (const auto& o : outcomes) {
        // Each copy must be acknowledged with 200, including the nineteen that credit nothing;
        // only the outcome tells them apart.
        EXPECT_EQ(o.substr(0, 3), "200") << o;
        credited += o == "200 credited" ? 1 : 0;
    }
    EXPECT_EQ(credited, 1);
    EXPECT_GT(balance(), before);
    const int64_t once = balance();
    // And the same notification once more, later: still once.
    to(portOf(0)).Post("/api/payment/sepay/callback", {{"Authorization", "Apikey khoa-sepay-thu-nghiem"}}, hook,
                       "application/json");
    // `once` was read after all twenty were answered, so any difference here comes from the late
    // repeat alone.
    EXPECT_EQ(balance(), once);
}

// News posts are written through the load balancer while one instance is
// stopped: every write that was answered as done is in the database.
TEST_F(TwoInstancesTest, AnInstanceStoppedDuringALoadRunLosesNoAnsweredWrite) {
    // Signed in on instance 1, the one that keeps running; the same token is used through nginx on
    // both.
    std::string admin = signInAdmin(portOf(1))["token"];
    // Reads the table through instance 1's own database connection, not over HTTP, so the stopped
    // instance plays no part. -1 means the query failed.
    auto countPosts = [&] {
        auto n = instances[1].server->services().db.one("SELECT COUNT(*) AS n FROM news_posts");
        return n.ok() && n->has_value() ? (*n)->integer("n") : -1;
    };
    const int64_t before = countPosts();
    // Guards `answeredIds` and `failed`, which all writers change. `sent` is atomic instead
    // because the main thread polls it without the lock.
    std::mutex mu;
    std::set<int64_t> answeredIds;
    int failed = 0;
    std::atomic<int> sent{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            auto c = to(nginxPort);
            for (int i = 0; i < 40; ++i) {
                std::string title = "Bản tin tải " + std::to_string(w) + "-" + std::to_string(i);
                auto r = c.Post("/api/admin/news-posts", bearer(admin),
                                core::dumpJson({{"Title", title}, {"Category", "tin-tuc"}, {"IsActive", 1}}),
                                "application/json");
                ++sent;
                std::lock_guard lk(mu);
                if (status(r) == 200) answeredIds.insert(parsed(r)["post"]["ID"].get<int64_t>());
                else ++failed;
            }
        });
    while (sent < 40) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // At least 40 of the 4 x 40 = 160 posts have been answered or have failed by now, so the stop
    // comes while up to 120 are still to be sent.
    instances[0].server->stop();  // as SIGTERM does: accepted requests finish, new ones are refused
    for (auto& t : writers) t.join();
    // Joined here so that instance 0 has fully finished before the rows are counted.
    instances[0].thread.join();

    // With too few answered posts the checks below would prove little; more than 100 of 160 means
    // that writing went on after the stop.
    EXPECT_GT(answeredIds.size(), 100u) << failed << " failed";
    // A request cut off with the instance may have been written without an
    // answer; none answered as done may be missing.
    const int64_t rows = countPosts() - before;
    // With 155 answered and 5 failed, for example, between 155 and 160 new rows are accepted,
    // since a failed post may or may not have been written.
    EXPECT_GE(rows, static_cast<int64_t>(answeredIds.size()));
    EXPECT_LE(rows, static_cast<int64_t>(answeredIds.size()) + failed);
    // The count alone could hide a loss: one answered post missing and one failed post written
    // would cancel out. So each answered id is looked up.
    for (int64_t id : answeredIds) {
        auto row = instances[1].server->services().db.one("SELECT id FROM news_posts WHERE id = ?", {id});
        ASSERT_TRUE(row.ok() && row->has_value()) << "answered post " << id << " is missing";
    }
}

}  // namespace
}  // namespace portal::test
