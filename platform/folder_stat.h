#pragma once
// Many file-system queries in a row, each made relative to an open handle on
// the file's folder. One implementation file per platform.
#include <string>

namespace platform {

// What a query found at a path, symbolic links followed.
enum class PathKind { none, directory, other };

// Keeps the folder of the previous query open, so a run over paths grouped
// by folder resolves each folder's path once instead of once per file.
// Not thread-safe; one per run.
class FolderStat {
public:
    FolderStat() = default;
    ~FolderStat();
    FolderStat(const FolderStat&) = delete;
    FolderStat& operator=(const FolderStat&) = delete;

    // The kind of `path` ("/"-separated, as cleanPath writes it); `none`
    // when it does not exist or cannot be queried.
    PathKind kindOf(const std::string& path);

private:
    void close();
    std::string folder_;
    int handle_ = -1;
    bool folderMissing_ = false;  // folder_ does not exist, so nothing in it does
};

}  // namespace platform
