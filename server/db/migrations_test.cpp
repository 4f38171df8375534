/*
 * Checks the migration runner on small made-up schemas, and then the whole portal's start on an
 * old and on a too new database. Each test works on real SQLite files in its own temporary
 * directory and closes and reopens them between steps, as separate runs of a program would. Where
 * a file must stay untouched, its bytes are read before and after and compared whole.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/testing/temp_dir.h"
#include "server/app/portal_server.h"
#include "server/db/migrations.h"
#include "server/db/schema.h"
#include "server/testing/portal_fixture.h"

namespace db {

namespace {

namespace fs = std::filesystem;

// Every table's rows, in rowid order, as text: what "every row intact" compares.
std::string allRows(Database& d) {
    // Writes a header with the row count for each table, such as "[users] 2", then one line per
    // row with "|" after each value. It reads SQLite's own catalogue, so it works on that engine
    // only. Tables go by name and columns by position, so equal data gives equal text.
    std::ostringstream out;
    auto tables = d.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    EXPECT_TRUE(tables.ok());
    for (const auto& t : *tables) {
        auto rows = d.query("SELECT * FROM \"" + t.text("name") + "\" ORDER BY rowid");
        EXPECT_TRUE(rows.ok()) << t.text("name");
        out << "[" << t.text("name") << "] " << rows->size() << "\n";
        auto cols = d.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {t.text("name")});
        for (const auto& r : *rows) {
            // NULL is written out as a word because text() would give "" for it, the same as for
            // an empty string.
            for (const auto& c : *cols) out << (r.isNull(c.text("name")) ? "NULL" : r.text(c.text("name"))) << "|";
            out << "\n";
        }
    }
    return out.str();
}

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testing_support::makeUniqueTempDir("tavrin-migration-test-"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Each call opens the same file again, creating it the first time.
    std::unique_ptr<Database> open() {
        auto d = Database::open(dir / "t.db");
        EXPECT_TRUE(d.ok()) << d.error().text();
        return std::move(*d);
    }
    fs::path dir;
};

// IF NOT EXISTS is what lets this script run over tables that are already there, as adoption
// needs.
const Migration kFirst{1, "items", "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, v TEXT NOT NULL);"};
// Fails if run twice, since the column would exist already; the tests use that to notice a
// repeated migration.
const Migration kSecond{2, "item notes", "ALTER TABLE items ADD COLUMN note TEXT NOT NULL DEFAULT '';"};
// Applies its first two statements, then fails.
const Migration kBroken{2, "broken",
                        "ALTER TABLE items ADD COLUMN note TEXT NOT NULL DEFAULT '';"
                        "INSERT INTO items(v) VALUES ('added by the failed migration');"
                        "INSERT INTO no_such_table VALUES (1);"};

}  // namespace

TEST_F(MigrationTest, EachMigrationRunsOnceInOrder) {
    const Migration both[] = {kFirst, kSecond};
    {
        auto d = open();
        // A span of one element plays the older program, which knows only the first migration.
        auto r = migrate(*d, std::span(both, 1), "items");
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->from, 0);
        EXPECT_EQ(r->to, 1);
        // The file was new, so there was no `items` table to adopt.
        EXPECT_FALSE(r->adopted);
        ASSERT_TRUE(d->run("INSERT INTO items(v) VALUES ('kept')").ok());
    }
    auto d = open();
    auto r = migrate(*d, both, "items");
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->from, 1);
    EXPECT_EQ(r->to, 2);
    // Run again: nothing left to do (a second ALTER would fail).
    auto again = migrate(*d, both, "items");
    ASSERT_TRUE(again.ok()) << again.error().text();
    // The second run starts and ends at version 2.
    EXPECT_EQ(again->from, 2);
    EXPECT_EQ((*d->one("SELECT v, note FROM items"))->text("v"), "kept");
}

TEST_F(MigrationTest, AFileWithTablesButNoVersionIsAdoptedWithoutLosingRows) {
    {
        auto d = open();
        // Runs the script directly and not through migrate(), which leaves tables without a stamp.
        ASSERT_FALSE(d->execScript(kFirst.sql));
        ASSERT_TRUE(d->run("INSERT INTO items(v) VALUES ('from before versions')").ok());
    }
    const Migration both[] = {kFirst, kSecond};
    auto d = open();
    auto r = migrate(*d, both, "items");
    ASSERT_TRUE(r.ok()) << r.error().text();
    // The stamp is 0 but `items` exists. Migration 1 then runs over the existing table without
    // effect and migration 2 adds the column, which ends at version 2 with the old row in place.
    EXPECT_TRUE(r->adopted);
    EXPECT_EQ(r->to, 2);
    EXPECT_EQ(*d->schemaVersion(), 2);
    EXPECT_EQ((*d->one("SELECT v FROM items"))->text("v"), "from before versions");
}

TEST_F(MigrationTest, AMigrationThatFailsHalfWayLeavesTheFileAsItWas) {
    {
        auto d = open();
        ASSERT_TRUE(migrate(*d, std::span(&kFirst, 1), "items").ok());
        ASSERT_TRUE(d->run("INSERT INTO items(v) VALUES ('a'), ('b')").ok());
    }
    // Read once the handle in the block above is closed, so the bytes are those a finished program
    // leaves behind.
    const std::string before = testing_support::readFile(dir / "t.db");
    {
        const Migration list[] = {kFirst, kBroken};
        auto d = open();
        auto r = migrate(*d, list, "items");
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().text().find("schema migration 2 (broken)"), std::string::npos) << r.error().text();
        // The stamp is written in the same transaction as the script, after it, so a failed script
        // never gets a number.
        EXPECT_EQ(*d->schemaVersion(), 1);
        // Still the two rows 'a' and 'b': the row the broken script inserted before its failure is
        // gone.
        EXPECT_EQ((*d->one("SELECT COUNT(*) AS n FROM items"))->integer("n"), 2);
        EXPECT_FALSE(d->one("SELECT note FROM items").ok());  // the column was taken back
    }
    EXPECT_EQ(testing_support::readFile(dir / "t.db"), before);
}

TEST_F(MigrationTest, ANewerFileIsRefusedUntouched) {
    {
        const Migration both[] = {kFirst, kSecond};
        auto d = open();
        ASSERT_TRUE(migrate(*d, both, "items").ok());
    }
    const std::string before = testing_support::readFile(dir / "t.db");
    auto d = open();
    auto r = migrate(*d, std::span(&kFirst, 1), "items");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(),
              "the database has schema version 2, newer than this program knows (1); it was left unchanged: run "
              "the newer program, or restore a backup made for this one");
    // Closes the file before its bytes are compared.
    d.reset();
    EXPECT_EQ(testing_support::readFile(dir / "t.db"), before);
}

// A portal.db written by the program from before schema versions (the dump
// in testdata, with rows in every table) opens with every row as it was, and
// its accounts still sign in.
TEST_F(MigrationTest, AnUnversionedPortalDatabaseOpensWithEveryRowIntact) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::string before;
    {
        auto d = Database::open(data / "portal.db");
        ASSERT_TRUE(d.ok());
        // The dump is loaded by a plain Database, so no migration has touched the data when
        // `before` is taken.
        ASSERT_FALSE((*d)->execScript(testing_support::readFile(fs::path(TAVRIN_SERVER_TESTDATA) / "portal-unversioned.sql")));
        EXPECT_EQ(*(*d)->schemaVersion(), 0);
        before = allRows(**d);
    }
    // Guards the comparison further down: with an empty dump, before and after would match without
    // proving anything.
    ASSERT_NE(before.find("[users] 2"), std::string::npos) << before;

    auto opt = portal::test::testPortalOptions(data);
    // Creating the server is what runs the portal's own migrations on the old file.
    auto server = portal::PortalServer::create(std::move(opt));
    ASSERT_TRUE(server.ok()) << server.error().text();
    auto& d = (*server)->services().db;
    EXPECT_EQ(*d.schemaVersion(), portalSchemaVersion());
    // Later migrations add tables of their own (empty) and columns (NULL in
    // the old rows); every table the old file had keeps its rows.
    std::string after = allRows(d);
    // Only a header with a count of 0 is taken out. If a migration had put rows into one of these
    // tables, its header would stay and the comparison would fail.
    for (const std::string added : {"[game_credit_outbox] 0\n", "[sign_in_attempts] 0\n"})
        if (auto at = after.find(added); at != std::string::npos) after.erase(at, added.size());
    // used_refresh_tokens.successor, the last column of its rows.
    const auto used = after.find("[used_refresh_tokens]");
    ASSERT_NE(used, std::string::npos);
    // Takes the added column out of each row of this one table: "7|abc|NULL|" becomes "7|abc|",
    // since the five characters erased are "|NULL". The end of the table, the next line starting
    // with "[", is looked up again each time round because every erase moves it. If this is the
    // last table there is no such line, and the search runs to the end of the text.
    for (auto at = after.find("|NULL|\n", used); at != std::string::npos && at < after.find("\n[", used);
         at = after.find("|NULL|\n", at))
        after.erase(at, 5);
    EXPECT_EQ(after, before);
    EXPECT_TRUE((*server)->firstStartNotice().empty());  // no demo world on top of the old data

    const std::string login = R"({"account":"demo","password":"mat-khau-cu-1"})";
    // A whole HTTP request as bytes, with Content-Length computed from the body, so that the login
    // goes through the server's own request handling down to the migrated rows.
    std::string answer = (*server)->serveBytes("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                               "application/json\r\nContent-Length: " +
                                               std::to_string(login.size()) + "\r\nConnection: close\r\n\r\n" + login);
    EXPECT_NE(answer.find("\"success\":true"), std::string::npos) << answer;
}

TEST_F(MigrationTest, ThePortalRefusesANewerDatabaseAndLeavesItUntouched) {
    const fs::path data = dir / "data";
    {
        auto server = portal::PortalServer::create(portal::test::testPortalOptions(data));
        ASSERT_TRUE(server.ok()) << server.error().text();
        // A stamp one above the last known migration is enough to look like the work of a newer
        // program. The server is closed at the end of this block, before the bytes are read.
        ASSERT_FALSE((*server)->services().db.setSchemaVersion(portalSchemaVersion() + 1));
    }
    const std::string before = testing_support::readFile(data / "portal.db");
    auto server = portal::PortalServer::create(portal::test::testPortalOptions(data));
    ASSERT_FALSE(server.ok());
    EXPECT_NE(server.error().text().find("newer than this program knows"), std::string::npos)
        << server.error().text();
    // The refusal has to come before anything in the start-up writes to the file.
    EXPECT_EQ(testing_support::readFile(data / "portal.db"), before);
}

}  // namespace db
