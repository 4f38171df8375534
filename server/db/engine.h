#pragma once
// What a database engine does for db::Database. One implementation per
// engine (sqlite_engine.cpp, postgres_engine.cpp); nothing outside db/ sees it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/db/database.h"

namespace db {

class Engine {
public:
    virtual ~Engine() = default;
    virtual Dialect dialect() const = 0;
    virtual core::Status execScript(std::string_view sql) = 0;
    // Rows of one statement; `changes` (when given) gets the rows it changed.
    virtual core::Result<Rows> step(std::string_view sql, const std::vector<Value>& params, int64_t* changes) = 0;
    virtual core::Result<int64_t> insertReturningId(std::string_view sql, const std::vector<Value>& params) = 0;
    virtual core::Result<int64_t> schemaVersion() = 0;
    virtual core::Status setSchemaVersion(int64_t version) = 0;
    virtual core::Result<bool> hasTable(const std::string& name) = 0;
    virtual core::Result<std::vector<std::string>> tableNames() = 0;
    virtual core::Status checkIntegrity() = 0;
    virtual core::Status snapshotTo(const std::filesystem::path& file) = 0;
    virtual core::Status transaction(const std::function<core::Status()>& fn) = 0;
};

core::Result<std::unique_ptr<Engine>> openSqliteEngine(const std::filesystem::path& file);
core::Result<std::unique_ptr<Engine>> connectPostgresEngine(const PostgresTarget& target);

}  // namespace db
