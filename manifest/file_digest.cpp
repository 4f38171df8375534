#include "manifest/file_digest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/file_error.h"
#include "core/file_open.h"
#include "core/path_text.h"
#include "core/sha256.h"
#include "manifest/sha256_twin.h"

namespace fs = std::filesystem;

namespace game {

namespace {

// Reads go in chunks of whole blocks, at least this many bytes: small enough
// for a core's cache between the read and the hashing, large enough that
// handing one to the helper costs nothing beside its hashing.
constexpr size_t kMinChunk = size_t(256) << 10;
// Chunks in memory at once: the one being read and those the helper holds.
constexpr size_t kSlots = 4;
// When this many chunks wait for the helper, the reader sums the next one's
// blocks itself (the helper's core is busy with something else).
constexpr size_t kBacklog = 2;

StrongSum strongFrom(const std::array<uint8_t, 32>& digest) {
    StrongSum s;
    std::memcpy(s.data(), digest.data(), s.size());
    return s;
}

// Hashing on the SHA extensions, two hashes at a time (manifest/sha256_twin.h).
struct TwinMethod {
    using Whole = Sha256Stream;
    static void whole(Whole& file, const uint8_t* data, size_t size) { file.update(data, size); }
    static std::array<uint8_t, 32> digest(Whole& file) { return file.digest(); }

    // The file's hash and its blocks' sums in one pass over the bytes.
    static void wholeAndBlocks(Whole& file, BlockIndexFile& e, uint64_t first, const uint8_t* data, size_t size) {
        for (size_t at = 0; at < size; at += e.blockSize) {
            const size_t len = std::min<size_t>(e.blockSize, size - at);
            Sha256Stream block;
            WindowSums sums;
            Sha256Stream::updateBoth(file, block, data + at, len, &sums);
            e.blocks[first + at / e.blockSize] = {sums.weak(), strongFrom(block.digest())};
        }
    }

    // The blocks' sums, two blocks side by side.
    static void blocks(BlockIndexFile& e, uint64_t first, const uint8_t* data, size_t size) {
        size_t at = 0;
        for (; at + e.blockSize < size; at += 2 * size_t(e.blockSize)) {
            const size_t second = std::min<size_t>(e.blockSize, size - at - e.blockSize);
            Sha256Stream a, b;
            WindowSums sumsA, sumsB;
            // The pair runs over the second block's length; the first's rest follows alone.
            Sha256Stream::updatePair(a, data + at, sumsA, b, data + at + e.blockSize, sumsB, second);
            const uint8_t* restA = data + at + second;
            a.update(restA, e.blockSize - second);
            for (size_t i = 0; i < e.blockSize - second; ++i) {
                sumsA.a += restA[i];
                sumsA.b += sumsA.a;
            }
            e.blocks[first + at / e.blockSize] = {sumsA.weak(), strongFrom(a.digest())};
            e.blocks[first + at / e.blockSize + 1] = {sumsB.weak(), strongFrom(b.digest())};
        }
        if (at < size) {
            const size_t len = size - at;
            Sha256Stream block;
            block.update(data + at, len);
            e.blocks[first + at / e.blockSize] = {weakBlockSum(data + at, len), strongFrom(block.digest())};
        }
    }
};

// The same through the platform's SHA-256, one hash at a time.
struct PlainMethod {
    using Whole = core::Sha256;
    static void whole(Whole& file, const uint8_t* data, size_t size) { file.update(data, size); }
    static std::array<uint8_t, 32> digest(Whole& file) { return file.digest(); }
    static void wholeAndBlocks(Whole& file, BlockIndexFile& e, uint64_t first, const uint8_t* data, size_t size) {
        file.update(data, size);
        blocks(e, first, data, size);
    }
    static void blocks(BlockIndexFile& e, uint64_t first, const uint8_t* data, size_t size) {
        for (size_t at = 0; at < size; at += e.blockSize) {
            const size_t len = std::min<size_t>(e.blockSize, size - at);
            e.blocks[first + at / e.blockSize] = {weakBlockSum(data + at, len), strongBlockSum(data + at, len)};
        }
    }
};

// Whether the helper gets the block sums of the next stretch of a file.
// Sharing wins when the other core is free: the calling thread then only
// hashes the file, about one hash's time. With that core busy (other
// programs, other files) one thread doing both hashes in one pass costs
// less in all. Which holds changes while a large file is read, so the two
// ways are timed on a stretch each now and then, and the faster one serves
// the stretches in between.
class ShareChooser {
public:
    bool share(uint64_t offset) {
        if (offset < stretchEnd_) return sharing_;
        const auto now = std::chrono::steady_clock::now();
        if (stretch_ > 0) {
            const double took = std::chrono::duration<double>(now - stretchStart_).count();
            if (stretch_ % kRound == 1) sharedTook_ = took;
            if (stretch_ % kRound == 2) preferShared_ = sharedTook_ <= took;
        }
        // Each round: one stretch shared, one not, then the faster way.
        const uint64_t inRound = stretch_ % kRound;
        sharing_ = inRound == 0 ? true : inRound == 1 ? false : preferShared_;
        ++stretch_;
        stretchStart_ = now;
        stretchEnd_ = offset + kStretch;
        return sharing_;
    }

private:
    static constexpr uint64_t kStretch = uint64_t(16) << 20;
    static constexpr uint64_t kRound = 8;
    uint64_t stretch_ = 0, stretchEnd_ = 0;
    bool sharing_ = true, preferShared_ = true;
    double sharedTook_ = 0;
    std::chrono::steady_clock::time_point stretchStart_;
};

// Reads the file on the calling thread, which hashes the whole file as it
// goes (that hash is sequential); the chunks' block sums go to a helper
// thread, unless it is behind or ShareChooser finds one thread faster, and
// then the calling thread works them out in the same pass as the
// whole-file hash.
template <class Method>
class Digester {
public:
    Digester(std::FILE* file, const fs::path& path, BlockIndexFile& entry, uint64_t toSum, bool helper)
        : file_(file), path_(path), entry_(entry), toSum_(toSum),
          chunkSize_(std::max<size_t>(kMinChunk, entry.blockSize)) {
        for (auto& s : slots_) s.data.reset(new uint8_t[chunkSize_]);
        if (toSum_ > 0 && helper) helper_ = std::thread([this] { helpLoop(); });
    }
    ~Digester() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
        if (helper_.joinable()) helper_.join();
    }

