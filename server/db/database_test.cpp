/*
 * Runs db::Database through its public calls, once per engine, and checks the rewriting of SQL for
 * PostgreSQL on its own without a database. Each database test starts with a fresh store holding
 * one empty table `t`, and opens a second handle on the same data where it needs to act as another
 * instance. A `core::Status` holds a value only on failure, so EXPECT_FALSE around a status means
 * success, while a `core::Result` is tested with ok().
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/paths.h"
#include "server/auth/password.h"
#include "server/db/database.h"
#include "server/db/postgres_sql.h"
#include "server/testing/test_database.h"

namespace db {

// Every test runs on both engines; the PostgreSQL half needs the test run's
// server (TAVRIN_TEST_POSTGRES) and is skipped in a run without one.
class DatabaseTest : public ::testing::TestWithParam<Dialect> {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs,
    // so it has to cope with members that were never set.
    void SetUp() override {
        if (GetParam() == Dialect::postgresql) {
            if (!std::getenv("TAVRIN_TEST_POSTGRES")) GTEST_SKIP() << "runs under the postgresql. prefix, with a test server";
            auto t = portal::test::TestDatabase::create();
            ASSERT_TRUE(t.ok()) << t.error().text();
            server.emplace(std::move(*t));
        } else {
            // The random part keeps test processes running side by side from opening each other's
            // file.
            file = platform::tempDir() / ("tavrin-db-test-" + auth::randomHex(6) + ".db");
        }
        // Has to come after the branch above: openAnother() picks the engine by whether `server`
        // is set.
        db = openAnother();
        ASSERT_TRUE(db);
        ASSERT_FALSE(db->execScript("CREATE TABLE t (v TEXT)"));
    }
    // The handle closes first, since it must not outlive the server or file it is connected to.
    // SQLite may leave -wal and -shm files beside the database, so those names are removed too;
    // the error code swallows the case where they don't exist. On PostgreSQL and after a skip
    // `file` is empty and nothing is removed.
    void TearDown() override {
        db.reset();
        server.reset();
        std::error_code ec;
        if (!file.empty())
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
    }
    // A second handle on the same data, as another instance of the portal has.
    std::unique_ptr<Database> openAnother() {
        auto d = server ? Database::connect(*server->target()) : Database::open(file);
        EXPECT_TRUE(d.ok()) << d.error().text();
        // Null after a failure, because a function that returns a value can't use ASSERT; callers
        // assert on the pointer themselves.
        return d ? std::move(*d) : nullptr;
    }
    // Reads through `db`, so inside a transaction of the calling thread it also counts rows not
    // yet committed.
    int64_t count() { return (*db->one("SELECT COUNT(*) AS n FROM t"))->integer("n"); }

    std::filesystem::path file;
    // Empty on SQLite.
    std::optional<portal::test::TestDatabase> server;
    std::unique_ptr<Database> db;
};

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest, ::testing::Values(Dialect::sqlite, Dialect::postgresql),
                         [](const auto& info) { return info.param == Dialect::sqlite ? "sqlite" : "postgresql"; });

TEST_P(DatabaseTest, ParametersAreBoundNotSpliced) {
    // Spliced into the statement, the quote would end the literal and the rest would run as SQL;
    // the `?` would also upset the count of placeholders. Finding the row by the same text shows
    // that both writing and comparing take it as plain data.
    std::string hostile = "x'); DROP TABLE t; --?";
    ASSERT_TRUE(db->run("INSERT INTO t(v) VALUES (?)", {hostile}).ok());
    auto row = db->one("SELECT v FROM t WHERE v = ?", {hostile});
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->text("v"), hostile);
}

// The outer unit returns whatever the inner one returned. In the first half that is an error, so
// 'a' goes as well as 'b' and the count is 0; in the second half both succeed and the count is 2.
TEST_P(DatabaseTest, NestedTransactionsCommitOrRollBackTogether) {
    auto st = db->transaction([&]() -> core::Status {
        db->run("INSERT INTO t(v) VALUES ('a')");
        return db->transaction([&]() -> core::Status {
            db->run("INSERT INTO t(v) VALUES ('b')");
            return core::Error("inner failure");
        });
    });
    ASSERT_TRUE(st);
    EXPECT_EQ(st->text(), "inner failure");
    EXPECT_EQ(count(), 0);

    EXPECT_FALSE(db->transaction([&]() -> core::Status {
        db->run("INSERT INTO t(v) VALUES ('a')");
        return db->transaction([&]() -> core::Status {
            db->run("INSERT INTO t(v) VALUES ('b')");
            return std::nullopt;
        });
    }));
    EXPECT_EQ(count(), 2);
}

TEST_P(DatabaseTest, AFailedInnerUnitTakesBackOnlyItsOwnChanges) {
    EXPECT_FALSE(db->transaction([&]() -> core::Status {
        db->run("INSERT INTO t(v) VALUES ('kept')");
        // The inner error is kept in a local and not returned, which is what lets the outer unit
        // go on to commit.
        auto inner = db->transaction([&]() -> core::Status {
            db->run("INSERT INTO t(v) VALUES ('undone')");
            return core::Error("inner failure");
        });
        EXPECT_TRUE(inner);
        // An inner unit that throws is taken back too.
        EXPECT_THROW(db->transaction([&]() -> core::Status {
            db->run("INSERT INTO t(v) VALUES ('thrown')");
            // The exception has to pass through transaction() to the caller, not be turned into a
            // status.
            throw std::runtime_error("boom");
        }),
                     std::runtime_error);
        return std::nullopt;  // the caller carries on without them
    }));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ((*db->one("SELECT v FROM t"))->text("v"), "kept");
}

TEST_P(DatabaseTest, AUnitSeesItsOwnWritesAndOthersSeeThemOnlyOnceCommitted) {
    auto other = openAnother();
    ASSERT_TRUE(other);
    EXPECT_FALSE(db->transaction([&]() -> core::Status {
        db->run("INSERT INTO t(v) VALUES ('new')");
        EXPECT_EQ(count(), 1);
        // Starts at -1 so that a read that never stored its answer can't pass for a count of 0.
        int64_t seenOutside = -1;
        // Joined inside the unit, so the read surely happens before the commit.
        std::thread([&] { seenOutside = (*other->one("SELECT COUNT(*) AS n FROM t"))->integer("n"); }).join();
        EXPECT_EQ(seenOutside, 0);
        return std::nullopt;
    }));
    EXPECT_EQ((*other->one("SELECT COUNT(*) AS n FROM t"))->integer("n"), 1);
}

// Two instances read a counter, decide, and write it back: units that read
// and write queue behind each other, so no increment is lost.
TEST_P(DatabaseTest, WriteUnitsOfTwoInstancesDoNotInterleave) {
    ASSERT_FALSE(db->execScript("CREATE TABLE counter (n BIGINT NOT NULL); INSERT INTO counter VALUES (0)"));
    auto other = openAnother();
    ASSERT_TRUE(other);
    constexpr int kEach = 40;
    auto bump = [](Database& d) {
        for (int i = 0; i < kEach; ++i) {
            auto st = d.transaction([&]() -> core::Status {
                auto row = d.one("SELECT n FROM counter");
                if (!row) return row.error();
                int64_t n = (*row)->integer("n");
                // Gives the other thread a chance to run between the read and the write, where an
                // increment would be lost if units could interleave: both would read 5 and both
                // write 6.
                std::this_thread::yield();
                auto w = d.run("UPDATE counter SET n = ?", {n + 1});
                return w ? core::Status() : w.error();
            });
            EXPECT_FALSE(st) << st->text();
        }
    };
    std::thread a([&] { bump(*db); });
    std::thread b([&] { bump(*other); });
    a.join();
    b.join();
    // 2 * 40 = 80; a lost increment would leave less.
    EXPECT_EQ((*db->one("SELECT n FROM counter"))->integer("n"), 2 * kEach);
}

TEST_P(DatabaseTest, InsertsAnswerTheNewIdAndStatementsTheRowsChanged) {
    // The engines have no common way to declare a numbered `id`, so this table is the one place
    // here where the SQL differs.
    ASSERT_FALSE(db->execScript(GetParam() == Dialect::sqlite
                                    ? "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"
                                    : "CREATE TABLE items (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, v TEXT)"));
    auto first = db->insertReturningId("INSERT INTO items(v) VALUES (?)", {std::string("a")});
    ASSERT_TRUE(first.ok()) << first.error().text();
    EXPECT_EQ(*first, 1);
    // A null parameter is stored as NULL, and the row still gets the next id.
    EXPECT_EQ(*db->insertReturningId("INSERT INTO items(v) VALUES (?)", {nullptr}), 2);
    auto changed = db->run("UPDATE items SET v = ? WHERE id >= ?", {std::string("b"), int64_t{1}});
    ASSERT_TRUE(changed.ok()) << changed.error().text();
    // Ids 1 and 2 both satisfy `id >= 1`.
    EXPECT_EQ(*changed, 2);
    // The stored text is "b" and the pattern "B": LIKE ignores case in SQLite, and the PostgreSQL
    // side gets the same by turning it into ILIKE. Both rows match, and the ordering makes id 1
    // the first.
    auto found = db->one("SELECT id, v, NULL AS absent FROM items WHERE v LIKE ? ORDER BY id", {std::string("B")});
    ASSERT_TRUE(found.ok()) << found.error().text();
    auto row = *found;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer("id"), 1);  // a number, not text
    EXPECT_TRUE(row->isNull("absent"));
    auto bad = db->run("INSERT INTO no_such_table VALUES (?)", {int64_t{1}});
    ASSERT_FALSE(bad.ok());
    // The engine's own message must reach the caller, which is seen by the table name in it.
    EXPECT_NE(bad.error().text().find("no_such_table"), std::string::npos) << bad.error().text();
}

// Plain `?` marks are numbered from left to right, while `?1` keeps its number, so one parameter
// can serve two places in a statement.
TEST(PostgresSql, PlaceholdersAndLikeInPostgresTerms) {
    struct Case {
        const char* sqlite;
        const char* postgres;
    };
    const Case cases[] = {
        {"SELECT id FROM users WHERE account = ?", "SELECT id FROM users WHERE account = $1"},
        {"UPDATE t SET a = ?, b = ? WHERE id = ?", "UPDATE t SET a = $1, b = $2 WHERE id = $3"},
        {"WHERE actor LIKE ?1 ESCAPE '\\' OR detail like ?1 LIMIT ?2",
         "WHERE actor ILIKE $1 ESCAPE '\\' OR detail ILIKE $1 LIMIT $2"},
        // Quoted text and comments are left as they are.
        {"SELECT '?', \"like?\" -- ? like\nFROM t WHERE v = ?", "SELECT '?', \"like?\" -- ? like\nFROM t WHERE v = $1"},
        {"SELECT 'it''s ?' AS v, ? AS w", "SELECT 'it''s ?' AS v, $1 AS w"},
        // Words that only contain the letters stay.
        {"SELECT likes, unlike, like_count FROM t", "SELECT likes, unlike, like_count FROM t"},
    };
    for (const auto& c : cases) EXPECT_EQ(toPostgresSql(c.sqlite), c.postgres) << c.sqlite;
}

}  // namespace db
