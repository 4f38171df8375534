#pragma once
// What GET /healthz checks: the database answers a read and can take its
// write lock; the data folder accepts a new file. Each check answers why it
// failed.
#include <filesystem>

#include "core/error.h"
#include "server/db/database.h"

namespace portal {

core::Status checkDatabase(db::Database& db);
core::Status checkWritable(const std::filesystem::path& folder);

}  // namespace portal
