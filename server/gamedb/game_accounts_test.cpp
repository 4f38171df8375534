// The game account store against a real database server (PostgreSQL through
// psqlODBC: the same unixODBC calls as SQL Server through FreeTDS).
#include "server/gamedb/game_accounts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "server/testing/postgres_server.h"

namespace gamedb {
namespace {

using portal::test::PostgresServer;

// One database server serves the whole suite, but each test gets a database of its own, so checks
// may count rows or select without a WHERE clause and see only what that test wrote.
class GameAccountsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto s = PostgresServer::start();
        ASSERT_TRUE(s.ok()) << s.error().text();
        pg = std::move(*s);
    }
    static void TearDownTestSuite() { pg.reset(); }

    // The counter is static because a new fixture object is made for each test; a plain member
    // would restart and the second CREATE DATABASE would hit a name already in use.
    void SetUp() override {
        // pg is still null when the suite's start failed, so the test ends here instead of
        // dereferencing it.
        ASSERT_TRUE(pg);
        static std::atomic<int> n{0};
        dbName = "game" + std::to_string(++n);
        ASSERT_NO_ERROR(pg->sql("postgres", "CREATE DATABASE " + dbName));
        ASSERT_NO_ERROR(pg->sql(dbName, portal::test::kGameAccountTableSql));
        // The numbers are the timeout in seconds and the limit of open connections, in the order
        // GameLink passes them. With 4 connections, the eight threads of the concurrent credit
        // test outnumber the pool.
        pool = std::make_shared<Pool>(pg->odbcString(dbName), 5, 4);
    }

    // GameAccounts holds a mutex and can be neither copied nor moved. Returning it works because
    // the object is built directly in the caller's variable, so keep this a single return
    // expression.
    GameAccounts store(GameTable t = {}) { return GameAccounts(pool, t); }
    // Reads through the server helper rather than the store under test. A failed query is recorded
    // as a test failure and yields an empty string, so the caller carries on.
    std::string value(const std::string& q) {
        auto v = pg->value(dbName, q);
        EXPECT_TRUE(v.ok()) << v.error().text();
        return v ? *v : "";
    }

    static inline std::unique_ptr<PostgresServer> pg;
    std::string dbName;
    std::shared_ptr<Pool> pool;
};

TEST_F(GameAccountsTest, WritesThePasswordInTheGamesFormAndChecksIt) {
    struct Case {
        const char* format;
        const char* stored;
    };
    // Every row is the expected column text for the same plain password, matkhau1; only the format
    // differs.
    const Case cases[] = {
        {"plain", "matkhau1"},
        {"md5", "b562f20efc65e67ee63dfe447727c77a"},
        {"md5_upper", "B59667EE737294672ECCCC741DB2F0D6"},
        {"sha1", "729867abafb6449d54e5cd773f352e8908a9fa16"},
        {"sha1_upper", "729867ABAFB6449D54E5CD773F352E8908A9FA16"},
    };
    int i = 0;
    for (const auto& c : cases) {
        GameTable t;
        t.format = *parsePasswordFormat(c.format);
        auto s = store(t);
        // The five cases share one database, so each needs a name of its own (kiemkhach0 to
        // kiemkhach4); a repeated name would make create answer false.
        std::string name = "kiemkhach" + std::to_string(i++);
        GameAccount a;
        a.account = name;
        a.email = name + "@tavrin.example";
        auto made = s.create(a, "matkhau1");
        ASSERT_TRUE(made.ok()) << made.error().text();
        EXPECT_TRUE(*made);
        // Looks at the raw column, so that an error made the same way in writing and in matching
        // cannot hide.
        EXPECT_EQ(value("SELECT \"cPassWord\" FROM \"Account_Info\" WHERE \"cAccName\" = '" + name + "'"), c.stored)
            << c.format;
        auto found = s.find(name);
        ASSERT_TRUE(found.ok() && *found) << c.format;
        EXPECT_TRUE(passwordMatches(t.format, (*found)->password, "matkhau1")) << c.format;
        EXPECT_FALSE(passwordMatches(t.format, (*found)->password, "matkhau2")) << c.format;
        // A taken name is a successful call that returns false, not an error, and the different
        // password plays no part in that.
        auto again = s.create(a, "khac123");
        ASSERT_TRUE(again.ok()) << again.error().text();
        EXPECT_FALSE(*again) << "a taken name is refused";
    }
    // A digest the game stored in the other case still matches.
    EXPECT_TRUE(passwordMatches(PasswordFormat::md5Lower, "B59667EE737294672ECCCC741DB2F0D6", "matkhau1"));
}

