// `tavrin-portal migrate-data` moving a SQLite portal onto PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/cancel.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "platform/process.h"
#include "server/app/portal_server.h"
#include "server/testing/portal_fixture.h"
#include "server/testing/test_database.h"

namespace portal::test {
namespace {

namespace fs = std::filesystem;

// Every row of `table` as text, NULL told apart, in one order for both engines.
std::vector<std::string> rowsOf(db::Database& d, const std::string& table, const std::vector<std::string>& columns) {
    // Builds a quoted list such as "id", "name", so a column named like an SQL keyword works in
    // both engines.
    std::string cols;
    for (const auto& c : columns) cols += (cols.empty() ? "\"" : ", \"") + c + "\"";
    auto rows = d.query("SELECT " + cols + " FROM \"" + table + "\"");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // one. After a failure the caller gets an empty list.
    EXPECT_TRUE(rows.ok()) << table << ": " << rows.error().text();
    std::vector<std::string> out;
    if (!rows) return out;
    for (const auto& r : *rows) {
        std::string line;
        // Values are quoted and NULL is not, so NULL gives <null>| , the text "<null>" gives
        // '<null>'| and an empty text gives ''| .
        for (const auto& c : columns) line += (r.isNull(c) ? std::string("<null>") : "'" + r.text(c) + "'") + "|";
        out.push_back(line);
    }
    // The query has no ORDER BY and the engines may collate text differently, so the rows are
    // sorted here, byte by byte.
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets its own PostgreSQL database and work folder. The migration runs as a separate
// process, so its real arguments, output and exit are tested.
class MigrateDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs without a target.
        ASSERT_TRUE(std::getenv("TAVRIN_TEST_POSTGRES")) << "needs the test run's PostgreSQL (TAVRIN_TEST_POSTGRES)";
        auto d = TestDatabase::create();
        ASSERT_TRUE(d.ok()) << d.error().text();
        target.emplace(std::move(*d));
        work = testing_support::makeUniqueTempDir("tavrin-migrate-data-");
        // The password travels in a file. It ends with a newline, as a file written by hand
        // usually does.
        std::ofstream(work / "db.password") << *target->target()->password << "\n";
    }
    void TearDown() override {
        // Dropped before the folder is removed. Resetting an empty optional does nothing, so this
        // also holds when SetUp stopped early.
        target.reset();
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    // `extra` is appended after the standard arguments. A run is cut off after 120 seconds, so a
    // hang becomes a failed test.
    platform::ProcessRun migrate(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"migrate-data", "--from", (work / "data").string(), "--to", target->target()->url,
                                      "--to-password-file", (work / "db.password").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto token = core::CancelToken::withTimeout(core::CancelToken::background(), std::chrono::seconds(120));
        return platform::runProcess(TAVRIN_PORTAL_PATH, args, token);
    }

    // Optional because the database can be created only in SetUp, where a failure can be reported.
    std::optional<TestDatabase> target;
    fs::path work;
};

// Compares source and copy table by table, then starts a portal on the copy to show that it can be
// used, not only read.
TEST_F(MigrateDataTest, CopiesADemoWorldExactlyAndTheCopyServes) {
    {
        // The block ends the source portal before the migration, so nothing changes the source
        // while it is copied or compared.
        auto portal = PortalServer::create(testPortalOptions(work / "data"));
        ASSERT_TRUE(portal.ok()) << portal.error().text();
        auto& s = (*portal)->services();
        // Beyond the demo world: a row with NULLs and a text that needs care.
        ASSERT_TRUE(s.db.run("INSERT INTO logs(actor, action, detail, address, created_at) VALUES (?, ?, ?, ?, ?)",
                             {std::string("admin"), std::string("ghi_chú"), std::string("it's \"quoted\" ? ; --"),
                              std::string(""), int64_t{1}}).ok());
    }
    auto run = migrate();
    ASSERT_FALSE(run.error) << run.error->text() << "\n" << run.output;
    EXPECT_NE(run.output.find("rows copied and counted"), std::string::npos) << run.output;

    auto source = db::Database::open(work / "data" / "portal.db");
    ASSERT_TRUE(source.ok());
    auto copy = db::Database::connect(*target->target());
    ASSERT_TRUE(copy.ok()) << copy.error().text();
    // Table and column names come from the source and are used for both sides, so a table or
    // column missing in the copy fails its query.
    auto tables = (*source)->tableNames();
    ASSERT_TRUE(tables.ok());
    int64_t compared = 0;
    for (const auto& t : *tables) {
        // `cid` is the column's position in the table, which fixes the order in which values are
        // joined.
        auto cols = (*source)->query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {t});
        ASSERT_TRUE(cols.ok());
        std::vector<std::string> names;
        for (const auto& c : *cols) names.push_back(c.text("name"));
        auto want = rowsOf(**source, t, names);
        EXPECT_EQ(rowsOf(**copy, t, names), want) << t;
        // Counts source rows, so the check after the loop catches a comparison that passed only
        // because the tables were empty.
        compared += static_cast<int64_t>(want.size());
    }
    EXPECT_GT(compared, 10);
    EXPECT_EQ(*(*copy)->schemaVersion(), *(*source)->schemaVersion());

