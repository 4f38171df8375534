#include <errno.h>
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
    folderMissing_ = false;
}

PathKind FolderStat::kindOf(const std::string& path) {
    struct stat st {};
    size_t slash = path.rfind('/');
    // A bare name, or the root itself: nothing to keep open.
    if (slash == std::string::npos || slash + 1 == path.size())
        return platform::kindOf(::stat(path.c_str(), &st), st);
    std::string_view folder(path.data(), slash == 0 ? 1 : slash);
    if (folder != folder_ || (handle_ < 0 && !folderMissing_)) {
        close();
        handle_ = ::open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (handle_ < 0) {
            // A missing folder holds nothing: the paths after this one in
            // the same folder are answered without asking again (a fresh
            // install lists whole folders the player does not have yet).
            // Any other failure falls back to the full path.
            if (errno != ENOENT && errno != ENOTDIR) return platform::kindOf(::stat(path.c_str(), &st), st);
            folderMissing_ = true;
        }
        folder_ = folder;
    }
    if (folderMissing_) return PathKind::none;
    return platform::kindOf(::fstatat(handle_, path.c_str() + slash + 1, &st, 0), st);
}

}  // namespace platform
