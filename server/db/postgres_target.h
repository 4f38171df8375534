#pragma once
// How an operator names the PostgreSQL server: a URL on the command line or
// in TAVRIN_PORTAL_DATABASE, the password apart from it (a file, or
// TAVRIN_PORTAL_DATABASE_PASSWORD, or libpq's own PGPASSWORD / ~/.pgpass),
// never on the command line, where every user of the machine could read it.
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace db {

struct PostgresSetting {
    std::string url;
    bool urlFromCommandLine = false;
    std::optional<std::filesystem::path> passwordFile;
    std::optional<std::string> passwordFromEnvironment;
    size_t poolSize = 8;
};

core::Result<PostgresTarget> postgresTarget(const PostgresSetting& s);

}  // namespace db
