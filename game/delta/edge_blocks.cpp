#include "game/delta/edge_blocks.h"

#include <algorithm>
#include <fstream>

#include "core/file_error.h"

namespace fs = std::filesystem;

namespace game::delta {

namespace {

int64_t blockLength(const BlockIndexFile& f, size_t b) {
    return std::min<int64_t>(f.blockSize, f.size - int64_t(b) * f.blockSize);
}

bool sumsMatch(const BlockSums& want, const std::string& content) {
    const auto* p = reinterpret_cast<const uint8_t*>(content.data());
    return weakBlockSum(p, content.size()) == want.weak && strongBlockSum(p, content.size()) == want.strong;
}

// Up to `length` local bytes from `offset` (fewer at the end of the file,
// none before its start).
std::string readLocal(std::ifstream& in, int64_t offset, int64_t length) {
    if (offset < 0 || length <= 0) return {};
    std::string out(size_t(length), '\0');
    in.clear();
    in.seekg(offset);
    in.read(out.data(), length);
    out.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
    return out;
}

// Fetches `ranges` of the new file (any order, overlaps allowed) in one go;
// answers their bytes in the same order.
core::Result<std::vector<std::string>> fetchPieces(core::HttpClient& http, const std::string& url,
                                                   const std::vector<core::ByteRange>& ranges,
                                                   const core::CancelToken& token,
                                                   const core::RangeFetchOptions& options,
                                                   const std::function<void(size_t)>& onBytes) {
    std::vector<core::ByteRange> sorted = ranges;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    std::vector<core::ByteRange> merged;
    for (const auto& r : sorted) {
        if (!merged.empty() && r.offset <= merged.back().end())
            merged.back().length = std::max(merged.back().end(), r.end()) - merged.back().offset;
        else
            merged.push_back(r);
    }
    std::vector<std::string> out(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) out[i].assign(size_t(ranges[i].length), '\0');
    std::vector<int64_t> filled(ranges.size(), 0);
    auto take = [&](int64_t offset, std::string_view bytes) -> core::Status {
        if (onBytes) onBytes(bytes.size());
        const int64_t end = offset + int64_t(bytes.size());
        for (size_t i = 0; i < ranges.size(); ++i) {
            const int64_t from = std::max(offset, ranges[i].offset), to = std::min(end, ranges[i].end());
            if (from >= to) continue;
            std::copy(bytes.begin() + (from - offset), bytes.begin() + (to - offset),
                      out[i].begin() + (from - ranges[i].offset));
            filled[i] += to - from;
        }
        return std::nullopt;
    };
    if (auto err = core::fetchRanges(http, url, merged, take, token, options)) return *err;
    for (size_t i = 0; i < ranges.size(); ++i)
        if (filled[i] != ranges[i].length) return core::Error("block edge: short answer");
    return out;
}

// The binary search for where one side of a block stops following the local
// bytes: probe k covers the k-th probe length from that side. `lo` probes
// are known to follow; probe `hi` is known not to (or is past the block).
struct Search {
    size_t edge = 0;
    bool left = true;
    std::string local;  // the local bytes that side would continue, from that side
    int64_t lo = 0, hi = 0;
    int64_t probe = -1;  // the probe asked for this round
    // A block with both sides known may follow the same local bytes on both
    // (an overwrite inside it): probes then go out 1, 2, 4, ... from the
    // side until one does not follow, and the search is bounded from there.
    bool gallop = false;
    int step = 0;
};

}  // namespace

std::vector<EdgeBlock> findEdgeBlocks(const std::vector<int64_t>& localOffsets) {
    std::vector<EdgeBlock> edges;
    const size_t n = localOffsets.size();
    for (size_t b = 0; b < n;) {
        if (localOffsets[b] >= 0) {
            ++b;
            continue;
        }
        size_t last = b;
        while (last + 1 < n && localOffsets[last + 1] < 0) ++last;
        // A short block can only be the last, so only its start can follow.
        const bool before = b > 0, after = last + 1 < n;
        if (b == last) {
            if (before || after) edges.push_back(EdgeBlock{.block = b, .leftKnown = before, .rightKnown = after});
        } else {
            if (before) edges.push_back(EdgeBlock{.block = b, .leftKnown = true});
            if (after) edges.push_back(EdgeBlock{.block = last, .rightKnown = true});
        }
        b = last + 1;
    }
    return edges;
}

core::Status resolveEdgeBlocks(core::HttpClient& http, const std::string& url, const BlockIndexFile& wanted,
                               const std::vector<int64_t>& localOffsets, const fs::path& local,
                               std::vector<EdgeBlock>& edges, const core::CancelToken& token,
                               const core::RangeFetchOptions& options, const std::function<void(size_t)>& onBytes) {
    std::ifstream in(local, std::ios::binary);
    if (!in) return core::fileErrorFromErrno("open", local);
    const int64_t bs = wanted.blockSize;
    auto length = [&](size_t edge) { return blockLength(wanted, edges[edge].block); };

    std::vector<Search> searches;
    for (size_t i = 0; i < edges.size(); ++i) {
        const EdgeBlock& e = edges[i];
        const int64_t len = length(i), probes = len / kEdgeProbe;
        const bool gallop = e.leftKnown && e.rightKnown;
        if (e.leftKnown)
            searches.push_back({i, true, readLocal(in, localOffsets[e.block - 1] + bs, len), 0, probes, -1, gallop});
        if (e.rightKnown) {
            // Read back to front: byte k is the k-th before the next block.
            const int64_t end = localOffsets[e.block + 1];
            const int64_t from = std::max<int64_t>(0, end - len);
            std::string s = readLocal(in, from, end - from);
            std::reverse(s.begin(), s.end());
            searches.push_back({i, false, std::move(s), 0, probes, -1, gallop});
        }
    }
    auto blockStart = [&](const Search& s) { return int64_t(edges[s.edge].block) * bs; };
    // Probe k of a side, as a range of the new file.
    auto probeRange = [&](const Search& s, int64_t k) {
        return s.left ? core::ByteRange{blockStart(s) + k * kEdgeProbe, kEdgeProbe}
                      : core::ByteRange{blockStart(s) + length(s.edge) - (k + 1) * kEdgeProbe, kEdgeProbe};
    };
    auto follows = [&](const Search& s, int64_t k, const std::string& got) {
        if (int64_t(s.local.size()) < (k + 1) * kEdgeProbe) return false;
        std::string want = s.local.substr(size_t(k * kEdgeProbe), size_t(kEdgeProbe));
        if (!s.left) std::reverse(want.begin(), want.end());
        return want == got;
    };

    // Rounds of one probe per open search, until each knows its boundary.
    for (;;) {
        std::vector<core::ByteRange> ranges;
        std::vector<Search*> asked;
        for (auto& s : searches) {
            if (s.lo >= s.hi) continue;
            s.probe = s.gallop ? std::min(s.hi - 1, (int64_t(1) << s.step) - 1) : (s.lo + s.hi) / 2;
            ranges.push_back(probeRange(s, s.probe));
            asked.push_back(&s);
        }
        if (asked.empty()) break;
        auto got = fetchPieces(http, url, ranges, token, options, onBytes);
        if (!got) return got.error();
        for (size_t i = 0; i < asked.size(); ++i) {
            Search& s = *asked[i];
            if (follows(s, s.probe, (*got)[i])) {
                s.lo = s.probe + 1;
                ++s.step;
            } else {
                s.hi = s.probe;
                s.gallop = false;
            }
        }
    }

    // Each block: the local bytes each side follows, and one fetch between.
    std::vector<int64_t> known(edges.size() * 2, 0);  // bytes from the left, from the right
    for (const auto& s : searches) known[s.edge * 2 + (s.left ? 0 : 1)] = s.lo * kEdgeProbe;
    std::vector<core::ByteRange> middles;
    std::vector<size_t> middleOf;
    for (size_t i = 0; i < edges.size(); ++i) {
        const int64_t len = length(i);
        int64_t& a = known[i * 2];
        int64_t& c = known[i * 2 + 1];
        if (a + c > len) c = len - a;  // sides that meet: the left one counts
        if (a + c < len) {
            middles.push_back({int64_t(edges[i].block) * bs + a, len - a - c});
            middleOf.push_back(i);
        }
    }
    std::vector<std::string> middle(edges.size());
    if (!middles.empty()) {
        auto got = fetchPieces(http, url, middles, token, options, onBytes);
        if (!got) return got.error();
        for (size_t j = 0; j < middles.size(); ++j) middle[middleOf[j]] = std::move((*got)[j]);
    }
    std::vector<core::ByteRange> whole;
    std::vector<size_t> wholeOf;
    for (size_t i = 0; i < edges.size(); ++i) {
        const int64_t a = known[i * 2], c = known[i * 2 + 1];
        std::string content;
        for (const auto& s : searches) {
            if (s.edge != i || !s.left) continue;
            content = s.local.substr(0, size_t(a));
        }
        content += middle[i];
        for (const auto& s : searches) {
            if (s.edge != i || s.left) continue;
            std::string tail = s.local.substr(0, size_t(c));
            std::reverse(tail.begin(), tail.end());
            content += tail;
        }
        if (int64_t(content.size()) == length(i) && sumsMatch(wanted.blocks[edges[i].block], content)) {
            edges[i].content = std::move(content);
        } else {
            whole.push_back({int64_t(edges[i].block) * bs, length(i)});
            wholeOf.push_back(i);
        }
    }
    if (!whole.empty()) {
        // The guess failed (bytes that repeat, a hostile index): whole blocks.
        auto got = fetchPieces(http, url, whole, token, options, onBytes);
        if (!got) return got.error();
        for (size_t j = 0; j < whole.size(); ++j) edges[wholeOf[j]].content = std::move((*got)[j]);
    }
    return std::nullopt;
}

}  // namespace game::delta
