#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/single_instance.h"

namespace platform {

namespace {
std::filesystem::path lockPath(std::string_view name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::filesystem::path(runtime) / (std::string(name) + ".lock");
    // Shared temporary folder: one file per user, so users do not block each other.
    return tempDir() / (std::string(name) + "-" + std::to_string(getuid()) + ".lock");
}
}  // namespace

core::Result<SingleInstance> acquireSingleInstance(std::string_view name) {
    auto path = lockPath(name);
    // O_NOFOLLOW: in a shared temporary folder a planted symlink must not
    // make us create or truncate a file elsewhere.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == ELOOP) return SingleInstance{};
        return core::Error("single-instance lock " + path.string() + ": " + std::strerror(errno));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return SingleInstance{};
        return core::Error("single-instance lock " + path.string() + ": " + std::strerror(err));
    }
    SingleInstance held;
    held.acquired = true;
    held.release = [fd]() mutable {
        if (fd >= 0) ::close(fd);  // closing drops the flock
        fd = -1;
    };
    return held;
}

}  // namespace platform
