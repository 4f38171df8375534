#pragma once
// Typed reading of a JSON request object. Each reader records the first bad
// field; the handler then answers `invalidField(firstBad())`. Numbers may
// arrive as JSON numbers or as decimal text (form inputs send text).
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"

namespace portal {

class Fields {
public:
    explicit Fields(const core::Json& object) : j_(object) {}

    bool has(const char* key) const { return j_.contains(key) && !j_.at(key).is_null(); }
    // A string of at most `maxBytes` valid UTF-8 bytes. Missing: nullopt
    // (an error only when `required`).
    std::optional<std::string> text(const char* key, bool required = false, size_t maxBytes = 1000);
    // An integer in [min, max], from a number or trimmed decimal text.
    std::optional<int64_t> integer(const char* key, bool required = false, int64_t min = INT64_MIN,
                                   int64_t max = INT64_MAX);
    // true/false, 1/0, or the texts "true"/"false"/"1"/"0"/"on"/"off".
    std::optional<bool> flag(const char* key, bool required = false);

    bool ok() const { return bad_.empty(); }
    const std::string& firstBad() const { return bad_; }
    void markBad(const char* key) {
        if (bad_.empty()) bad_ = key;
    }

private:
    const core::Json& j_;
    std::string bad_;
};

// Integer from decimal text only (optional sign, digits, surrounding blanks).
std::optional<int64_t> parseInteger(const std::string& s);

// Whether the pages may put a link (already trimmed) in an href: empty or
// "#" (no link), an http(s) address, or a path on this site. Never a
// javascript:, data: or other scheme that would run in the page.
bool isSafeLink(const std::string& link);

}  // namespace portal
