// The portal with its game database link on, through the API, against a real
// database server (PostgreSQL through psqlODBC) holding a game-shaped table.
#include <algorithm>
#include <iostream>
#include <thread>

#include "server/gamedb/credit_outbox.h"
#include "server/testing/portal_fixture.h"
#include "server/testing/postgres_server.h"

namespace portal::test {
namespace {

// setUpBank saves this as the callback secret and callback() sends it in the Authorization header,
// so the two must stay the same.
constexpr const char* kSepayKey = "khoa-sepay-game";

// Each test gets its own game database behind a fresh portal, on one server shared by the suite.
// The game side is read straight from that server, so the checks do not rely on the portal's own
// answers.
class GameLinkTest : public PortalFixture {
protected:
    static void SetUpTestSuite() {
        auto s = PostgresServer::start();
        ASSERT_TRUE(s.ok()) << s.error().text();
        pg = std::move(*s);
    }
    static void TearDownTestSuite() { pg.reset(); }

    // A short poll lets the background delivery pick up a credit soon after it falls due, which
    // keeps the waiting loops below brief.
    void configure(PortalOptions& o) override { o.gameCreditPoll = std::chrono::milliseconds(20); }

    void SetUp() override {
        ASSERT_TRUE(pg);
        static std::atomic<int> n{0};
        dbName = "portal_game" + std::to_string(++n);
        ASSERT_NO_ERROR(pg->sql("postgres", "CREATE DATABASE " + dbName));
        ASSERT_NO_ERROR(pg->sql(dbName, kGameAccountTableSql));
        // The database and its table exist before the portal starts and the link is switched on.
        PortalFixture::SetUp();
        admin = loginAdmin();
        std::string conn = pg->odbcString(dbName);
        // The link is switched on through the console's route rather than by writing settings
        // directly, so the DSN is split into a masked and a sealed value as in real use.
        auto on = send("PATCH", "/api/admin/game-db-config", {{"enabled", "true"}, {"dsn", conn}}, admin);
        ASSERT_EQ(on->status, 200) << on->body;
    }

