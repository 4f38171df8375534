#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/file_mode.h"

namespace platform {

std::filesystem::perms newFilePerms() {
    // The mask is read from the process status: setting it to read it back
    // would change it for a moment for every thread.
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    }
    return static_cast<std::filesystem::perms>(0666 & ~mask);
}

}  // namespace platform
