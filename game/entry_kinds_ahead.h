#pragma once
// The kinds of the manifest entries' local files, queried on a helper thread
// a stretch ahead of the check that reads them, so the check's own pass
// (parsing, records, answer) and the file-system queries run side by side.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/folder_stat.h"

namespace game {

class EntryKindsAhead {
public:
    // `manifest` and `skipped` must outlive this object. Entries whose path
    // is in `skipped` are passed over (the check queries those itself);
    // every other entry's local path is cleanRoot + "/" + its path.
    EntryKindsAhead(std::string_view manifest, std::string cleanRoot, const std::set<std::string>& skipped);
    // The set is read until the end: a temporary would not live that long.
    EntryKindsAhead(std::string_view, std::string, const std::set<std::string>&&) = delete;
    ~EntryKindsAhead();
    EntryKindsAhead(const EntryKindsAhead&) = delete;
    EntryKindsAhead& operator=(const EntryKindsAhead&) = delete;

    // The kind found for the entry at `ordinal` (its place among the
    // manifest's usable lines). Ordinals are asked for in ascending order,
    // not necessarily every one; a skipped entry answers `none`.
    platform::PathKind kindOf(int64_t ordinal);

private:
    void run();

    const std::string_view manifest_;
    const std::string cleanRoot_;
    const std::set<std::string>& skipped_;
    // Entry i's answer lives in ring_[i % ring_.size()] from the moment
    // produced_ passes i until consumed_ passes it. The two sides meet under
    // mu_ once per batch, not per entry. (A condition variable, not
    // std::atomic::wait: MinGW's libstdc++ 12 can lose that wake-up.)
    std::vector<uint8_t> ring_;
    std::mutex mu_;
    std::condition_variable changed_;
    int64_t produced_ = 0;   // guarded by mu_
    int64_t consumed_ = 0;   // guarded by mu_
    bool finished_ = false;  // guarded by mu_: produced_ is final
    std::atomic<bool> stop_{false};
    int64_t available_ = 0;     // reader side only: produced_ as last seen
    int64_t lastConsumed_ = 0;  // reader side only
    std::thread helper_;
};

}  // namespace game
