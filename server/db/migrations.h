#pragma once
// Numbered schema changes. The file records the number of the last change
// applied; at start every later change runs once, each in its own
// transaction together with the new number, so a change that fails leaves
// the file exactly as the previous one left it. A file whose number is
// higher than the last change known here was written by a newer program and
// is refused without being changed. Instances starting together on one
// server apply each change once: each reads the number again inside its
// write transaction, which the others queue behind.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/error.h"
#include "server/db/database.h"

namespace db {

struct Migration {
    int64_t version;        // 1, 2, 3, ... without gaps
    std::string_view name;  // for messages
    std::string_view sql;   // one or more statements
    std::string_view postgresSql = {};  // the same change on PostgreSQL; empty: `sql` serves both

    std::string_view sqlFor(Dialect d) const { return d == Dialect::postgresql && !postgresSql.empty() ? postgresSql : sql; }
};

struct MigrationReport {
    int64_t from = 0;       // the version found
    int64_t to = 0;         // the version now stamped
    bool adopted = false;   // the file held tables but no version (made before versions were recorded)
};

// Brings `db` up to the last of `migrations` (ordered by version). A file
// that holds tables but no version yet is taken as one made by the first
// migration's script from before versions were stamped: that script must
// only create what is missing, so running it again re-creates nothing.
core::Result<MigrationReport> migrate(Database& db, std::span<const Migration> migrations,
                                      std::string_view knownTable);

}  // namespace db
