/*
 * Reads typed values out of a JSON object, with two text helpers beside it. The readers share one
 * path: an absent or null key gives nullopt and is marked bad only when required, while a present
 * but unusable value gives nullopt and is always marked. A bare nullopt therefore does not tell
 * missing from bad; ok() does, after the reads.
 */
#include "server/http/fields.h"

#include <charconv>
#include <cmath>

#include "core/text.h"

namespace portal {

bool isSafeLink(const std::string& link) {
    std::string lower = core::toLower(link);
    return link.empty() || link == "#" || core::startsWith(lower, "http://") || core::startsWith(lower, "https://") ||
           core::startsWith(link, "/");
}

std::optional<int64_t> parseInteger(const std::string& raw) {
    std::string s = core::trim(raw);
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    const char* b = s.data();
    // std::from_chars takes a leading minus but no plus, so the plus is skipped by hand.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so "12abc" parses as 12 with p at the
    // "a"; only a p at the end proves the whole text was a number.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::string> Fields::text(const char* key, bool required, size_t maxBytes) {
    if (!has(key)) {
        if (required) markBad(key);
        return std::nullopt;
    }
    const auto& v = j_.at(key);
    if (!v.is_string()) {
        markBad(key);
        return std::nullopt;
    }
    std::string s = v.get<std::string>();
    if (s.size() > maxBytes || !core::isValidUtf8(s)) {
        markBad(key);
        return std::nullopt;
    }
    return s;
}

std::optional<int64_t> Fields::integer(const char* key, bool required, int64_t min, int64_t max) {
    if (!has(key)) {
        if (required) markBad(key);
        return std::nullopt;
    }
    const auto& v = j_.at(key);
    std::optional<int64_t> n;
    if (v.is_number_integer()) {
        n = v.get<int64_t>();
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // Accepts 5.0 but not 5.5. The bound lies below 2^53, so the whole number is exact and the
        // cast cannot overflow.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) n = static_cast<int64_t>(d);
    } else if (v.is_string()) {
        n = parseInteger(v.get<std::string>());
    }
    if (!n || *n < min || *n > max) {
        markBad(key);
        return std::nullopt;
    }
    return n;
}

std::optional<bool> Fields::flag(const char* key, bool required) {
    if (!has(key)) {
        if (required) markBad(key);
        return std::nullopt;
    }
    const auto& v = j_.at(key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) {
        auto n = v.get<int64_t>();
        // Other integers, such as 2, fall through to markBad below.
        if (n == 0 || n == 1) return n == 1;
    }
    if (v.is_string()) {
        std::string s = core::toLower(core::trim(v.get<std::string>()));
        if (s == "true" || s == "1" || s == "on" || s == "yes") return true;
        if (s == "false" || s == "0" || s == "off" || s == "no") return false;
    }
    markBad(key);
    return std::nullopt;
}

}  // namespace portal