    std::string game(const std::string& q) {
        auto v = pg->value(dbName, q);
        EXPECT_TRUE(v.ok()) << v.error().text();
        return v ? *v : "";
    }
    // The quotes are needed because PostgreSQL folds unquoted names to lower case and would not
    // find these columns.
    std::string column(const std::string& col, const std::string& account) {
        return game("SELECT \"" + col + "\" FROM \"Account_Info\" WHERE \"cAccName\" = '" + account + "'");
    }
    // The phone number is the same for every player, and the profile change test has to send it
    // back as phoneKey.
    void registerPlayer(const std::string& account, const std::string& password) {
        auto r = send("POST", "/api/auth/register",
                      {{"account", account}, {"password", password}, {"email", account + "@tavrin.example"},
                       {"phone", "0912345678"}});
        ASSERT_EQ(r->status, 200) << r->body;
    }
    // The account number must equal the one paidOrder puts in its notification, and the column
    // chosen here is the one the top-up tests read.
    void setUpBank() {
        auto r = send("PUT", "/api/admin/payment-settings",
                      {{"payment_bank_code", "MBBank"},
                       {"payment_bank_account", "0123456789012"},
                       {"payment_callback_secret", kSepayKey},
                       {"payment_game_currency", "xu"},
                       {"payment_xu_column", "nExtPoint1"}},
                      admin);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    // A paid bank order's notification for `player`'s new order of `amount`.
    core::Json paidOrder(const std::string& player, int64_t amount, const std::string& reference) {
        // The order comes first because its transfer text is what ties the payment to the player.
        // The notification carries that text after a prefix, as a bank might, so it has to be
        // found inside a longer string.
        auto order = body(send("POST", "/api/payment/bank/create", {{"price", amount}, {"server", 1}}, player));
        EXPECT_EQ(order["success"], true) << order.dump();
        return {{"content", "CK " + order["bankInfo"]["transferContent"].get<std::string>()},
                {"transferAmount", amount},
                {"transferType", "in"},
                {"accountNumber", "0123456789012"},
                {"referenceCode", reference}};
    }
    core::Json callback(const core::Json& hook) {
        return body(client().Post("/api/payment/sepay/callback", {{"Authorization", std::string("Apikey ") + kSepayKey}},
                                  core::dumpJson(hook), "application/json"));
    }

    static inline std::unique_ptr<PostgresServer> pg;
    std::string dbName, admin;
};

TEST_F(GameLinkTest, RegisteredPlayerIsTheGamesAccountInTheChosenFormat) {
    // The format is changed while the link is already on, and the registration right after must
    // use it without a restart.
    auto fmt = send("PATCH", "/api/admin/config-settings", {{"gamedb_password_format", "sha1_upper"}}, admin);
    ASSERT_EQ(fmt->status, 200) << fmt->body;
    registerPlayer("kiemsi01", "matkhau1");
    EXPECT_EQ(column("cPassWord", "kiemsi01"), "722053D41E7ACF44ADBA4B4F4B9EA9585C8A8C4E");
    EXPECT_EQ(column("cEMail", "kiemsi01"), "kiemsi01@tavrin.example");
    // nExtPoint holds the status, so 1 means the new account is active.
    EXPECT_EQ(column("nExtPoint", "kiemsi01"), "1");
    // The portal keeps no password of its own for it.
    auto link = server->services().db.one("SELECT password_hash FROM users WHERE account = 'kiemsi01'");
    // The row has to exist and still hold an empty hash: the portal links the account but leaves
    // the password to the game table.
    ASSERT_TRUE(link.ok() && *link);
    EXPECT_EQ((*link)->text("password_hash"), "");

    std::string player = loginPlayer("kiemsi01", "matkhau1");
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(body(get("/api/auth/me", player))["user"]["Account"], "kiemsi01");
    EXPECT_EQ(send("POST", "/api/auth/login", {{"account", "kiemsi01"}, {"password", "matkhau2"}})->status, 401);
    EXPECT_EQ(send("POST", "/api/auth/register",
                   {{"account", "kiemsi01"}, {"password", "khac1234"}, {"email", "x@tavrin.example"}})
                  ->status,
              409);
    // An account the game made itself signs in too.
    ASSERT_NO_ERROR(pg->sql(dbName, "INSERT INTO \"Account_Info\" (\"cAccName\", \"cPassWord\") VALUES ('cuthu', "
                                    "'2041FAB403EA33B97DB2D1C9D81DBBD491A1F7A7')"));  // SHA-1 of matkhau9
    // This account was inserted with only a name and a digest and never registered with the
    // portal, so sign-in must work from the game table alone.
    EXPECT_FALSE(loginPlayer("cuthu", "matkhau9").empty());
    // The demo world's built-in player is not the game's.
    EXPECT_EQ(send("POST", "/api/auth/login", {{"account", "demo"}, {"password", kPlayerPassword}})->status, 401);
}

TEST_F(GameLinkTest, PasswordsAndConsoleEditsLandInTheGameTable) {
    registerPlayer("thuyhoa", "matkhau1");
    std::string player = loginPlayer("thuyhoa", "matkhau1");
    auto change = send("PATCH", "/api/user/profile",
                       {{"phoneKey", "0912345678"}, {"password1", "matkhaumoi"}, {"password2", ""}}, player);
    ASSERT_EQ(change->status, 200) << change->body;
    // The digest is worked out by the database, independently of the portal's own hashing.
    EXPECT_EQ(column("cPassWord", "thuyhoa"), game("SELECT md5('matkhaumoi')"));  // the default format
    EXPECT_EQ(send("POST", "/api/auth/login", {{"account", "thuyhoa"}, {"password", "matkhau1"}})->status, 401);
    EXPECT_FALSE(loginPlayer("thuyhoa", "matkhaumoi").empty());

    // Points are sent both as numbers and as text to show that either is accepted. Setting
    // nExtPoint to 0 locks the account.
    auto edit = send("PATCH", "/api/admin/users/thuyhoa",
                     {{"account", "thuyhoa"}, {"password", "doibaoquan"}, {"nExtPoint", 0}, {"nExtPoint1", 7000},
                      {"nExtPoint2", "12"}},
                     admin);
    ASSERT_EQ(edit->status, 200) << edit->body;
    // The password comparison is a boolean that concat_ws prints as t, which gives the last field.
    EXPECT_EQ(game("SELECT concat_ws(',', \"nExtPoint\", \"nExtPoint1\", \"nExtPoint2\", \"cPassWord\" = "
                   "md5('doibaoquan')) FROM \"Account_Info\" WHERE \"cAccName\" = 'thuyhoa'"),
              "0,7000,12,t");
    EXPECT_EQ(get("/api/auth/me", player)->status, 401);  // a locked account's sessions end
    // The password is right, so the refusal is 403 for the lock; a wrong password answers 401.
    EXPECT_EQ(send("POST", "/api/auth/login", {{"account", "thuyhoa"}, {"password", "doibaoquan"}})->status, 403);

    auto listed = body(get("/api/admin/users?page=1&limit=20&q=thuy", admin));
    EXPECT_EQ(listed["total"], 1);
    EXPECT_EQ(listed["users"][0]["nExtPoint1"], 7000);
    EXPECT_EQ(listed["users"][0]["Status"], 0);
    // The only account was locked above, so it counts in the total but not among the active ones.
    auto dash = body(get("/api/admin/dashboard", admin));
    EXPECT_EQ(dash["totalUsers"], 1);
    EXPECT_EQ(dash["activeUsers"], 0);
    EXPECT_EQ(send("PATCH", "/api/admin/users/khongco", {{"nExtPoint1", 1}}, admin)->status, 404);
}

TEST_F(GameLinkTest, TopUpCreditsOnceWhenRepeatedOrConcurrent) {
    setUpBank();
    registerPlayer("napxu01", "matkhau1");
    std::string player = loginPlayer("napxu01", "matkhau1");
    // With these settings 50000 paid becomes 50 points, and the second order of 100000 below adds
    // 100.
    auto hook = paidOrder(player, 50000, "FT-GAME-1");
    auto first = callback(hook);
    EXPECT_EQ(first["outcome"], "credited") << first.dump();
    // Repeating the notification is recognised as a duplicate, so the column stays at 50.
    EXPECT_EQ(callback(hook)["outcome"], "duplicate");
    EXPECT_EQ(column("nExtPoint1", "napxu01"), "50");

    // The same notification twice at once.
    auto hook2 = paidOrder(player, 100000, "FT-GAME-2");
    // Sized in advance so that each thread writes its own element and no lock is needed.
    std::vector<std::string> outcomes(2);
    std::thread a([&] { outcomes[0] = callback(hook2).value("outcome", ""); });
    std::thread b([&] { outcomes[1] = callback(hook2).value("outcome", ""); });
    a.join();
    b.join();
    // Either request may win the race; sorting makes the comparison independent of which one did.
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"credited", "duplicate"}));
    EXPECT_EQ(column("nExtPoint1", "napxu01"), "150");
    // One ledger row per credited reference: four notifications were sent, but only two payments
    // were made.
    EXPECT_EQ(game("SELECT count(*) FROM tavrin_credit_ledger"), "2");
    EXPECT_EQ(body(get("/api/payment/history", player))["transactions"][0]["status"], "1");
}

