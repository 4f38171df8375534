#include <gtest/gtest.h>

#include "platform/paths.h"
#include "server/auth/password.h"
#include "server/db/database.h"

namespace db {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = platform::tempDir() / ("tavrin-db-test-" + auth::randomHex(6) + ".db");
        auto d = Database::open(file);
        ASSERT_TRUE(d.ok()) << d.error().text();
        db = std::move(*d);
        ASSERT_FALSE(db->execScript("CREATE TABLE t (v TEXT)"));
    }
    void TearDown() override {
        db.reset();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
    }
    int64_t count() { return (*db->one("SELECT COUNT(*) AS n FROM t"))->integer("n"); }

    std::filesystem::path file;
    std::unique_ptr<Database> db;
};

TEST_F(DatabaseTest, ParametersAreBoundNotSpliced) {
    std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(db->run("INSERT INTO t(v) VALUES (?)", {hostile}).ok());
    auto row = db->one("SELECT v FROM t WHERE v = ?", {hostile});
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->text("v"), hostile);
}

TEST_F(DatabaseTest, NestedTransactionsCommitOrRollBackTogether) {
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

TEST_F(DatabaseTest, AFailedInnerUnitTakesBackOnlyItsOwnChanges) {
    EXPECT_FALSE(db->transaction([&]() -> core::Status {
        db->run("INSERT INTO t(v) VALUES ('kept')");
        auto inner = db->transaction([&]() -> core::Status {
            db->run("INSERT INTO t(v) VALUES ('undone')");
            return core::Error("inner failure");
        });
        EXPECT_TRUE(inner);
        // An inner unit that throws is taken back too.
        EXPECT_THROW(db->transaction([&]() -> core::Status {
            db->run("INSERT INTO t(v) VALUES ('thrown')");
            throw std::runtime_error("boom");
        }),
                     std::runtime_error);
        return std::nullopt;  // the caller carries on without them
    }));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ((*db->one("SELECT v FROM t"))->text("v"), "kept");
}

}  // namespace db
