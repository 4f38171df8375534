/*
 * Works out per-user and system locations from environment variables, /proc and the host name
 * call. A value that cannot be found comes back empty or as nullopt, except in tempDir(), which
 * falls back to /tmp.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <system_error>

#include "platform/paths.h"

namespace platform {

namespace {
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
}  // namespace

std::filesystem::path homeDir() { return env("HOME"); }

std::filesystem::path userDataBase() {
    std::string xdg = env("XDG_DATA_HOME");
    // The XDG spec says relative values are invalid and must be ignored.
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    std::string home = env("HOME");
    // HOME=/home/u gives /home/u/.local/share; without HOME the result is an empty path.
    if (!home.empty()) return std::filesystem::path(home) / ".local" / "share";
    return {};
}

std::filesystem::path tempDir() {
    std::string t = env("TMPDIR");
    return t.empty() ? std::filesystem::path("/tmp") : std::filesystem::path(t);
}

std::optional<std::filesystem::path> executablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

std::string hostName() {
    char buf[HOST_NAME_MAX + 1] = {};
    // The size passed is one less than the buffer, so the last byte stays zero and ends the
    // string.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return std::string(buf);
}

}  // namespace platform
