#include "game/delta/block_matcher.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "core/file_error.h"
#include "core/parallel_for.h"

namespace fs = std::filesystem;

namespace game::delta {

namespace {

// Strong sums of every block, and a weak-sum table with a bit filter in front
// of it (most positions of a changed region hit no block at all).
class BlockTable {
public:
    explicit BlockTable(const BlockIndexFile& f) : file_(f), filter_(size_t(1) << 22) {
        const size_t full = f.size % f.blockSize == 0 ? f.blocks.size() : f.blocks.size() - 1;
        for (uint32_t i = 0; i < f.blocks.size(); ++i) {
            byStrong_[key(f.blocks[i].strong)].push_back(i);
            if (i < full) {
                byWeak_[f.blocks[i].weak].push_back(i);
                filter_[slot(f.blocks[i].weak)] = true;
            }
        }
        if (full < f.blocks.size()) {
            shortBlock_ = static_cast<uint32_t>(full);
            shortLength_ = static_cast<size_t>(f.size % f.blockSize);
        }
    }

    // The blocks whose strong sum equals `s` (all of them: identical blocks
    // share one local copy).
    const std::vector<uint32_t>* strongMatches(const StrongSum& s) const {
        auto it = byStrong_.find(key(s));
        if (it == byStrong_.end() || file_.blocks[it->second.front()].strong != s) return nullptr;
        return &it->second;
    }
    bool mayHaveWeak(uint32_t weak) const { return filter_[slot(weak)]; }
    bool hasWeak(uint32_t weak) const { return byWeak_.count(weak) > 0; }

    // The short last block, when the file ends with one.
    bool hasShortBlock() const { return shortLength_ > 0; }
    uint32_t shortBlock() const { return shortBlock_; }
    size_t shortLength() const { return shortLength_; }

private:
    static uint64_t key(const StrongSum& s) {
        uint64_t k;
        std::memcpy(&k, s.data(), sizeof k);
        return k;
    }
    static size_t slot(uint32_t weak) { return (weak * 2654435761u) >> 10; }

    const BlockIndexFile& file_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> byStrong_;
    std::unordered_map<uint32_t, std::vector<uint32_t>> byWeak_;
    std::vector<bool> filter_;
    uint32_t shortBlock_ = 0;
    size_t shortLength_ = 0;
};

// A window over the local file, read in large chunks: bytes [begin, end) of
// the file are in memory.
class Window {
public:
    Window(std::ifstream& in, int64_t start, size_t keep)
        : in_(in), buf_(std::max<size_t>(keep * 16, 8 << 20)), begin_(start), end_(start) {
        in_.seekg(start);
    }

