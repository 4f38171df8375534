#include "server/logs/activity_log.h"

#include <iostream>

namespace logs {

void ActivityLog::record(const std::string& actor, const std::string& action, const std::string& detail,
                         const std::string& address) {
    auto r = db_.run("INSERT INTO logs(actor, action, detail, address, created_at) VALUES (?, ?, ?, ?, ?)",
                     {actor, action, detail, address, now_()});
    if (!r) std::cerr << "tavrin-portal: activity log: " << r.error().text() << "\n";
}

}  // namespace logs
