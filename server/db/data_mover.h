#pragma once
// Copies the portal's data from one database into another, empty one of the
// same schema version (a SQLite portal.db onto a PostgreSQL server): every
// table, parents before the tables that refer to them, in one transaction
// on the target that commits only when each table holds as many rows as its
// source. Ids are kept, and the target's id counters continue after them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "server/db/database.h"

namespace db {

struct TableCopy {
    std::string table;
    int64_t rows = 0;
};

core::Result<std::vector<TableCopy>> copyAllData(Database& from, Database& to);

}  // namespace db
