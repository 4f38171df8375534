#pragma once
// Lexical path rules shared by the manifest, update and extraction code.
// Pure functions; thread-safe.
#include <filesystem>
#include <string>
#include <string_view>

namespace game {

// Cleans a "/"-separated path lexically: repeated "/" collapse, "." elements
// go, each ".." removes the element before it (and is dropped at the root of
// a rooted path). An empty result is ".".
std::string cleanPath(std::string_view path);

// `base` joined with `rel` and cleaned. `rel` is always taken relative to
// `base` (a leading "/" does not make it absolute) and backslashes in it are
// separators, so a Windows-written name lands where it would there. The
// result uses the system's preferred separator.
std::filesystem::path joinClean(const std::filesystem::path& base, std::string_view rel);
// The same as text, for callers that query many paths and need no path object.
std::string joinCleanText(std::string_view base, std::string_view rel);

// True when `path` (cleaned) is `root` (cleaned) or lies below it.
bool isWithin(const std::filesystem::path& root, const std::filesystem::path& path);

// Whether two paths name the same file: both made absolute and cleaned
// (left as given when they cannot be made absolute), then compared as the
// system compares file names: exactly on POSIX, sameWindowsPathText on
// Windows.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

// Two absolute Windows paths as UTF-8 text: "\\" and "/" are one separator,
// both are cleaned, and names compare case-insensitively as Windows does
// (core::equalAsWindowsNames).
bool sameWindowsPathText(std::string_view a, std::string_view b);

}  // namespace game
