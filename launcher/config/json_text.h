#pragma once
// Texts that may hold arbitrary bytes (file content, a text deciphered under
// another key, a path) made safe to carry in a JSON answer. Pure.
#include <string>
#include <string_view>

namespace launcher {

// `text` with every byte that is not part of well-formed UTF-8 replaced by
// U+FFFD; well-formed text is returned unchanged.
std::string jsonText(std::string_view text);

}  // namespace launcher
