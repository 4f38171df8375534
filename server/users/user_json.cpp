/*
 * Turns account rows into JSON records and checks the text of account fields. The record builder
 * takes a database row by column name and uses the time formatter for its creation date. The
 * checks are pure functions that look at bytes, not characters, and do not trim, so callers trim
 * first where blanks may surround a value.
 */
#include "server/users/user_json.h"

#include <chrono>
#include <cstdio>

namespace users {

std::string isoTime(int64_t t) {
    using namespace std::chrono;
    sys_seconds tp{seconds{t}};
    // floor rounds towards the past, so times before 1970 work too: -1 falls on day -1 with 86399
    // seconds left, giving 1969-12-31T23:59:59Z.
    auto day = floor<days>(tp);
    year_month_day ymd{day};
    hh_mm_ss hms{tp - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

// The row needs all nine columns of UserStore's kColumns; one from contact or credentials lacks
// most of them. gameUserJson builds the same keys, so change both together.
core::Json userJson(const db::Row& r) {
    return core::Json{{"ID", r.integer("id")},
                      {"Account", r.text("account")},
                      {"Email", r.text("email")},
                      {"Phone", r.text("phone")},
                      {"Status", r.integer("n_ext_point")},
                      {"nExtPoint", r.integer("n_ext_point")},
                      {"nExtPoint1", r.integer("n_ext_point1")},
                      {"nExtPoint2", r.integer("n_ext_point2")},
                      {"TienThat", r.integer("tien_that")},
                      {"createdAt", isoTime(r.integer("created_at"))}};
}

bool validAccountName(const std::string& s) {
    if (s.size() < 4 || s.size() > 20) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool validPassword(const std::string& s) { return s.size() >= 6 && s.size() <= 64; }

bool validEmail(const std::string& s) {
    if (s.size() > 100) return false;
    auto at = s.find('@');
    if (at == std::string::npos || at == 0 || s.find('@', at + 1) != std::string::npos) return false;
    auto dot = s.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= s.size()) return false;
    // unsigned char keeps bytes from 128 up from turning negative and being refused as control
    // characters.
    for (unsigned char c : s)
        if (c <= ' ') return false;
    return true;
}

bool validPhone(const std::string& s) {
    if (s.size() < 8 || s.size() > 15) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace users
