#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4).
// Pure functions; thread-safe.
#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string base64Encode(std::string_view bytes);
// Padding is required; CR and LF anywhere in the text are skipped. Any other
// character outside the alphabet, a wrong length or misplaced padding gives
// nullopt.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace core