TEST_F(GameAccountsTest, ChangesLandInTheGameTable) {
    auto s = store();
    GameAccount a;
    a.account = "thuyhoa";
    // The phone is set here and left out of the change below, to show that an unset field keeps
    // its value.
    a.phone = "0912345678";
    ASSERT_TRUE(*s.create(a, "matkhau1"));
    AccountChange ch;
    ch.status = 0;
    ch.point1 = 7000;
    ch.point2 = 12;
    ch.password = "matkhaumoi";
    ch.password2 = "matkhau2";
    auto r = s.update("thuyhoa", ch);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_TRUE(*r);
    // The columns are joined in the order status, point1, point2, password, second password,
    // phone. The account's status lives in nExtPoint, hence the leading 0.
    EXPECT_EQ(value("SELECT concat_ws(',', \"nExtPoint\", \"nExtPoint1\", \"nExtPoint2\", \"cPassWord\", "
                    "\"cSecPassWord\", \"cPhone\") FROM \"Account_Info\""),
              "0,7000,12," + encodePassword(PasswordFormat::md5Lower, "matkhaumoi") + "," +
                  encodePassword(PasswordFormat::md5Lower, "matkhau2") + ",0912345678");
    auto missing = s.update("khongco", ch);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(*missing);
    EXPECT_TRUE(*s.remove("thuyhoa"));
    // The first call deleted the row, so the second finds none and reports false without an error.
    EXPECT_FALSE(*s.remove("thuyhoa"));
}

TEST_F(GameAccountsTest, ListsCountsAndSearchesLiterally) {
    auto s = store();
    for (int i = 0; i < 25; ++i) {
        GameAccount a;
        // Padding gives cungthu00 to cungthu24, so name order equals number order and "thu1"
        // matches just 10 to 19. Unpadded, cungthu1 would match as well and make it 11.
        a.account = "cungthu" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        // 0, 5, 10, 15 and 20 are locked, which leaves 20 of the 25 active.
        a.status = i % 5 == 0 ? 0 : 1;
        ASSERT_TRUE(*s.create(a, "matkhau1"));
    }
    EXPECT_EQ(*s.count(), 25);
    EXPECT_EQ(*s.countActive(), 20);
    EXPECT_EQ(*s.count("thu1"), 10);
    // No name contains a percent sign or an underscore. Passed to LIKE unescaped, either one would
    // match all 25 rows.
    EXPECT_EQ(*s.count("%"), 0);
    EXPECT_EQ(*s.count("_"), 0);
    // Skipping 20 of 25 rows leaves 5 for a page of 10. The first is cungthu20 only if the list is
    // ordered by name, and it is locked because 20 divides by 5.
    auto page = s.list("", 10, 20);
    ASSERT_TRUE(page.ok()) << page.error().text();
    ASSERT_EQ(page->size(), 5u);
    EXPECT_EQ(page->front().account, "cungthu20");
    EXPECT_EQ(page->front().status, 0);
}

TEST_F(GameAccountsTest, CreditsOncePerReference) {
    auto s = store();
    GameAccount a;
    a.account = "napthe01";
    ASSERT_TRUE(*s.create(a, "matkhau1"));
    auto first = s.credit("order-1", "napthe01", 2, 50, 1000);
    ASSERT_TRUE(first.ok()) << first.error().text();
    EXPECT_EQ(*first, CreditResult::credited);
    // Only the time differs from the first call; the reference alone decides that this is a
    // repeat, and the balance stays 50 rather than 100.
    auto repeat = s.credit("order-1", "napthe01", 2, 50, 1001);
    ASSERT_TRUE(repeat.ok()) << repeat.error().text();
    EXPECT_EQ(*repeat, CreditResult::alreadyCredited);
    EXPECT_EQ(value("SELECT \"nExtPoint2\" FROM \"Account_Info\""), "50");

    // Eight deliveries of one reference at once: one credits.
    std::atomic<int> credited{0};
    std::vector<std::thread> threads;
    // The threads share one store and only count successes in an atomic; the checks wait until all
    // have joined. If every call credited, the column would read 240 instead of 30.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            auto r = s.credit("order-2", "napthe01", 1, 30, 1002);
            if (r && *r == CreditResult::credited) ++credited;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(credited, 1);
    EXPECT_EQ(value("SELECT \"nExtPoint1\" FROM \"Account_Info\""), "30");

    auto unknown = s.credit("order-3", "khongco", 1, 30, 1003);
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().text().find("no game account \"khongco\""), std::string::npos) << unknown.error().text();
    // The failed credit must take its ledger row back with it. A row left behind would make a
    // later try with this reference answer alreadyCredited although no points were added.
    EXPECT_EQ(value("SELECT count(*) FROM tavrin_credit_ledger WHERE reference = 'order-3'"), "0");
}