TEST_F(GameLinkTest, TopUpDuringAnOutageIsCreditedOnceWhenTheDatabaseReturns) {
    setUpBank();
    registerPlayer("matdien", "matkhau1");
    std::string player = loginPlayer("matdien", "matkhau1");
    auto hook = paidOrder(player, 50000, "FT-OUTAGE-1");
    // The stop comes after the sign-in and the order, because signing in checks the password in
    // the game database.
    ASSERT_FALSE(pg->stop());
    auto during = callback(hook);
    std::cout << "game database stopped; callback answered: " << core::dumpJson(during) << "\n";
    // The callback reports success although no points were added: the payment is recorded and the
    // credit waits in the outbox, so the sender need not treat it as failed.
    EXPECT_EQ(during["success"], true);
    EXPECT_EQ(during["outcome"], "queued");
    auto dash = body(get("/api/admin/dashboard", admin));
    auto recent = dash["recentTransactions"][0];
    std::cout << "console's latest transaction: " << core::dumpJson(recent) << "\n";
    EXPECT_EQ(dash["message"], "Không kết nối được DB game, vui lòng thử lại sau");
    // An unreachable database leaves the count out; a 0 would read as a game without players.
    EXPECT_FALSE(dash.contains("totalUsers"));
    EXPECT_EQ(recent["statusText"], "chờ cộng");
    // Status "0" marks a payment whose credit is still waiting; it turns to "1" once the points
    // are in the game table.
    EXPECT_EQ(body(get("/api/payment/history", player))["transactions"][0]["status"], "0");
    EXPECT_EQ(callback(hook)["outcome"], "duplicate");  // the sender's own retry

    ASSERT_FALSE(pg->resume());
    std::cout << "game database started again; nExtPoint1 = " << column("nExtPoint1", "matdien") << "\n";
    // The back-off is judged by the fixture's clock, which moves only when a test moves it, while
    // the worker polls in real time. Without this step the credit would never fall due and the
    // loop below would run out.
    now += 3600;  // past the back-off
    auto& credits = server->services().credits;
    // Waits at most 3000 times 10 ms, about 30 seconds, and stops as soon as nothing is left.
    for (int i = 0; i < 3000 && credits.waiting() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(credits.waiting(), 0);
    std::cout << "outbox delivered; nExtPoint1 = " << column("nExtPoint1", "matdien") << "\n";
    EXPECT_EQ(column("nExtPoint1", "matdien"), "50");
    EXPECT_EQ(body(get("/api/payment/history", player))["transactions"][0]["status"], "1");
    EXPECT_FALSE(body(get("/api/admin/dashboard", admin))["recentTransactions"][0].contains("statusText"));
    // Later passes and a repeated notification change nothing.
    now += 3600;
    // Another hour passes with nothing left to deliver, so a pass reports 0.
    EXPECT_EQ(credits.deliverDue(), 0);
    EXPECT_EQ(callback(hook)["outcome"], "duplicate");
    EXPECT_EQ(column("nExtPoint1", "matdien"), "50");
    // The queued delivery and both repeated notifications left a single ledger row for the
    // payment.
    EXPECT_EQ(game("SELECT count(*) FROM tavrin_credit_ledger"), "1");
}

TEST_F(GameLinkTest, AStartDeliversQueuedCreditsWhateverTheirBackOff) {
    setUpBank();
    registerPlayer("khoidong", "matkhau1");
    std::string player = loginPlayer("khoidong", "matkhau1");
    auto hook = paidOrder(player, 50000, "FT-START-1");
    ASSERT_FALSE(pg->stop());
    EXPECT_EQ(callback(hook)["outcome"], "queued");
    ASSERT_FALSE(pg->resume());
    // The clock stays inside the first back-off: the running worker leaves the credit waiting.
    auto& s = server->services();
    // Shows that the credit is still held back by its back-off, so the delivery that follows can
    // only come from the new outbox's first pass.
    EXPECT_EQ(s.credits.deliverDue(), 0);
    // The portal started again over the same data: its first pass delivers it.
    gamedb::CreditOutbox restarted(s.db, s.gameLink, s.opt.clock);
    // With an hour between passes, only the pass made at the start can fall within the wait below.
    restarted.start(std::chrono::hours(1));
    // The first outbox is asked for the count; it drops because both work on the same stored
    // credits.
    for (int i = 0; i < 3000 && s.credits.waiting() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    restarted.stop();
    EXPECT_EQ(s.credits.waiting(), 0);
    EXPECT_EQ(column("nExtPoint1", "khoidong"), "50");
    EXPECT_EQ(body(get("/api/payment/history", player))["transactions"][0]["status"], "1");
}

TEST_F(GameLinkTest, ConnectionTestSignsInAndAnswersTheDriversText) {
    ASSERT_NO_ERROR(pg->sql(dbName, "INSERT INTO \"Account_Info\" (\"cAccName\", \"cPassWord\") VALUES ('a1', 'x'), "
                                 "('a2', 'y')"));
    // The DSN is passed only for this test call, and the two rows inserted above give the expected
    // count.
    auto good = body(send("POST", "/api/admin/game-db-config/test", {{"dsn", pg->odbcString(dbName)}}, admin));
    EXPECT_EQ(good["success"], true) << good.dump();
    EXPECT_EQ(good["accounts"], 2);
    std::string base = pg->odbcString(dbName);

    // The stored DSN's password is shown masked; the masked text sent back
    // (as the console's form does) still signs in with the stored one.
    const std::string secret = base.substr(base.find(";Pwd=") + 5);
    const std::string shown = body(get("/api/admin/game-db-config", admin))["config"]["dsn"];
    EXPECT_EQ(shown, base.substr(0, base.find(";Pwd=")) + ";Pwd=********");
    // The text equals the stored masked DSN, so readLinkConfig swaps in the sealed one before
    // connecting.
    auto resent = body(send("POST", "/api/admin/game-db-config/test", {{"dsn", shown}}, admin));
    EXPECT_EQ(resent["success"], true) << resent.dump();
    // Saving the masked text together with another change must not replace the sealed DSN with
    // asterisks. The test call after it sends no fields, so it can only sign in with what was
    // kept.
    ASSERT_EQ(send("PATCH", "/api/admin/game-db-config", {{"dsn", shown}, {"timeoutSeconds", 9}}, admin)->status, 200);
    EXPECT_EQ(body(send("POST", "/api/admin/game-db-config/test", core::Json::object(), admin))["success"], true);
    auto stored = server->services().settings.all(gamedb::kScope);
    ASSERT_TRUE(stored.ok());
    // Searches the whole scope as text, so the password may not appear in clear under any key.
    EXPECT_EQ(stored->dump().find(secret), std::string::npos) << stored->dump();

    struct Case {
        std::string dsn;
        const char* says;
    };
    // The failures come at different stages: the server refuses the password, the server lacks the
    // database, and the driver cannot be loaded, so no server is reached. Each must bring its own
    // text to the console.
    const Case cases[] = {
        {base.substr(0, base.find(";Pwd=")) + ";Pwd=sai", "password authentication failed"},
        {pg->odbcString("khongco"), "database \"khongco\" does not exist"},
        {"Driver={Khong Co Driver};Server=127.0.0.1", "Khong Co Driver"},
    };
    for (const auto& c : cases) {
        auto bad = body(send("POST", "/api/admin/game-db-config/test", {{"dsn", c.dsn}}, admin));
        EXPECT_EQ(bad["success"], false);
        EXPECT_NE(bad.value("message", "").find(c.says), std::string::npos) << bad.dump();
    }
}

}  // namespace
}  // namespace portal::test
