#pragma once
// The developer-style .env file: NAME=value lines. Only the file is read,
// never the process environment; it is read afresh on every call.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "launcher/config/update_ini.h"

namespace launcher {

// Longest line read; a longer one ends the reading (earlier lines are kept).
inline constexpr size_t kEnvMaxLine = 64 * 1024;

// The .env to read (see findConfigFile).
std::filesystem::path envPath();
// The names and values of a .env file; empty when it cannot be opened.
std::map<std::string, std::string> readEnvFile(const std::filesystem::path& path);
// A value without surrounding white space and one pair of matching quotes,
// with the escapes \n \r \t \" and \\ replaced.
std::string cleanEnvValue(std::string_view text);
// The API base a .env map names: API_BASE_URL, QV_API_BASE_URL or
// QV_SERVER_API_BASE_URL, else one built from PORT/SERVER_PORT, API_HOST and
// API_SCHEME; empty when none is valid.
std::string apiBaseFromEnv(const std::map<std::string, std::string>& env);
// apiBaseFromEnv of the file at envPath().
ApiBaseFromFile loadAPIBaseFromEnv();

}  // namespace launcher
