#include "server/logs/activity_log.h"

#include <iostream>

#include "server/db/like_pattern.h"

namespace logs {

void ActivityLog::record(const std::string& actor, const std::string& action, const std::string& detail,
                         const std::string& address) {
    auto r = db_.run("INSERT INTO logs(actor, action, detail, address, created_at) VALUES (?, ?, ?, ?, ?)",
                     {actor, action, detail, address, now_()});
    if (!r) std::cerr << "tavrin-portal: activity log: " << r.error().text() << "\n";
}

core::Result<db::Rows> ActivityLog::latest(const std::string& q, int64_t limit) {
    std::string sql = "SELECT id, actor, action, detail, created_at FROM logs";
    std::vector<db::Value> params;
    if (!q.empty()) {
        sql += " WHERE actor LIKE ?1 ESCAPE '\\' OR action LIKE ?1 ESCAPE '\\' OR detail LIKE ?1 ESCAPE '\\'";
        params.push_back(portal::containsPattern(q));
    }
    // The limit is numbered after the pattern's ?1.
    sql += q.empty() ? " ORDER BY id DESC LIMIT ?1" : " ORDER BY id DESC LIMIT ?2";
    params.push_back(limit);
    return db_.query(sql, params);
}

}  // namespace logs
