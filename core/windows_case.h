#pragma once
// File names compared the way Windows compares them: case-insensitively by a
// fixed one-to-one upper-case table applied to each UTF-16 unit, with no
// locale, no folding of one letter into two ("ß" is not "SS") and no
// normalisation (a precomposed "ế" is not "e" plus combining marks).
// Pure functions; thread-safe.
#include <string_view>

namespace core {

// The upper-case partner of `c` in the file system's table, or `c` itself.
// Covers Latin (Vietnamese included), Greek, Cyrillic and the full-width
// Latin letters; other scripts compare exactly.
char32_t windowsUpcase(char32_t c);

// Whether two UTF-8 texts are equal as Windows file names are. A byte that
// is not part of valid UTF-8 matches only the same byte.
bool equalAsWindowsNames(std::string_view a, std::string_view b);

}  // namespace core