TEST_F(GameAccountsTest, CreditAfterAnOutageUsesAFreshConnection) {
    auto s = store();
    GameAccount a;
    a.account = "matdien";
    ASSERT_TRUE(*s.create(a, "matkhau1"));
    // Leaves a used connection in the pool, which the stop below then breaks.
    ASSERT_TRUE(s.credit("before", "matdien", 1, 5, 1).ok());
    // stop and resume return a status that is true on error, so false means the server really went
    // down or came back.
    ASSERT_FALSE(pg->stop());
    auto during = s.credit("during", "matdien", 1, 7, 2);
    ASSERT_FALSE(pg->resume());
    EXPECT_FALSE(during.ok());
    // The same reference is credited now because the attempt during the outage left no ledger row.
    // The column then holds 5 + 7 = 12.
    auto after = s.credit("during", "matdien", 1, 7, 3);
    ASSERT_TRUE(after.ok()) << after.error().text();
    EXPECT_EQ(*after, CreditResult::credited);
    EXPECT_EQ(value("SELECT \"nExtPoint1\" FROM \"Account_Info\""), "12");
}

// probe works on the connection it is handed, so no store or pool is involved. An empty table
// gives 0, while a missing one gives an error carrying the server's own text.
TEST_F(GameAccountsTest, ProbeCountsTheAccountTableOrSaysWhyNot) {
    GameTable t;
    auto c = Connection::open(pg->odbcString(dbName), 5);
    ASSERT_TRUE(c.ok()) << c.error().text();
    EXPECT_EQ(*GameAccounts::probe(**c, t), 0);
    t.table = "Khong_Co";
    auto missingTable = GameAccounts::probe(**c, t);
    ASSERT_FALSE(missingTable.ok());
    EXPECT_NE(missingTable.error().text().find("does not exist"), std::string::npos) << missingTable.error().text();

    // The driver's text for failed sign-ins is checked through the console's
    // connection test (game_link_test.cpp).
}

TEST(GameTable, NamesAreCheckedAndQuoted) {
    std::map<std::string, std::string> v;
    auto read = [&](const std::string& k) {
        // Presence decides, not content: a key set to an empty string must reach gameTableFrom as
        // empty instead of falling back to its default.
        if (v.count(k)) return v[k];
        for (const auto& [key, def] : gameTableDefaults())
            if (key == k) return def;
        return std::string();
    };
    ASSERT_TRUE(gameTableFrom(read).ok());
    struct Case {
        const char* key;
        const char* value;
        const char* error;  // empty: accepted
    };
    // The rows mark the limits of a name: a table may carry a schema before a dot but a column may
    // not, a leading digit or a quote is refused, and the e-mail column may be left empty while
    // the password column may not.
    const Case cases[] = {
        {"gamedb_account_table", "dbo.Account_Info", ""},
        {"gamedb_email_column", "", ""},
        {"gamedb_account_table", "Account_Info; DROP TABLE x", "gamedb_account_table: \"Account_Info; DROP TABLE x\""},
        {"gamedb_account_column", "a.b", "gamedb_account_column: \"a.b\""},
        {"gamedb_status_column", "1col", "gamedb_status_column: \"1col\""},
        {"gamedb_point1_column", "x\"y", "gamedb_point1_column: \"x\"y\""},
        {"gamedb_password_column", "", "gamedb_password_column: \"\""},
        {"gamedb_password_format", "bcrypt", "gamedb_password_format: \"bcrypt\""},
    };
    for (const auto& c : cases) {
        // Replaces the whole map, so one key is changed at a time and the others keep their
        // defaults.
        v = {{c.key, c.value}};
        auto t = gameTableFrom(read);
        if (std::string(c.error).empty()) EXPECT_TRUE(t.ok()) << c.key << " " << t.error().text();
        else {
            ASSERT_FALSE(t.ok()) << c.key;
            // rfind from position 0 tests for a prefix: the message must start with the key and
            // the refused value, and may go on after them.
            EXPECT_EQ(t.error().text().rfind(c.error, 0), 0u) << t.error().text();
        }
    }
    // A dotted name is quoted part by part; brackets around the whole would name a single object
    // with a dot in it.
    EXPECT_EQ(quoted("dbo.Account_Info", Dialect::sqlServer), "[dbo].[Account_Info]");
    EXPECT_EQ(quoted("Account_Info", Dialect::standard), "\"Account_Info\"");
}

}  // namespace
}  // namespace gamedb
