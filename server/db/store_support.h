#pragma once
// Small pieces the store modules share.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "server/db/database.h"

namespace db {

// The outcome of a write whose changed-row count does not matter.
inline core::Status succeeded(const core::Result<int64_t>& r) {
    if (!r) return r.error();
    return std::nullopt;
}

// Whether a write changed any row (false: there was no such row).
inline core::Result<bool> changedAny(const core::Result<int64_t>& r) {
    if (!r) return r.error();
    return *r > 0;
}

// The integer column `n` of a one-row query ("SELECT COUNT(*) AS n ...").
inline core::Result<int64_t> countOf(Database& db, std::string_view sql, const std::vector<Value>& params = {}) {
    auto row = db.one(sql, params);
    if (!row) return row.error();
    if (!*row) return core::Error("count: no row");
    return (*row)->integer("n");
}

// Runs an INSERT into a table with an `id` column and answers the new row's id.
inline core::Result<int64_t> insertReturningId(Database& db, std::string_view sql, const std::vector<Value>& params) {
    return db.insertReturningId(sql, params);
}

}  // namespace db
