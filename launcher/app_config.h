#pragma once
// The launcher configuration record: text fields, stored exactly as they
// arrive (no trimming); readers trim where they use a value. The first twenty
// are the original record; the download settings after them are off until an
// operator sets them, and off they change nothing.
#include <array>
#include <string>
#include <string_view>

#include "core/json.h"

namespace launcher {

// Build settings (a later build may override them at configure time).
#ifndef TAVRIN_BUILTIN_API_BASE
#define TAVRIN_BUILTIN_API_BASE "http://127.0.0.1:8080/api"
#endif
inline constexpr const char* kBuiltinApiBase = TAVRIN_BUILTIN_API_BASE;
// A brand's display name and the file name its portal publishes the launcher
// under (cmake/Brand.cmake defines them when a brand differs).
#ifndef TAVRIN_BUILTIN_APP_TITLE
#define TAVRIN_BUILTIN_APP_TITLE "Tavrin"
#endif
inline constexpr const char* kBuiltinAppTitle = TAVRIN_BUILTIN_APP_TITLE;
#ifndef TAVRIN_BUILTIN_SELF_UPDATE_FILE
#define TAVRIN_BUILTIN_SELF_UPDATE_FILE "Tavrin.exe"
#endif

struct AppConfig {
    std::string APIBaseURL = kBuiltinApiBase;
    std::string AppTitle = kBuiltinAppTitle;
    std::string AppTrayTitle = kBuiltinAppTitle;
    std::string ClientSelfUpdateFileName = TAVRIN_BUILTIN_SELF_UPDATE_FILE;
    std::string GameDownloadURL;
    std::string GamePatchDownloadURL;
    std::string TavrinEnabled = "true";
    std::string ShowDownloadOptions = "true";
    std::string GameUpdateHost;
    std::string GameUpdateHashFiles;
    std::string GameExtractPassword;
    std::string GameExeName = "game.exe";
    std::string GameDirName = "direct";
    std::string GameClientRootLaunchEnabled = "false";
    std::string GameClientRootLaunchFileName = "game";
    std::string GameAutoPath;
    std::string GameSettingsFileName = "marolin.ini";
    std::string GameResolution800 = "manhinh = 0";
    std::string GameResolution1024 = "manhinh = 1";
    std::string TaiGameHint = "Nhấn 'Tải qua trình duyệt' nếu file lớn để dùng trình duyệt nội bộ.";
    // Flag: a broken download keeps its part file and goes on from it.
    std::string GameDownloadResume = "false";
    // Flag: download progress records carry speed and seconds left.
    std::string GameDownloadShowSpeed = "false";
    // Further update hosts, one per line, tried in order for a file the
    // primary host fails to serve.
    std::string GameUpdateMirrors;
    // Further full-download URLs, one per line, likewise.
    std::string GameDownloadMirrors;
    // How many update files download at once, 1 to 8.
    std::string GameUpdateParallel = "1";
    // Flag: block updates fetch only the changed part of the blocks at the
    // edges of a changed stretch.
    std::string GameUpdateFineEdges = "false";

    bool operator==(const AppConfig&) const = default;
};

// JSON key of each field, in table order.
struct AppConfigField {
    const char* key;
    std::string AppConfig::*member;
};
inline constexpr size_t kAppConfigFieldCount = 26;
extern const std::array<AppConfigField, kAppConfigFieldCount> kAppConfigFields;

// All fields under their JSON keys, every value a JSON string.
core::Json appConfigToJson(const AppConfig& c);

// Readers of the record's texts, which keep values exactly as received
// (launcher/config/config_values.cpp).
// `value` without surrounding white space, or `fallback` when that is empty.
std::string defaultString(std::string_view value, std::string_view fallback);
// True exactly for "true", "1", "yes" and "on", in any case and with
// surrounding white space.
bool configFlagEnabled(std::string_view value);

}  // namespace launcher
