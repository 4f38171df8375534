#include <windows.h>

#include "platform/folder_stat.h"
#include "platform/windows/wide_text.h"

namespace platform {

// Windows resolves each path through its own handle cache; one attribute
// query per path is already the cheap form, so no folder is kept open here.

FolderStat::~FolderStat() { close(); }

void FolderStat::close() {
    handle_ = -1;
    folder_.clear();
    folderMissing_ = false;
}

PathKind FolderStat::kindOf(const std::string& path) {
    DWORD attributes = GetFileAttributesW(win::widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::none;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::directory : PathKind::other;
}

}  // namespace platform
