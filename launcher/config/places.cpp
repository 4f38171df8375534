#include "launcher/config/places.h"

#include <system_error>

#include "platform/paths.h"

namespace launcher {

std::filesystem::path userDataDir() {
    std::filesystem::path base = platform::userDataBase();
    if (base.empty()) base = platform::tempDir();
    std::filesystem::path dir = base / "Tavrin";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::filesystem::path exeDir() {
    if (auto exe = platform::executablePath(); exe && exe->has_parent_path()) return exe->parent_path();
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : cwd;
}

}  // namespace launcher
