/*
 * Writes activity entries to the logs table and reads back the newest ones, with an optional text
 * search. Newest means highest id, not latest created_at.
 */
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
    if (q.empty())
        return db_.query("SELECT id, actor, action, detail, created_at FROM logs ORDER BY id DESC LIMIT ?", {limit});
    // ?1 is bound once and serves all three columns. ESCAPE makes the backslash the escape
    // character, so a "\%" in the pattern matches a literal percent sign.
    return db_.query(
        "SELECT id, actor, action, detail, created_at FROM logs "
        "WHERE actor LIKE ?1 ESCAPE '\\' OR action LIKE ?1 ESCAPE '\\' OR detail LIKE ?1 ESCAPE '\\' "
        "ORDER BY id DESC LIMIT ?2",
        {portal::containsPattern(q), limit});
}

}  // namespace logs
