#pragma once
// The project's one JSON type. Parsing never throws through our APIs:
// use parseJson(), which reports malformed input as an Error.
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/error.h"

namespace core {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects parseJson() accepts. Copying,
// comparing and printing a Json recurse once per level, so outside input may
// never build a deeper value.
inline constexpr size_t kMaxJsonDepth = 64;

// Parses `text`; malformed text, invalid UTF-8 and nesting deeper than
// kMaxJsonDepth are an Error. The depth is refused while parsing, before the
// deep value exists.
Result<Json> parseJson(std::string_view text);

// Serialises with invalid UTF-8 replaced instead of throwing.
inline std::string dumpJson(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends `text` as a JSON string, byte for byte as dumpJson writes it, for
// answers too large to build as a Json value first.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace core
