#pragma once
// The portal's tables, as the numbered migrations that build them. Every
// start runs upgradeSchema: a new file gets them all, an older one the ones
// it lacks, a newer one is refused unchanged.
#include <cstdint>
#include <span>

#include "core/error.h"
#include "server/db/database.h"
#include "server/db/migrations.h"

namespace db {

std::span<const Migration> portalMigrations();
// The version this program writes.
int64_t portalSchemaVersion();
core::Result<MigrationReport> upgradeSchema(Database& db);

}  // namespace db
