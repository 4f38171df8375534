#include "game/delta/update_file_fetcher.h"

#include <algorithm>
#include <chrono>

#include "core/byte_ranges.h"
#include "core/file_error.h"
#include "core/part_file_download.h"
#include "core/text.h"
#include "game/delta/block_matcher.h"
#include "game/delta/edge_blocks.h"
#include "game/delta/file_assembler.h"
#include "game/delta/host_block_index.h"
#include "game/delta/range_plan.h"
#include "game/download.h"

namespace fs = std::filesystem;

namespace game::delta {

namespace {

bool isCancellation(const core::Error& err) { return err.text().find(core::kCanceledText) != std::string::npos; }

// Below this, a local copy saves too little to be worth asking the host for
// its index (a run over small files sends no extra request).
constexpr uintmax_t kMinLocalSize = 1 << 20;

// "download" byte records as the whole-file step sends them: at most every
// 200 ms, plus one when the last byte is in.
class RangeProgress {
public:
    RangeProgress(const GameEnv& env, int64_t total) : env_(env), total_(total) {}
    void add(size_t bytes) {
        received_ += int64_t(bytes);
        auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        emit();
    }
    void emit() const {
        env_.emit({.phase = "download",
                   .percent = total_ > 0 ? received_ * 100 / total_ : 100,
                   .message = "Đang tải: " + core::fmtBytes(received_) + "/" + core::fmtBytes(total_),
                   .downloaded = received_,
                   .total = total_});
    }

private:
    const GameEnv& env_;
    int64_t total_;
    int64_t received_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

UpdateFileFetcher::UpdateFileFetcher(const GameEnv& env, std::string host, core::CancelToken operation,
                                     bool fineEdges)
    : env_(env), host_(std::move(host)), operation_(std::move(operation)), fineEdges_(fineEdges) {}

const BlockIndexFile* UpdateFileFetcher::indexEntry(const std::string& relPath, const std::string& hash) {
    std::lock_guard lock(indexMu_);
    if (!indexAsked_) {
        index_ = fetchHostBlockIndex(env_, host_, operation_);
        indexAsked_ = true;
    }
    const BlockIndexFile* entry = index_ ? index_->find(relPath) : nullptr;
    // An index made for another version of the file describes nothing wanted.
    return entry && core::iequals(entry->sha256, hash) ? entry : nullptr;
}

core::Status UpdateFileFetcher::fetch(const std::string& relPath, const std::string& hash, const fs::path& local,
                                      const std::string& url, const fs::path& staged, std::string* stagedHash) {
    std::error_code ec;
    if (!hash.empty() && fs::is_regular_file(local, ec) && fs::file_size(local, ec) >= kMinLocalSize && !ec) {
        if (const BlockIndexFile* entry = indexEntry(relPath, hash)) {
            auto err = fetchChangedRanges(*entry, local, url, staged);
            if (!err && stagedHash) *stagedHash = hash;
            if (!err || isCancellation(*err)) return err;
            // Any other failure: the whole file, as if there were no index.
        }
    }
    if (auto err = operation_.err()) return err;
    // The query only defeats caches: a part file stays the same file's part.
    return downloadFile(env_, url, staged, operation_, stagedHash, url.substr(0, url.find('?')));
}

core::Status UpdateFileFetcher::fetchChangedRanges(const BlockIndexFile& entry, const fs::path& local,
                                                   const std::string& url, const fs::path& staged) {
    core::CancelToken token = core::CancelToken::childOf(operation_);
    auto found = findLocalBlocks(local, entry, token);
    if (!found) return found.error();
    if (std::none_of(found->begin(), found->end(), [](int64_t at) { return at >= 0; }))
        return core::Error("bản trên máy không có khối nào dùng lại được");
    std::vector<EdgeBlock> edges;
    if (fineEdges_) edges = findEdgeBlocks(*found);
    // Edge blocks come in by their own rounds; the plan leaves them out.
    std::vector<int64_t> planned = *found;
    for (const auto& e : edges) planned[e.block] = 0;
    const auto ranges = planMissingRanges(entry, planned);

    fs::path part = staged;
    part += ".part";
    auto fail = [&part](core::Error err) -> core::Status {
        std::error_code ignored;
        fs::remove(part, ignored);
        return err;
    };
    core::RangeFetchOptions options;
    options.fileSize = entry.size;
    options.headers = {{"User-Agent", kDownloadUserAgent}};
    int64_t edgeBytes = 0;
    if (!edges.empty()) {
        auto err = resolveEdgeBlocks(*env_.http, url, entry, *found, local, edges, token, options,
                                     [&edgeBytes](size_t n) { edgeBytes += int64_t(n); });
        if (err) return err;
    }
    auto out = FileAssembler::open(local, part, entry, *found);
    if (!out) return fail(out.error());
    RangeProgress progress(env_, rangeBytes(ranges) + edgeBytes);
    progress.add(size_t(edgeBytes));
    // The assembler takes the missing blocks front to back: each resolved
    // edge block goes in before the fetched bytes that follow it.
    size_t nextEdge = 0;
    auto writeEdgesBefore = [&](int64_t offset) -> core::Status {
        for (; nextEdge < edges.size() && int64_t(edges[nextEdge].block) * entry.blockSize < offset; ++nextEdge)
            if (auto err = (*out)->write(int64_t(edges[nextEdge].block) * entry.blockSize, edges[nextEdge].content))
                return err;
        return std::nullopt;
    };
    if (!ranges.empty()) {
        auto onBytes = [&](int64_t offset, std::string_view bytes) -> core::Status {
            if (auto err = writeEdgesBefore(offset)) return err;
            if (auto err = (*out)->write(offset, bytes)) return err;
            progress.add(bytes.size());
            return std::nullopt;
        };
        if (auto err = core::fetchRanges(*env_.http, url, ranges, onBytes, token, options)) {
            out->reset();
            return fail(*err);
        }
    }
    if (auto err = writeEdgesBefore(entry.size)) {
        out->reset();
        return fail(*err);
    }
    auto hash = (*out)->finish();
    out->reset();
    if (!hash) return fail(hash.error());
    if (!core::iequals(*hash, entry.sha256)) return fail(core::Error("Hash mismatch"));
    progress.emit();
    std::error_code ec;
    fs::rename(part, staged, ec);
    if (ec) return fail(core::fileError("rename", part, ec));
    return std::nullopt;
}

}  // namespace game::delta