    // Makes [pos, pos + want) available when the file has it; answers how
    // many of those bytes are there (fewer only at the end of the file).
    size_t ensure(int64_t pos, size_t want) {
        if (pos + int64_t(want) > end_ && !eof_) {
            size_t kept = static_cast<size_t>(end_ - pos);
            std::memmove(buf_.data(), buf_.data() + (pos - begin_), kept);
            begin_ = pos;
            in_.read(reinterpret_cast<char*>(buf_.data()) + kept, static_cast<std::streamsize>(buf_.size() - kept));
            end_ = pos + int64_t(kept) + in_.gcount();
            if (!in_) eof_ = true;
        }
        return static_cast<size_t>(std::min<int64_t>(int64_t(want), end_ - pos));
    }
    const uint8_t* at(int64_t pos) const { return buf_.data() + (pos - begin_); }
    bool failed() const { return in_.bad(); }

private:
    std::ifstream& in_;
    std::vector<uint8_t> buf_;
    int64_t begin_, end_;
    bool eof_ = false;
};

// Candidates per stretch whose weak sum matches and strong sum does not;
// random data gives a few hundred in a fully changed stretch.
constexpr int64_t kMaxFalseHits = 16384;

// One stretch of the local file: the block copies that start at positions
// in [begin, end) (a copy may reach past `end`).
struct Segment {
    int64_t begin = 0, end = 0;
    std::vector<int64_t> found;  // as findLocalBlocks answers
    int64_t stoppedAt = 0;       // where the scan ended
    core::Status error;
};

// Positions that start a local copy of a block: the scan jumps a whole block
// past each, and tries the strong sum there first, since unchanged regions
// follow one another block after block. Elsewhere the weak sum rolls on one
// byte at a time and proposes candidates for the strong sum to confirm.
void scanSegment(const fs::path& local, const BlockTable& table, size_t bs, const core::CancelToken& token,
                 Segment& seg) {
    std::ifstream in(local, std::ios::binary);
    if (!in) {
        seg.error = core::fileErrorFromErrno("open", local);
        return;
    }
    Window window(in, seg.begin, bs);
    auto claim = [&](const std::vector<uint32_t>& blocks, int64_t pos) {
        for (uint32_t b : blocks)
            if (seg.found[b] < 0) seg.found[b] = pos;
    };
    int64_t pos = seg.begin;
    RollingSum weak;
    bool rolling = false;
    int64_t rolled = 0, falseHits = 0;
    while (pos < seg.end) {
        if (!rolling || (++rolled & 0xFFFF) == 0) {
            if (auto err = token.err()) {
                seg.error = err;
                return;
            }
        }
        size_t have = window.ensure(pos, bs + 1);
        if (have < bs) break;
        const uint8_t* p = window.at(pos);
        if (!rolling) {
            if (auto* blocks = table.strongMatches(strongBlockSum(p, bs))) {
                claim(*blocks, pos);
                pos += int64_t(bs);
                continue;
            }
            weak.reset(p, bs);
            rolling = true;
        } else if (table.mayHaveWeak(weak.value()) && table.hasWeak(weak.value())) {
            if (auto* blocks = table.strongMatches(strongBlockSum(p, bs))) {
                claim(*blocks, pos);
                pos += int64_t(bs);
                rolling = false;
                continue;
            }
            // Weak sums that keep matching where the strong ones do not come
            // from a hostile index (or a pathological file): each costs a
            // whole block's hash, so the scan gives up rather than crawl.
            if (++falseHits > kMaxFalseHits) {
                seg.error = core::Error("block index: quá nhiều khối trùng tổng yếu nhưng khác nội dung");
                return;
            }
        }
        if (have == bs) break;  // the window is at the end of the file
        weak.roll(p[0], p[bs]);
        ++pos;
    }
    seg.stoppedAt = pos;
    if (window.failed()) seg.error = core::fileErrorFromErrno("read", local);
}

}  // namespace

core::Result<std::vector<int64_t>> findLocalBlocks(const fs::path& local, const BlockIndexFile& wanted,
                                                   const core::CancelToken& token, int64_t stretch) {
    std::vector<int64_t> found(wanted.blocks.size(), -1);
    if (wanted.blocks.empty()) return found;
    std::error_code ec;
    const auto localSize = static_cast<int64_t>(fs::file_size(local, ec));
    if (ec) return core::fileError("stat", local, ec);

    const BlockTable table(wanted);
    const size_t bs = wanted.blockSize;
    // Large files are scanned in stretches on all cores; each stretch finds
    // its own way onto the block grid, costing at most a block of rolling.
    stretch = std::max<int64_t>(stretch, int64_t(bs));
    const size_t count = static_cast<size_t>(std::max<int64_t>(1, (localSize + stretch - 1) / stretch));
    std::vector<Segment> segments(count);
    for (size_t i = 0; i < count; ++i) {
        segments[i].begin = int64_t(i) * stretch;
        segments[i].end = i + 1 == count ? localSize : int64_t(i + 1) * stretch;
        segments[i].found.assign(wanted.blocks.size(), -1);
    }
    core::parallelFor(count, [&](size_t i) {
        scanSegment(local, table, bs, token, segments[i]);
        return !segments[i].error;
    });
    for (auto& seg : segments) {
        if (seg.error) return *seg.error;
        for (size_t b = 0; b < found.size(); ++b)
            if (found[b] < 0) found[b] = seg.found[b];
    }
    const int64_t pos = segments.back().stoppedAt;
    std::ifstream in(local, std::ios::binary);
    if (!in) return core::fileErrorFromErrno("open", local);

    // The short last block is looked for where the scan ended: in the last
    // full block it passed and the tail after it (where an unchanged file
    // ends, or a file of one repeated byte).
    if (table.hasShortBlock() && found[table.shortBlock()] < 0) {
        const size_t len = table.shortLength();
        const BlockSums& want = wanted.blocks[table.shortBlock()];
        const int64_t start = std::max<int64_t>(0, pos - int64_t(bs));
        std::vector<uint8_t> tail(bs * 2 + len);
        in.clear();
        in.seekg(start);
        in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        if (in.bad()) return core::fileErrorFromErrno("read", local);
        const auto have = static_cast<size_t>(in.gcount());
        RollingSum sum;
        if (have >= len) {
            sum.reset(tail.data(), len);
            for (size_t at = 0;; ++at) {
                if (sum.value() == want.weak && strongBlockSum(tail.data() + at, len) == want.strong) {
                    found[table.shortBlock()] = start + int64_t(at);
                    break;
                }
                if (at + len >= have) break;
                sum.roll(tail[at], tail[at + len]);
            }
        }
    }
    return found;
}

}  // namespace game::delta
