/*
 * Turns a suggested name into a path in the folder that is still free. The name is first cut down
 * to one usable element, then tried as it stands, then with a rising number until the lookup finds
 * nothing.
 */
#include "game/drive_browser/download_names.h"

#include <string>

#include "core/path_text.h"

namespace game {

namespace {
bool taken(const std::filesystem::path& p) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symlink still counts as taken.
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec)) ||
           std::filesystem::exists(std::filesystem::symlink_status(core::pathToUtf8(p) + ".wkdownload", ec));
}
}  // namespace

std::filesystem::path uniqueDownloadPath(const std::filesystem::path& folder, std::string_view suggested) {
    std::string name(suggested);
    auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20) c = '_';
    if (name.empty() || name == "." || name == "..") name = "download";

    auto candidate = folder / name;
    if (!taken(candidate)) return candidate;
    // "game.zip" -> "game (1).zip"; a leading dot is part of the stem.
    auto dot = name.find_last_of('.');
    // The last dot decides the split: "a.tar.gz" becomes "a.tar (1).gz", and "README" becomes
    // "README (1)".
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    const std::string stem = name.substr(0, dot), ext = name.substr(dot);
    for (int n = 1;; ++n) {
        candidate = folder / (stem + " (" + std::to_string(n) + ")" + ext);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace game
