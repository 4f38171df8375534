#pragma once
// The portal's tables. Creating them is idempotent, so every start runs it.
#include "core/error.h"
#include "server/db/database.h"

namespace db {

core::Status createSchema(Database& db);

}  // namespace db
