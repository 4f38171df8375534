#include "launcher/config/config_file_search.h"

#include <system_error>
#include <vector>

#include "launcher/config/places.h"

namespace launcher {

std::filesystem::path findConfigFile(const std::string& fileName) {
    namespace fs = std::filesystem;
    const fs::path nextToExe = exeDir() / fileName;
    std::vector<fs::path> candidates{nextToExe};
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec && !cwd.empty()) {
        candidates.push_back(cwd / fileName);
        candidates.push_back(cwd / ".." / "release" / fileName);
        candidates.push_back(cwd / "release" / fileName);
    }
    for (const auto& candidate : candidates) {
        std::error_code existsError;
        if (!fs::exists(candidate, existsError)) continue;
        std::error_code absError;
        fs::path absolute = fs::absolute(candidate, absError);
        return (absError ? candidate : absolute).lexically_normal();
    }
    return nextToExe;
}

}  // namespace launcher
