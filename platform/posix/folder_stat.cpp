#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_stat.h"

namespace platform {

namespace {

PathKind kindOf(int rc, const struct stat& st) {
    if (rc != 0) return PathKind::none;
    return S_ISDIR(st.st_mode) ? PathKind::directory : PathKind::other;
}

}  // namespace

FolderStat::~FolderStat() { close(); }

void FolderStat::close() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    folder_.clear();
}

PathKind FolderStat::kindOf(const std::string& path) {
    struct stat st {};
    size_t slash = path.rfind('/');
    // A bare name, or the root itself: nothing to keep open.
    if (slash == std::string::npos || slash + 1 == path.size())
        return platform::kindOf(::stat(path.c_str(), &st), st);
    std::string_view folder(path.data(), slash == 0 ? 1 : slash);
    if (handle_ < 0 || folder != folder_) {
        close();
        handle_ = ::open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // A missing folder holds nothing; any other failure falls back to
        // the full path.
        if (handle_ < 0) return platform::kindOf(::stat(path.c_str(), &st), st);
        folder_ = folder;
    }
    return platform::kindOf(::fstatat(handle_, path.c_str() + slash + 1, &st, 0), st);
}

}  // namespace platform
