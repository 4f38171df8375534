#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_error.h"
#include "core/sha256.h"
#include "platform/random.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

core::Status writeAll(int fd, std::string_view bytes, const fs::path& file) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return core::fileErrorFromErrno("write", file);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return std::nullopt;
}

// Writes `bytes` to a new file beside `path`, named so no other writer can
// pick the same name (hidden, with a random part), and flushes it to the
// disk; answers its name. Nothing is left behind on failure.
core::Result<fs::path> writeTemporary(const fs::path& path, std::string_view bytes, fs::perms perms) {
    auto random = secureRandomBytes(8);
    if (!random) return random.error();
    std::string name(1, '.');
    name.append(path.filename().string()).append(1, '.');
    name.append(core::toHex(reinterpret_cast<const unsigned char*>(random->data()), random->size())).append(".tmp");
    const fs::path tmp = path.parent_path() / name;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(perms));
    if (fd < 0) return core::fileErrorFromErrno("create", tmp);
    core::Status err = writeAll(fd, bytes, tmp);
    if (!err && ::fsync(fd) != 0) err = core::fileErrorFromErrno("fsync", tmp);
    // A network file system may report a failed write only here.
    if (::close(fd) != 0 && !err) err = core::fileErrorFromErrno("close", tmp);
    if (err) {
        ::unlink(tmp.c_str());
        return *err;
    }
    return tmp;
}

// Makes the new name itself survive a crash. Best effort: some file systems
// cannot flush a folder, and the file is already whole either way.
void syncFolderOf(const fs::path& path) {
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

core::Status replaceFileAtomically(const fs::path& path, std::string_view bytes) {
    auto tmp = writeTemporary(path, bytes, static_cast<fs::perms>(0666));
    if (!tmp) return tmp.error();
    if (::rename(tmp->c_str(), path.c_str()) != 0) {
        auto err = core::fileErrorFromErrno("rename", path);
        ::unlink(tmp->c_str());
        return err;
    }
    syncFolderOf(path);
    return std::nullopt;
}

core::Result<bool> createFileAtomically(const fs::path& path, std::string_view bytes, fs::perms perms) {
    auto tmp = writeTemporary(path, bytes, perms);
    if (!tmp) return tmp.error();
    // link() never replaces its target, on network file systems too.
    const int linked = ::link(tmp->c_str(), path.c_str());
    const int linkErrno = errno;
    ::unlink(tmp->c_str());
    if (linked != 0) {
        if (linkErrno == EEXIST) return false;
        errno = linkErrno;
        return core::fileErrorFromErrno("link", path);
    }
    syncFolderOf(path);
    return true;
}

}  // namespace platform
