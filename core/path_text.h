#pragma once
// Paths to and from the UTF-8 text the rest of the program holds. A path
// built from a std::string takes the system's narrow encoding, which on
// Windows is a legacy code page, not UTF-8: Vietnamese file names would come
// out garbled. These go through UTF-8 explicitly on every platform (on Linux
// they equal path(text) and path.string()). Pure functions; thread-safe.
#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// The path named by UTF-8 `text` ("/" or, on Windows, "\" as separators).
std::filesystem::path pathFromUtf8(std::string_view text);

// The path as UTF-8 text with the platform's own separators: for messages,
// answers and other programs' command lines.
std::string pathToUtf8(const std::filesystem::path& path);

// The path as UTF-8 text with "/" as the only separator: for lexical rules.
std::string genericPathUtf8(const std::filesystem::path& path);

}  // namespace core