    // The file's SHA-256; `offset` ends as the number of bytes read. Reads
    // stop at toSum once, so no chunk holds bytes on both sides of it.
    core::Result<std::array<uint8_t, 32>> run(uint64_t& offset) {
        for (;;) {
            Slot& slot = freeSlot();
            size_t want = chunkSize_;
            if (offset < toSum_) want = static_cast<size_t>(std::min<uint64_t>(chunkSize_, toSum_ - offset));
            const size_t got = std::fread(slot.data.get(), 1, want, file_);
            if (got < want && std::ferror(file_)) return core::fileErrorFromErrno("read", path_);
            if (got > 0 && offset < toSum_) {
                const uint64_t first = offset / entry_.blockSize;
                if (helper_.joinable() && chooser_.share(offset) && handOver(slot, got, first))
                    Method::whole(whole_, slot.data.get(), got);
                else
                    Method::wholeAndBlocks(whole_, entry_, first, slot.data.get(), got);
            } else if (got > 0) {
                Method::whole(whole_, slot.data.get(), got);
            }
            offset += got;
            if (got < want) break;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && !helping_; });
        return Method::digest(whole_);
    }

private:
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        uint64_t firstBlock = 0;
        bool busy = false;  // with the helper
    };

    // The helper holds at most kBacklog + 1 slots, so one is always free.
    Slot& freeSlot() {
        std::unique_lock lock(mutex_);
        Slot* free = nullptr;
        changed_.wait(lock, [&] {
            for (auto& s : slots_)
                if (!s.busy) free = &s;
            return free != nullptr;
        });
        return *free;
    }

    // Queues the chunk's blocks for the helper; false when it is behind.
    bool handOver(Slot& slot, size_t size, uint64_t firstBlock) {
        {
            std::lock_guard lock(mutex_);
            if (queue_.size() >= kBacklog) return false;
            slot.size = size;
            slot.firstBlock = firstBlock;
            slot.busy = true;
            queue_.push_back(&slot);
        }
        changed_.notify_all();
        return true;
    }

    void helpLoop() {
        for (;;) {
            Slot* slot;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return closed_ || !queue_.empty(); });
                if (queue_.empty()) return;
                slot = queue_.front();
                queue_.pop_front();
                helping_ = true;
            }
            Method::blocks(entry_, slot->firstBlock, slot->data.get(), slot->size);
            {
                std::lock_guard lock(mutex_);
                slot->busy = false;
                helping_ = false;
            }
            changed_.notify_all();
        }
    }

    std::FILE* file_;
    const fs::path& path_;
    BlockIndexFile& entry_;
    const uint64_t toSum_;
    const size_t chunkSize_;
    typename Method::Whole whole_;
    ShareChooser chooser_;
    Slot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Slot*> queue_;
    bool helping_ = false, closed_ = false;
    std::thread helper_;
};

}  // namespace

core::Result<FileDigest> digestFile(const fs::path& path, std::optional<int64_t> blockedSize, DigestMethod method,
                                    DigestThreads threads) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(core::openFile(path, "rb"), &std::fclose);
    if (!file) return core::fileErrorFromErrno("open", path);

    // Without blocks to sum, the whole file is hashed as bytes past toSum.
    const uint64_t toSum = blockedSize ? static_cast<uint64_t>(std::max<int64_t>(*blockedSize, 0)) : 0;
    BlockIndexFile entry;
    entry.size = static_cast<int64_t>(toSum);
    entry.blockSize = blockSizeFor(entry.size);
    entry.blocks.assign((toSum + entry.blockSize - 1) / entry.blockSize, {});

    uint64_t offset = 0;
    const bool twin = method == DigestMethod::Fastest && sha256TwinAvailable();
    const bool helper = threads == DigestThreads::Timed;
    auto digest = twin ? Digester<TwinMethod>(file.get(), path, entry, toSum, helper).run(offset)
                       : Digester<PlainMethod>(file.get(), path, entry, toSum, helper).run(offset);
    if (!digest) return digest.error();

    FileDigest out;
    out.sha256 = core::toHexUpper(digest->data(), digest->size());
    if (blockedSize) {
        if (offset < toSum)
            out.blockError = core::Error("file thay đổi khi đang đọc: " + core::pathToUtf8(path));
        else if (offset == toSum)
            out.blocks = std::move(entry);
    }
    return out;
}

}  // namespace game
