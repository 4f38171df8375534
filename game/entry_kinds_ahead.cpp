#include "game/entry_kinds_ahead.h"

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
    stop_.store(true);
    consumed_.fetch_add(1);  // a helper waiting for room sees the change
    consumed_.notify_all();
    helper_.join();
}

void EntryKindsAhead::run() {
    platform::FolderStat folders;
    UpdateManifestCursor cursor(manifest_);
    const auto ahead = static_cast<int64_t>(ring_.size());
    int64_t ordinal = 0;
    std::string path;
    for (UpdateItem item; cursor.next(item); ++ordinal) {
        for (int64_t room = consumed_.load(std::memory_order_acquire); ordinal - room >= ahead;
             room = consumed_.load(std::memory_order_acquire)) {
            if (stop_.load()) return;
            produced_.store(ordinal, std::memory_order_release);
            produced_.notify_all();
            consumed_.wait(room);
        }
        if (stop_.load(std::memory_order_relaxed)) return;
        platform::PathKind kind = platform::PathKind::none;
        if (skipped_.empty() || !skipped_.count(item.RelPath)) {
            path = joinCleanUpdatePath(cleanRoot_, item.RelPath);
            kind = folders.kindOf(path);
        }
        ring_[static_cast<size_t>(ordinal) % ring_.size()] = static_cast<uint8_t>(kind);
        if ((ordinal + 1) % kBatch == 0) {
            produced_.store(ordinal + 1, std::memory_order_release);
            produced_.notify_all();
        }
    }
    finished_.store(true);
    produced_.store(ordinal, std::memory_order_release);
    produced_.notify_all();
}

platform::PathKind EntryKindsAhead::kindOf(int64_t ordinal) {
    for (int64_t done = produced_.load(std::memory_order_acquire); done <= ordinal;
         done = produced_.load(std::memory_order_acquire)) {
        // Past the helper's last entry (the two passes read the same text,
        // so this does not happen): nothing was found for it.
        if (finished_.load() && produced_.load(std::memory_order_acquire) <= ordinal) return platform::PathKind::none;
        produced_.wait(done);
    }
    const auto kind = static_cast<platform::PathKind>(ring_[static_cast<size_t>(ordinal) % ring_.size()]);
    if (ordinal + 1 - lastConsumed_ >= kBatch) {
        lastConsumed_ = ordinal + 1;
        consumed_.store(lastConsumed_, std::memory_order_release);
        consumed_.notify_all();
    }
    return kind;
}

}  // namespace game
