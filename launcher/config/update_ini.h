#pragma once
// The update.ini format: the portal API base, either as a plain http(s) URL
// or enciphered (secureCipher, then standard base64), and where the file is
// found. The sources are read afresh on every call.
#include <filesystem>
#include <string>
#include <string_view>

namespace launcher {

// An API base read from a local source, and the path that was consulted.
struct ApiBaseFromFile {
    std::string url;  // empty when the source names no valid URL
    std::filesystem::path path;
};

// The update.ini to read (see findConfigFile).
std::filesystem::path updateIniPath();
// Where update.ini is written: the executable folder.
std::filesystem::path updateIniWritePath();

// The URL trimmed of white space and trailing "/", enciphered, in base64.
std::string encryptUpdateIniURL(std::string_view url);
// The URL held by a file's content; empty when it holds none. May hold any
// bytes when the content was enciphered under another key.
std::string decryptUpdateIniContent(std::string_view content);

// The file at updateIniPath(), when it can be read and names an http(s) URL.
ApiBaseFromFile loadAPIBaseFromUpdateIni();

}  // namespace launcher
