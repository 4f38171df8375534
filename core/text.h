#pragma once
// Small text helpers shared by every subsystem. All are pure and thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Removes surrounding ASCII white space (blank, tab, CR, LF, VT, FF).
std::string trim(std::string_view s);
// The same without a copy: a view into `s`.
std::string_view trimView(std::string_view s);
std::string toLower(std::string_view s);  // ASCII letters only
std::string toUpper(std::string_view s);  // ASCII letters only
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool iequals(std::string_view a, std::string_view b);  // ASCII case-insensitive
// Removes every trailing occurrence of `c`.
std::string trimRight(std::string_view s, char c);
// Trims white space, then every trailing "/".
std::string trimSpaceAndSlashes(std::string_view s);
bool isBlank(std::string_view s);
std::vector<std::string> split(std::string_view s, char sep);
std::string replaceAll(std::string s, std::string_view from, std::string_view to);
// What follows the last "/" or "\\" of `path` (all of it when there is none).
std::string lastPathElement(std::string_view path);
// True when `s` is well-formed UTF-8.
bool isValidUtf8(std::string_view s);

}  // namespace core
