#include "manifest/manifest_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "core/file_error.h"
#include "core/file_open.h"
#include "core/letter_case.h"
#include "core/parallel_for.h"
#include "core/path_text.h"
#include "core/text.h"
#include "manifest/block_index.h"
#include "manifest/clean_path.h"
#include "manifest/file_digest.h"
#include "manifest/sha256_file.h"
#include "manifest/update_paths.h"

namespace fs = std::filesystem;

namespace game {

namespace {

// Depth-first walk, entries of each folder in byte order of their names. It
// only collects the files to list; they are hashed afterwards on all cores.
// A walk error ends the walk, but a failure to hash or size a file found
// before it is reported first, as if the files had been hashed one by one
// while walking.
class ManifestWalk {
public:
    ManifestWalk(const fs::path& source, const fs::path& output)
        : source_(source), output_(output), index_(fs::path(output) += kBlockIndexSuffix) {}

    core::Status walk(const fs::path& dir, const std::string& relDir) {
        std::vector<std::string> names;
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) return core::fileError("open", dir, ec);
        for (; it != fs::directory_iterator(); it.increment(ec)) names.push_back(core::pathToUtf8(it->path().filename()));
        if (ec) return core::fileError("readdir", dir, ec);
        std::sort(names.begin(), names.end());

        for (const auto& name : names) {
            fs::path full = dir / core::pathFromUtf8(name);
            std::string rel = relDir.empty() ? name : relDir + "/" + name;
            auto st = fs::symlink_status(full, ec);
            if (ec) return core::fileError("lstat", full, ec);
            if (fs::is_directory(st)) {
                if (auto err = walk(full, rel)) return err;
                continue;
            }
            if (fs::is_symlink(st)) {
                // Listed when it leads to a regular file; linked folders are
                // not descended into.
                st = fs::status(full, ec);
                if (ec || !fs::is_regular_file(st)) continue;
            } else if (!fs::is_regular_file(st)) {
                continue;
            }
            if (samePath(full, output_) || samePath(full, index_)) continue;
            if (shouldSkipClientManifestFile(rel, name)) continue;
            files_.push_back(std::move(full));
            entries_.push_back(UpdateManifestEntry{rel, {}, 0});
        }
        return std::nullopt;
    }

    // Hashes and sizes every collected file, and sums the blocks of the
    // large ones in the same read; the first failure in walk order wins, and
    // files after it may be left unhashed.
    core::Status hashAll() {
        std::vector<core::Status> errors(files_.size());
        blocks_.assign(files_.size(), std::nullopt);
        blockErrors_.assign(files_.size(), std::nullopt);
        // A large file's helper thread only pays while a core has no file
        // of its own to hash, e.g. when one large file is the last left.
        std::atomic<unsigned> hashing{0};
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const CoreIsFree coreIsFree = [&] { return hashing.load() < cores; };
        core::parallelFor(files_.size(), [&](size_t i) {
            hashing.fetch_add(1);
            struct Done {
                std::atomic<unsigned>& n;
                ~Done() { n.fetch_sub(1); }
            } done{hashing};
            std::error_code ec;
            const auto before = fs::file_size(files_[i], ec);
            const bool large = !ec && static_cast<int64_t>(before) >= kBlockIndexMinFileSize &&
                               entries_[i].RelPath.size() <= 0xFFFF;
            if (large) {
                auto digest = digestFile(files_[i], static_cast<int64_t>(before), DigestMethod::Fastest,
                                         DigestThreads::Helper, coreIsFree);
                if (!digest) {
                    errors[i] = digest.error();
                    return false;
                }
                entries_[i].Hash = std::move(digest->sha256);
                blocks_[i] = std::move(digest->blocks);
                blockErrors_[i] = std::move(digest->blockError);
            } else {
                auto hash = sha256File(files_[i]);
                if (!hash) {
                    errors[i] = hash.error();
                    return false;
                }
                entries_[i].Hash = std::move(*hash);
            }
            auto size = fs::file_size(files_[i], ec);
            if (ec) {
                errors[i] = core::fileError("stat", files_[i], ec);
                return false;
            }
            entries_[i].Size = static_cast<int64_t>(size);
            return true;
        });
        for (auto& err : errors)
            if (err) return err;
        return std::nullopt;
    }

