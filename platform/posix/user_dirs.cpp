#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/user_dirs.h"

namespace platform {

std::filesystem::path userSpecialDir(std::string_view key, std::string_view fallbackName) {
    const auto home = homeDir();
    std::filesystem::path configHome;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') configHome = xdg;
    else if (!home.empty()) configHome = home / ".config";
    if (!configHome.empty()) {
        std::ifstream in(configHome / "user-dirs.dirs");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            if (auto dir = userDirFromFile(text.str(), key, home)) return *dir;
        }
    }
    if (home.empty()) return {};
    return home / std::string(fallbackName);
}

}  // namespace platform
