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

// Runs an INSERT and answers the new row's id; the pair is one unit, so a
// concurrent insert cannot slip between them.
inline core::Result<int64_t> insertReturningId(Database& db, std::string_view sql, const std::vector<Value>& params) {
    int64_t id = 0;
    auto st = db.transaction([&]() -> core::Status {
        auto r = db.run(sql, params);
        if (!r) return r.error();
        id = db.lastInsertId();
        return std::nullopt;
    });
    if (st) return *st;
    return id;
}

}  // namespace db
