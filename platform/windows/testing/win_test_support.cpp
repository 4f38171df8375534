#include "platform/windows/testing/win_test_support.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/paths.h"
#include "platform/windows/wide_text.h"

namespace platform::win::testing {

std::filesystem::path freshFolder(const std::string& stem) {
    static int counter = 0;
    auto dir = tempDir() / toPath("tavrin " + stem + " thư mục " + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(++counter));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::filesystem::path testChild() {
    auto exe = executablePath();
    return exe ? exe->parent_path() / "win_test_child.exe" : std::filesystem::path("win_test_child.exe");
}

std::optional<std::string> waitForFile(const std::filesystem::path& file, std::chrono::milliseconds patience) {
    auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> splitEcho(const std::string& bytes) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\0') continue;
        parts.push_back(bytes.substr(start, i - start));
        start = i + 1;
    }
    parts.push_back(bytes.substr(start));
    return parts;
}

}  // namespace platform::win::testing
