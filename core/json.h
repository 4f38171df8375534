#pragma once
// The project's one JSON type. Parsing never throws through our APIs:
// use parseJson(), which reports malformed input as an Error.
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/error.h"

namespace core {

using Json = nlohmann::json;

// Parses `text`; malformed text or invalid UTF-8 is an Error.
inline Result<Json> parseJson(std::string_view text) {
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return Error("invalid JSON");
    return j;
}

// Serialises with invalid UTF-8 replaced instead of throwing.
inline std::string dumpJson(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace core
