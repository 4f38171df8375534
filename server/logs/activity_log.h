#pragma once
// The activity log shown on the console's logs page. Entries never carry
// passwords, tokens or keys.
#include <cstdint>
#include <functional>
#include <string>

#include "server/db/database.h"

namespace logs {

class ActivityLog {
public:
    ActivityLog(db::Database& db, std::function<int64_t()> clock) : db_(db), now_(std::move(clock)) {}
    // Failures to write are reported on standard error and otherwise ignored:
    // a lost log line must not fail the request it describes.
    void record(const std::string& actor, const std::string& action, const std::string& detail,
                const std::string& address = "");
    // The newest `limit` entries, those whose actor, action or detail
    // contains `q` when it is not empty; rows carry `id`, `actor`, `action`,
    // `detail`, `created_at`.
    core::Result<db::Rows> latest(const std::string& q, int64_t limit);

private:
    db::Database& db_;
    std::function<int64_t()> now_;
};

}  // namespace logs
