// The PostgreSQL engine against a server of its own, which the test stops
// and starts again.
#include <gtest/gtest.h>

#include "server/db/database.h"
#include "server/testing/postgres_server.h"

namespace db {
namespace {

// A core::Status is empty on success, so ASSERT_FALSE on execScript, and EXPECT_FALSE on
// transaction further down, both mean "no error came back".
TEST(PostgresEngine, StatementsGoOnAfterTheServerRestarts) {
    auto server = portal::test::PostgresServer::start();
    ASSERT_TRUE(server.ok()) << server.error().text();
    // The port is written into the URL once and `d` outlives the restart, so the later queries
    // work only because the server comes back on the same port.
    auto d = Database::connect({.url = "postgresql://postgres@127.0.0.1:" + std::to_string((*server)->port()) + "/postgres",
                                .password = std::string(portal::test::PostgresServer::kPassword),
                                .poolSize = 4});
    ASSERT_TRUE(d.ok()) << d.error().text();
    ASSERT_FALSE((*d)->execScript("CREATE TABLE kept (v TEXT); INSERT INTO kept VALUES ('before')"));

    ASSERT_NO_ERROR((*server)->stop());
    // With the server down the call must return an error result that names the connect step,
    // neither throwing nor answering from old rows.
    auto down = (*d)->query("SELECT v FROM kept");
    ASSERT_FALSE(down.ok());
    EXPECT_NE(down.error().text().find("connect to PostgreSQL"), std::string::npos) << down.error().text();
    ASSERT_NO_ERROR((*server)->resume());

    // The pooled connections died with the server; none of them is used.
    for (int i = 0; i < 3; ++i) {
        auto rows = (*d)->query("SELECT v FROM kept");
        ASSERT_TRUE(rows.ok()) << i << ": " << rows.error().text();
        EXPECT_EQ(rows->front().text("v"), "before");
    }
    // A write inside a transaction must also work after the restart. The lambda turns the result
    // of run() into a Status, which decides between commit and rollback.
    EXPECT_FALSE((*d)->transaction([&]() -> core::Status {
        auto w = (*d)->run("INSERT INTO kept VALUES (?)", {std::string("after")});
        return w ? core::Status() : w.error();
    }));
}

TEST(PostgresEngine, AWrongPasswordIsTheServersOwnAnswerAndIsNotRepeated) {
    auto server = portal::test::PostgresServer::start();
    ASSERT_TRUE(server.ok()) << server.error().text();
    // A distinctive value, so that the last check can search the error text for it: the message
    // must carry the server's reason but not the password that was tried.
    const std::string wrong = "khong-dung-123";
    auto d = Database::connect({.url = "postgresql://postgres@127.0.0.1:" + std::to_string((*server)->port()) + "/postgres",
                                .password = wrong});
    ASSERT_FALSE(d.ok());
    EXPECT_NE(d.error().text().find("password authentication failed"), std::string::npos) << d.error().text();
    EXPECT_EQ(d.error().text().find(wrong), std::string::npos) << d.error().text();
}

}  // namespace
}  // namespace db
