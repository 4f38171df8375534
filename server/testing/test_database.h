#pragma once
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace portal::test {

// The engine a test run keeps the portal's data on. With TAVRIN_TEST_POSTGRES
// naming the folder of a running test server (scripts/test-postgres.sh),
// every portal test gets a database of its own there; else portal.db.
class TestDatabase {
public:
    // Creates the database when the run asks for PostgreSQL.
    static core::Result<TestDatabase> create();
    TestDatabase(TestDatabase&&) noexcept;
    TestDatabase& operator=(TestDatabase&&) noexcept;
    ~TestDatabase();  // drops it
    // The server to give PortalOptions::database (none for SQLite).
    const std::optional<db::PostgresTarget>& target() const { return target_; }

private:
    TestDatabase() = default;
    std::optional<db::PostgresTarget> admin_;  // the cluster's own database, to create and drop in
    std::optional<db::PostgresTarget> target_;
    std::string name_;
};

}  // namespace portal::test