    // A portal started on the copy signs the demo player in and adds rows
    // after the copied ones.
    PortalOptions o = testPortalOptions(work / "data");
    // Same data folder, but the portal now works on the PostgreSQL copy instead of portal.db.
    o.database = target->target();
    auto portal = PortalServer::create(o);
    ASSERT_TRUE(portal.ok()) << portal.error().text();
    // No first-start notice: the copied accounts were recognised.
    EXPECT_TRUE((*portal)->firstStartNotice().empty());
    const std::string body = core::dumpJson({{"account", "demo"}, {"password", kPlayerPassword}});
    auto login = (*portal)->serveBytes("POST /api/auth/login HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
                                       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_NE(login.find("200 OK"), std::string::npos) << login.substr(0, 300);
    // Copied rows bring their own ids, which does not advance a PostgreSQL sequence. If the
    // sequence still stood at its start, this insert would collide or get a low id.
    auto id = (*portal)->services().db.insertReturningId(
        "INSERT INTO logs(actor, action, detail, address, created_at) VALUES ('a', 'b', 'c', 'd', 2)", {});
    ASSERT_TRUE(id.ok()) << id.error().text();
    // The source has not been written since the copy, so its maximum is the highest copied id.
    auto most = (*source)->one("SELECT MAX(id) AS n FROM logs");
    EXPECT_GT(*id, (**most).integer("n"));
}

// Two refusals: a second run onto a filled target, and a URL that carries the password. The second
// must also keep the password out of its own message.
TEST_F(MigrateDataTest, RefusesATargetThatIsNotEmptyAndAPasswordOnTheCommandLine) {
    {
        auto portal = PortalServer::create(testPortalOptions(work / "data"));
        ASSERT_TRUE(portal.ok()) << portal.error().text();
    }
    // The first run must succeed, since it is what fills the target for the second.
    ASSERT_FALSE(migrate().error);
    auto again = migrate();
    ASSERT_TRUE(again.error);
    EXPECT_NE(again.output.find("the target database is not empty"), std::string::npos) << again.output;

    std::string url = target->target()->url;
    std::string withPassword = "postgresql://postgres:" + *target->target()->password + "@" +
                               url.substr(url.find("@") + 1);
    auto token = core::CancelToken::withTimeout(core::CancelToken::background(), std::chrono::seconds(60));
    // Started without migrate(), which would add the password file and its ordinary URL.
    auto refused = platform::runProcess(TAVRIN_PORTAL_PATH,
                                        {"migrate-data", "--from", (work / "data").string(), "--to", withPassword}, token);
    ASSERT_TRUE(refused.error);
    EXPECT_NE(refused.output.find("not on the command line"), std::string::npos) << refused.output;
    // npos means the password occurs nowhere in the captured output.
    EXPECT_EQ(refused.output.find(*target->target()->password), std::string::npos) << "the password was echoed";
}

}  // namespace
}  // namespace portal::test
