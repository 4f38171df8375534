#pragma once
// A throw-away PostgreSQL 15 for tests: `initdb` in a fresh temporary
// folder, the server on a free loopback port with its socket in that folder,
// stopped and removed by the destructor. As root the programs run as the
// `postgres` user (they refuse root). Over TCP the superuser `postgres`
// signs in with kPassword; psql through the socket needs none.
//
// Tests reach it through psqlODBC ("PostgreSQL Unicode"), the same unixODBC
// calls the portal makes to SQL Server.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"

namespace portal::test {

class PostgresServer {
public:
    static constexpr const char* kPassword = "mat-khau-pg-thu";

    // initdb and start; answers with the server accepting connections.
    static core::Result<std::unique_ptr<PostgresServer>> start();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Stops the server (fast shutdown: open connections are cut) and starts
    // it again on the same port and data.
    core::Status stop();
    core::Status resume();

    // Runs SQL through psql in `database`, stopping at the first error.
    core::Status sql(const std::string& database, const std::string& script);
    // The first column of the first row (unaligned), or "" when none.
    core::Result<std::string> value(const std::string& database, const std::string& query);

    int port() const { return port_; }
    // Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=…;Database=…;Uid=postgres;Pwd=…
    std::string odbcString(const std::string& database) const;

private:
    PostgresServer() = default;
    core::Result<std::string> run(const std::string& program, const std::vector<std::string>& args, bool asOwner);
    core::Status startServer();

    std::filesystem::path root_;
    bool asRoot_ = false;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace portal::test

// In a GoogleTest test: fails it with the error's text when `status` holds one.
#define ASSERT_NO_ERROR(status)          \
    do {                                 \
        auto st_ = (status);             \
        ASSERT_FALSE(st_) << st_->text(); \
    } while (0)

namespace portal::test {

// A game-shaped account table under the default names of the "Nâng cao"
// keys (Account_Info, cAccName, cPassWord, nExtPoint, nExtPoint1, ...).
inline constexpr const char* kGameAccountTableSql =
    "CREATE TABLE \"Account_Info\" ("
    " \"iid\" SERIAL PRIMARY KEY,"
    " \"cAccName\" VARCHAR(32) NOT NULL UNIQUE,"
    " \"cPassWord\" VARCHAR(64) NOT NULL,"
    " \"cSecPassWord\" VARCHAR(64) NOT NULL DEFAULT '',"
    " \"cEMail\" VARCHAR(100) NOT NULL DEFAULT '',"
    " \"cPhone\" VARCHAR(20) NOT NULL DEFAULT '',"
    " \"nExtPoint\" INTEGER NOT NULL DEFAULT 1,"
    " \"nExtPoint1\" INTEGER NOT NULL DEFAULT 0,"
    " \"nExtPoint2\" INTEGER NOT NULL DEFAULT 0,"
    " \"dRegDate\" TIMESTAMP NOT NULL DEFAULT now())";

}  // namespace portal::test
