#include "manifest/file_digest.h"

#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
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
// Chunks in memory at once.
constexpr size_t kSlots = 6;
// Chunks between two questions whether a core is free for the helper.
constexpr uint64_t kAskEvery = 16;
// Chunks the helper keeps read ahead of the whole-file hash.
constexpr size_t kReadAhead = 2;
// When more chunks than this wait for their block sums, the calling thread
// sums the next one's blocks itself (the helper's core is busy elsewhere).
constexpr size_t kBacklog = 3;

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
            sumsA.add(restA, e.blockSize - second);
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

// Reads a file chunk by chunk; each chunk has two jobs: its part of the
// whole-file hash, which is sequential and done by the calling thread in
// file order, and its blocks' sums, which either thread may do. Reading is
// a job of its own that whichever thread is free takes (one read at a
// time, in file order), so with the helper reading ahead and summing, the
// calling thread does little but hash the file, as a plain hashing program
// does, and the helper's share (reading and the block sums two at a time)
// costs about as much. When the helper falls behind (its core busy with
// other work) the calling thread takes a chunk's hash and sums in one
// pass, the cheapest way for one thread; without a helper it does that for
// every chunk.
template <class Method>
class Digester {
public:
    Digester(std::FILE* file, const fs::path& path, BlockIndexFile& entry, uint64_t toSum, bool helper,
             const CoreIsFree& coreIsFree)
        : file_(file), path_(path), entry_(entry), toSum_(toSum),
          chunkSize_(std::max<size_t>(kMinChunk, entry.blockSize)), hasHelper_(toSum > 0 && helper),
          coreIsFree_(coreIsFree) {
        for (auto& s : slots_) s.data.reset(new uint8_t[chunkSize_]);
        if (hasHelper_) helper_ = std::thread([this] { helpLoop(); });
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
        std::unique_lock lock(mutex_);
        for (;;) {
            if (error_) return *error_;
            if (hasHelper_ && coreIsFree_ && nextWhole_ % kAskEvery == 0 && askedAt_ != nextWhole_) {
                askedAt_ = nextWhole_;
                lock.unlock();
                const bool free = coreIsFree_();
                lock.lock();
                if (solo_ == free) {
                    solo_ = !free;
                    changed_.notify_all();
                }
            }
            if (Slot* next = nextForWhole()) {
                // Sum the blocks too when the helper stands aside or is
                // behind by more than the chunks it is working on and
                // reading ahead.
                const bool both =
                    next->blocksPending && (!hasHelper_ || solo_ || pendingBlocks_ > kBacklog);
                if (both) takeBlocks(*next);
                next->wholeRunning = true;
                lock.unlock();
                if (both)
                    Method::wholeAndBlocks(whole_, entry_, next->firstBlock(entry_), next->data.get(), next->size);
                else
                    Method::whole(whole_, next->data.get(), next->size);
                lock.lock();
                next->wholeRunning = false;
                next->wholeDone = true;
                ++nextWhole_;
                if (both) next->blocksRunning = false;
                release(*next);
            } else if (Slot* slot = readable()) {
                read(*slot, lock);
            } else if (Slot* slot = oldestPendingBlocks()) {
                sumBlocks(*slot, lock);
            } else if (ended_ && !reading_ && nextWhole_ == readSeq_ && !anyBlocksRunning()) {
                offset = readOffset_;
                return Method::digest(whole_);
            } else {
                changed_.wait(lock);
            }
        }
    }

private:
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        uint64_t offset = 0;  // of the chunk's first byte in the file
        uint64_t seq = 0;     // the chunk's place among those read
        bool inUse = false;   // taken for a read, or holding a chunk with work left
        bool filled = false;  // its bytes are in
        bool wholeDone = false, wholeRunning = false;
        bool blocksPending = false, blocksRunning = false;
        uint64_t firstBlock(const BlockIndexFile& e) const { return offset / e.blockSize; }
    };

    // All below run with mutex_ held.
    Slot* nextForWhole() {
        for (auto& s : slots_)
            if (s.filled && !s.wholeDone && !s.wholeRunning && s.seq == nextWhole_) return &s;
        return nullptr;
    }
    Slot* readable() {
        if (reading_ || ended_ || error_) return nullptr;
        for (auto& s : slots_)
            if (!s.inUse) return &s;
        return nullptr;
    }
    Slot* oldestPendingBlocks() {
        Slot* oldest = nullptr;
        for (auto& s : slots_)
            if (s.blocksPending && (!oldest || s.seq < oldest->seq)) oldest = &s;
        return oldest;
    }
    bool anyBlocksRunning() const {
        for (const auto& s : slots_)
            if (s.blocksRunning) return true;
        return false;
    }
    size_t waitingForWhole() const {
        size_t n = 0;
        for (const auto& s : slots_) n += s.filled && !s.wholeDone;
        return n;
    }
    void takeBlocks(Slot& s) {
        s.blocksPending = false;
        s.blocksRunning = true;
        --pendingBlocks_;
    }
    void release(Slot& s) {
        if (s.wholeDone && !s.blocksPending && !s.blocksRunning) {
            s.inUse = s.filled = s.wholeDone = false;
        }
        changed_.notify_all();
    }

    // Reads the next chunk into `slot`; called and returns with the lock held.
    void read(Slot& slot, std::unique_lock<std::mutex>& lock) {
        reading_ = true;
        slot.inUse = true;
        const uint64_t offset = readOffset_;
        size_t want = chunkSize_;
        if (offset < toSum_) want = static_cast<size_t>(std::min<uint64_t>(chunkSize_, toSum_ - offset));
        lock.unlock();
        const size_t got = std::fread(slot.data.get(), 1, want, file_);
        const bool failed = got < want && std::ferror(file_);
        lock.lock();
        reading_ = false;
        if (failed) {
            error_ = core::fileErrorFromErrno("read", path_);
            ended_ = true;
        } else {
            if (got < want) ended_ = true;
            readOffset_ += got;
        }
        if (failed || got == 0) {
            slot.inUse = false;
        } else {
            slot.size = got;
            slot.offset = offset;
            slot.seq = readSeq_++;
            slot.filled = true;
            slot.wholeDone = false;
            slot.blocksPending = offset < toSum_;
            pendingBlocks_ += slot.blocksPending;
        }
        changed_.notify_all();
    }

    // Sums the blocks of `slot`'s chunk; called and returns with the lock held.
    void sumBlocks(Slot& slot, std::unique_lock<std::mutex>& lock) {
        takeBlocks(slot);
        lock.unlock();
        Method::blocks(entry_, slot.firstBlock(entry_), slot.data.get(), slot.size);
        lock.lock();
        slot.blocksRunning = false;
        release(slot);
    }

    // Keeps the calling thread supplied with a couple of chunks read ahead,
    // and otherwise sums blocks; stands aside while no core is free.
    void helpLoop() {
        std::unique_lock lock(mutex_);
        while (!closed_) {
            if (solo_) {
                changed_.wait(lock);
                continue;
            }
            Slot* toRead = readable();
            if (toRead && waitingForWhole() < kReadAhead) {
                read(*toRead, lock);
            } else if (Slot* slot = oldestPendingBlocks()) {
                sumBlocks(*slot, lock);
            } else if (toRead) {
                read(*toRead, lock);
            } else {
                changed_.wait(lock);
            }
        }
    }

    std::FILE* file_;
    const fs::path& path_;
    BlockIndexFile& entry_;
    const uint64_t toSum_;
    const size_t chunkSize_;
    const bool hasHelper_;
    const CoreIsFree& coreIsFree_;
    typename Method::Whole whole_;  // the calling thread's only
    Slot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t readOffset_ = 0, readSeq_ = 0, nextWhole_ = 0;
    size_t pendingBlocks_ = 0;
    uint64_t askedAt_ = UINT64_MAX;  // nextWhole_ when coreIsFree_ was last asked
    bool reading_ = false, ended_ = false, closed_ = false, solo_ = false;
    std::optional<core::Error> error_;
    std::thread helper_;
};

}  // namespace

core::Result<FileDigest> digestFile(const fs::path& path, std::optional<int64_t> blockedSize, DigestMethod method,
                                    DigestThreads threads, const CoreIsFree& coreIsFree) {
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
    const bool helper = threads == DigestThreads::Helper;
    auto digest = twin ? Digester<TwinMethod>(file.get(), path, entry, toSum, helper, coreIsFree).run(offset)
                       : Digester<PlainMethod>(file.get(), path, entry, toSum, helper, coreIsFree).run(offset);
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
