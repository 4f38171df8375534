#pragma once
// Readers of configuration texts, which are stored as received.
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/text.h"

namespace game {

// `value` trimmed, or `fallback` when nothing is left.
inline std::string defaultString(std::string_view value, std::string_view fallback) {
    std::string v = core::trim(value);
    return v.empty() ? std::string(fallback) : v;
}

// A flag is on for "true", "1", "yes" or "on" (trimmed, any letter case).
inline bool configFlagEnabled(std::string_view value) {
    std::string v = core::toLower(core::trim(value));
    return v == "true" || v == "1" || v == "yes" || v == "on";
}

// The plain text of a value the page sent: a text as it is, an absent or
// null value as "<nil>", numbers and booleans in their usual form.
std::string defaultText(const core::Json* value);

}  // namespace game
