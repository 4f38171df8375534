#include "game/entry_kinds_ahead.h"

#include <algorithm>

#include "manifest/manifest_reader.h"
#include "manifest/update_paths.h"

namespace game {

namespace {

// How far the helper may run ahead, and how many answers it (and the reader)
// hand over at a time: one wake-up per batch, not per entry.
constexpr size_t kAhead = size_t(1) << 16;
constexpr int64_t kBatch = 256;

}  // namespace

EntryKindsAhead::EntryKindsAhead(std::string_view manifest, std::string cleanRoot,
                                 const std::set<std::string>& skipped)
    : manifest_(manifest), cleanRoot_(std::move(cleanRoot)), skipped_(skipped), ring_(kAhead) {
    helper_ = std::thread([this] { run(); });
}

EntryKindsAhead::~EntryKindsAhead() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_.store(true);
    }
    changed_.notify_all();
    helper_.join();
}

void EntryKindsAhead::run() {
    platform::FolderStat folders;
    UpdateManifestCursor cursor(manifest_);
    const auto ahead = static_cast<int64_t>(ring_.size());
    int64_t ordinal = 0;
    std::string path;
    for (UpdateItem item; cursor.next(item); ++ordinal) {
        if (ordinal % kBatch == 0 && ordinal > 0) {
            // Hand the last batch over, then wait for room for the next one.
            std::unique_lock<std::mutex> lock(mu_);
            produced_ = ordinal;
            changed_.notify_all();
            changed_.wait(lock, [&] { return stop_.load() || ordinal + kBatch - consumed_ <= ahead; });
        }
        if (stop_.load(std::memory_order_relaxed)) return;
        platform::PathKind kind = platform::PathKind::none;
        if (skipped_.empty() || !skipped_.count(item.RelPath)) {
            path = joinCleanUpdatePath(cleanRoot_, item.RelPath);
            kind = folders.kindOf(path);
        }
        ring_[static_cast<size_t>(ordinal) % ring_.size()] = static_cast<uint8_t>(kind);
    }
    {
        std::lock_guard<std::mutex> lock(mu_);
        produced_ = ordinal;
        finished_ = true;
    }
    changed_.notify_all();
}

platform::PathKind EntryKindsAhead::kindOf(int64_t ordinal) {
    if (ordinal >= available_) {
        std::unique_lock<std::mutex> lock(mu_);
        // Nothing before `ordinal` is asked for again: all of that room is
        // free. (The check skips the entries it hashes itself, possibly more
        // than the helper may run ahead; without this the two would wait
        // for each other.)
        lastConsumed_ = consumed_ = std::max(consumed_, ordinal);
        changed_.notify_all();
        changed_.wait(lock, [&] { return produced_ > ordinal || finished_; });
        available_ = produced_;
        // Past the helper's last entry (the two passes read the same text,
        // so this does not happen): nothing was found for it.
        if (available_ <= ordinal) return platform::PathKind::none;
    }
    const auto kind = static_cast<platform::PathKind>(ring_[static_cast<size_t>(ordinal) % ring_.size()]);
    if (ordinal + 1 - lastConsumed_ >= kBatch) {
        lastConsumed_ = ordinal + 1;
        {
            std::lock_guard<std::mutex> lock(mu_);
            consumed_ = lastConsumed_;
        }
        changed_.notify_all();
    }
    return kind;
}

}  // namespace game
