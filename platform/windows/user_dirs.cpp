#include "platform/user_dirs.h"

#include "platform/paths.h"
#include "platform/windows/known_folders.h"

namespace platform {

std::filesystem::path userSpecialDir(std::string_view key, std::string_view fallbackName) {
    std::filesystem::path dir;
    if (key == "DESKTOP") dir = win::knownFolder(win::KnownFolder::Desktop);
    else if (key == "DOWNLOAD") dir = win::knownFolder(win::KnownFolder::Downloads);
    if (!dir.empty()) return dir;
    const auto home = homeDir();
    if (home.empty()) return {};
    return home / std::string(fallbackName);
}

}  // namespace platform
