#pragma once
// Watching the user's Downloads folder for the archive a browser window
// saves: the folder, its snapshot, and the wait for a finished download.
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/cancel.h"
#include "core/error.h"

namespace game {

inline constexpr const char* kWatchTimedOut = "Hết thời gian chờ file tải từ trình duyệt nội bộ";
inline constexpr const char* kWatchStopped = "Đã dừng cập nhật";

// The user's Downloads folder ($XDG_DOWNLOAD_DIR of the user-dirs file, else
// $HOME/Downloads), created when missing. Fails with
// "không tìm thấy thư mục Downloads" when the home folder is unknown.
core::Result<std::filesystem::path> userDownloadsDir();

// Full paths of the folder's entries that are not folders (not recursive);
// an unreadable folder gives an empty set.
std::set<std::filesystem::path> snapshotFiles(const std::filesystem::path& folder);

// Whether a name is a download still being written by a browser
// (".crdownload", ".tmp", ".partial", ".wkdownload", any letter case).
bool isPartialDownloadName(std::string_view name);

struct WatchTiming {
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds giveUp{30 * 60 * 1000};
    int stableLooks = 3;
};

// Looks at `folder` once per tick until an archive that is not in
// `snapshot`, was modified no earlier than `since`, and kept the same size
// above 0 for `stableLooks` looks after the first; answers its path. Partial
// downloads and archive sizes are reported through `progress` (the message,
// and the size in bytes or -1). Fails with "Hết thời gian chờ file tải từ
// trình duyệt nội bộ" after `giveUp`, or "Đã dừng cập nhật" when `token` ends.
core::Result<std::filesystem::path> waitDownloadedFile(
    const core::CancelToken& token, const std::filesystem::path& folder,
    const std::set<std::filesystem::path>& snapshot, std::filesystem::file_time_type since,
    const std::function<void(const std::string& message, int64_t size)>& progress, WatchTiming timing = {});

}  // namespace game