    // The first failure to sum a large file's blocks, in walk order.
    core::Status firstBlockError() const {
        for (const auto& err : blockErrors_)
            if (err) return err;
        return std::nullopt;
    }

    std::vector<UpdateManifestEntry>& entries() { return entries_; }
    std::vector<std::optional<BlockIndexFile>>& blocks() { return blocks_; }
    const std::vector<fs::path>& files() const { return files_; }

private:
    fs::path source_, output_, index_;
    std::vector<fs::path> files_;               // absolute, walk order
    std::vector<UpdateManifestEntry> entries_;  // same order as files_
    std::vector<std::optional<BlockIndexFile>> blocks_;  // same order, large files only
    std::vector<core::Status> blockErrors_;              // same order
};

core::Status writeFile(const fs::path& path, const std::string& text) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(core::openFile(path, "wb"), &std::fclose);
    if (!f) return core::fileErrorFromErrno("open", path);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f.get()) != text.size())
        return core::fileErrorFromErrno("write", path);
    if (std::fclose(f.release()) != 0) return core::fileErrorFromErrno("close", path);
    std::error_code ec;
    fs::permissions(path, fs::perms(0644), ec);
    return std::nullopt;
}

}  // namespace

core::Result<UpdateManifest> writeUpdateManifest(const fs::path& sourceDir, const fs::path& outputFile) {
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec))
        return core::Error("Không tìm thấy thư mục nguồn", core::Error(core::pathToUtf8(sourceDir)));

    ManifestWalk walk(sourceDir, outputFile);
    core::Status walkError = walk.walk(sourceDir, "");
    if (auto hashError = walk.hashAll()) return core::Error("Tạo manifest thất bại", *hashError);
    if (walkError) return core::Error("Tạo manifest thất bại", *walkError);
    const core::Status blockError = walk.firstBlockError();

    // Sorted by the path lower-cased letter by letter (every letter with a
    // case, not only A-Z, so "Ê" sorts beside "ê"), compared byte by byte;
    // the walk's order breaks ties. The
    // block index lists its files in the same order, each with the hash
    // list.pak gives it; a file whose size changed after its blocks were
    // summed has none.
    auto& entries = walk.entries();
    std::vector<std::pair<std::string, size_t>> order;  // key, place in the walk
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) order.emplace_back(core::toLowerUnicode(entries[i].RelPath), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    UpdateManifest manifest;
    BlockIndex index;
    manifest.entries.reserve(entries.size());
    for (const auto& [key, i] : order) {
        auto& blocks = walk.blocks()[i];
        if (blocks && blocks->size == entries[i].Size) {
            blocks->relPath = entries[i].RelPath;
            blocks->sha256 = entries[i].Hash;
            index.files.push_back(std::move(*blocks));
        }
        manifest.entries.push_back(std::move(entries[i]));
    }
    std::string text;
    for (const auto& e : manifest.entries) {
        text += e.RelPath;
        text += '|';
        text += e.Hash;
        text += '|';
        text += std::to_string(e.Size);
        text += '\n';
        manifest.totalBytes += e.Size;
    }

    fs::path parent = outputFile.parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return core::Error("Không tạo được thư mục output", core::fileError("mkdir", parent, ec));
    }
    // The block index goes first: when it cannot be written, the previous
    // manifest stays as it was.
    if (blockError) return core::Error(kBlockIndexWriteFailed, *blockError);
    if (auto err = writeBlockIndex(index, outputFile)) return core::Error(kBlockIndexWriteFailed, *err);
    fs::path tmp = outputFile;
    tmp += ".tmp";
    if (auto err = writeFile(tmp, text)) return core::Error("Không ghi được list.pak", *err);
    // rename() replaces the old manifest in one step, so a failure here
    // leaves the previous manifest in place.
    fs::rename(tmp, outputFile, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return core::Error("Không cập nhật được list.pak", core::fileError("rename", tmp, ec));
    }
    return manifest;
}

}  // namespace game
