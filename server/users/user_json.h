#pragma once
// Shapes of account records in answers, and the checks on account fields
// shared by registration, the profile and the users page.
#include <string>

#include "core/json.h"
#include "server/db/database.h"

namespace users {

// A player record: `ID`, `Account`, `Email`, `Phone`, `Status`, `TienThat`,
// `nExtPoint`, `nExtPoint1`, `nExtPoint2`, `createdAt` (ISO 8601 UTC).
core::Json userJson(const db::Row& row);

// ISO 8601 UTC text of Unix seconds ("2025-01-31T08:00:00Z").
std::string isoTime(int64_t unixSeconds);

bool validAccountName(const std::string& s);  // 4-20 of [A-Za-z0-9_]
bool validPassword(const std::string& s);     // 6-64 bytes
bool validEmail(const std::string& s);        // one "@", a dot after it, no blanks, at most 100 bytes
bool validPhone(const std::string& s);        // 8-15 digits

}  // namespace users
