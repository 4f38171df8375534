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
// separators, so a Windows-written name lands where it would there.
std::filesystem::path joinClean(const std::filesystem::path& base, std::string_view rel);
// The same as text, for callers that query many paths and need no path object.
std::string joinCleanText(std::string_view base, std::string_view rel);

// True when `path` (cleaned) is `root` (cleaned) or lies below it.
bool isWithin(const std::filesystem::path& root, const std::filesystem::path& path);

// Whether two paths name the same file: both made absolute and cleaned
// (left as given when they cannot be made absolute), then compared exactly;
// this platform's file names are case-sensitive.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace game
