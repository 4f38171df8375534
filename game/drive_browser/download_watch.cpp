/*
 * Finds a finished download by polling a folder. A caller resolves the folder, takes a snapshot
 * before the browser window opens, then blocks in the wait. Each look drops folders, snapshot
 * entries and files older than the start time, and follows the size of each remaining archive
 * until it stops changing. The wait runs on the calling thread, and cancelling the token cuts its
 * sleep short.
 */
#include "game/drive_browser/download_watch.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "core/part_file_download.h"
#include "core/path_text.h"
#include "core/text.h"
#include "game/extract.h"
#include "platform/user_dirs.h"

namespace game {

namespace {

struct SeenFile {
    int64_t size = 0;
    int stableHits = 0;
};

// Wakes on the token; answers false when it ended before `until`.
class Ticker {
public:
    explicit Ticker(const core::CancelToken& token)
        : reg_(token.onCancel([this] {
              std::lock_guard<std::mutex> lock(mu_);
              cancelled_ = true;
              cv_.notify_all();
          })) {}
    bool sleepUntil(std::chrono::steady_clock::time_point until) {
        std::unique_lock<std::mutex> lock(mu_);
        // The predicate covers spurious wake-ups and a cancellation that arrived between two
        // sleeps: in that case the wait returns at once.
        cv_.wait_until(lock, until, [this] { return cancelled_; });
        return !cancelled_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool cancelled_ = false;
    // Must stay the last member: it is then built after, and destroyed before, the lock, condition
    // and flag that its callback uses.
    core::CancelToken::Registration reg_;
};

}  // namespace

core::Result<std::filesystem::path> userDownloadsDir() {
    auto dir = platform::userSpecialDir("DOWNLOAD", "Downloads");
    if (dir.empty()) return core::Error("không tìm thấy thư mục Downloads");
    // WebKit does not make the folder; without it downloads land in $HOME.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // This call overwrites `ec`, so the message tells why the folder cannot be examined, not why
    // creating it failed. "not a folder" is left for a path that exists as something else.
    if (!std::filesystem::is_directory(dir, ec))
        return core::Error("stat " + core::pathToUtf8(dir) + ": " + (ec ? ec.message() : "not a folder"));
    return dir;
}

std::set<std::filesystem::path> snapshotFiles(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_directory(typeEc)) out.insert(it->path());
    }
    return out;
}

bool isPartialDownloadName(std::string_view name) {
    std::string lower = core::toLower(name);
    for (const char* suffix : {".crdownload", ".tmp", ".partial", ".wkdownload"})
        if (core::endsWith(lower, suffix)) return true;
    return false;
}

core::Result<std::filesystem::path> waitDownloadedFile(
    const core::CancelToken& token, const std::filesystem::path& folder,
    const std::set<std::filesystem::path>& snapshot, std::filesystem::file_time_type since,
    const std::function<void(const std::string& message, int64_t size)>& progress, WatchTiming timing) {
    using Clock = std::chrono::steady_clock;
    Ticker ticker(token);
    const auto giveUpAt = Clock::now() + timing.giveUp;
    auto nextTick = Clock::now() + timing.tick;
    std::map<std::filesystem::path, SeenFile> seen;
    for (;;) {
        // If the next tick would not come before the deadline, the sleep ends at the deadline and
        // the call fails without another look. With a 20 ms tick and a 200 ms limit that makes at
        // most nine looks.
        bool timedOut = nextTick >= giveUpAt;
        if (!ticker.sleepUntil(timedOut ? giveUpAt : nextTick)) return core::Error(kWatchStopped);
        if (timedOut) return core::Error(kWatchTimedOut);
        nextTick += timing.tick;

        std::vector<std::filesystem::directory_entry> entries;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        // Directory order is unspecified; sorting fixes which archive wins when two become ready
        // in the same look.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        for (const auto& entry : entries) {
            std::error_code infoEc;
            // Paths are compared as spelled, so the snapshot must be taken with the same `folder`
            // value.
            if (entry.is_directory(infoEc) || snapshot.count(entry.path())) continue;
            auto modified = entry.last_write_time(infoEc);
            if (infoEc || modified < since) continue;
            auto size = static_cast<int64_t>(entry.file_size(infoEc));
            if (infoEc) continue;
            const std::string name = core::pathToUtf8(entry.path().filename());
            if (isPartialDownloadName(name)) {
                if (progress) progress("Trình duyệt nội bộ đang tải file...", -1);
            } else if (isArchive(name)) {
                auto& s = seen[entry.path()];
                // The first look at a 1024-byte file differs from the initial 0 and sets the count
                // to 0; three equal looks raise it to 3, so the fourth look accepts it. An empty
                // file resets the count every time.
                if (size == s.size && size > 0) {
                    ++s.stableHits;
                } else {
                    s.size = size;
                    s.stableHits = 0;
                }
                if (progress) progress("Đang tải qua trình duyệt nội bộ: " + core::fmtBytes(size), size);
                if (s.stableHits >= timing.stableLooks) return entry.path();
            }
        }
    }
}

}  // namespace game
