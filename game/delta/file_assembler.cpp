/*
 * The output grows strictly front to back, with next_ as the cursor. write() first copies the
 * local blocks lying in a gap before the fetched bytes, then gathers those bytes in pending_ until
 * a whole block passes its sums. Both sources go through emit(), so the digest covers the written
 * bytes in order. Call write() in offset order, then finish() once; comparing the digest is left
 * to the caller.
 */
#include "game/delta/file_assembler.h"

#include <algorithm>

#include "core/file_error.h"

namespace fs = std::filesystem;

namespace game::delta {

FileAssembler::FileAssembler(const BlockIndexFile& wanted, std::vector<int64_t> localOffsets)
    : wanted_(wanted), localOffsets_(std::move(localOffsets)) {
    // Blocks without an entry count as missing, and every block number of the index becomes a
    // valid subscript.
    localOffsets_.resize(wanted.blocks.size(), -1);
}

core::Result<std::unique_ptr<FileAssembler>> FileAssembler::open(const fs::path& local, const fs::path& output,
                                                                const BlockIndexFile& wanted,
                                                                std::vector<int64_t> localOffsets) {
    std::unique_ptr<FileAssembler> a(new FileAssembler(wanted, std::move(localOffsets)));
    a->localPath_ = local;
    a->outputPath_ = output;
    a->local_.open(local, std::ios::binary);
    if (!a->local_) return core::fileErrorFromErrno("open", local);
    a->outBuf_.resize(1 << 20);
    // Set before open(), because some standard libraries ignore a buffer given to an open file.
    a->out_.rdbuf()->pubsetbuf(a->outBuf_.data(), static_cast<std::streamsize>(a->outBuf_.size()));
    a->out_.open(output, std::ios::binary | std::ios::trunc);
    if (!a->out_) return core::fileErrorFromErrno("open", output);
    std::error_code ec;
    fs::permissions(output, fs::perms(0666), ec);
    a->copyBuf_.resize(wanted.blockSize);
    return a;
}

int64_t FileAssembler::blockLength(size_t block) const {
    // The last block may be short: with 64 KiB blocks and a size of 150000, block 2 has min(65536,
    // 150000 - 131072) = 18928 bytes.
    return std::min<int64_t>(wanted_.blockSize, wanted_.size - int64_t(block) * wanted_.blockSize);
}

core::Status FileAssembler::emit(const char* data, size_t size) {
    hash_.update(data, size);
    if (!out_.write(data, static_cast<std::streamsize>(size))) return core::fileErrorFromErrno("write", outputPath_);
    next_ += int64_t(size);
    return std::nullopt;
}

core::Status FileAssembler::copyLocalUntil(int64_t offset) {
    while (next_ < offset) {
        // next_ is on a block boundary here, since emit() is only given whole blocks.
        const size_t block = static_cast<size_t>(next_ / wanted_.blockSize);
        if (localOffsets_[block] < 0)
            return core::Error("thiếu dữ liệu của khối " + std::to_string(block) + " trong phần tải về");
        const auto length = static_cast<size_t>(blockLength(block));
        local_.seekg(localOffsets_[block]);
        local_.read(copyBuf_.data(), static_cast<std::streamsize>(length));
        if (local_.gcount() != static_cast<std::streamsize>(length)) {
            // A short read sets the stream's error flags, which would make later reads fail too.
            local_.clear();
            return core::Error("đọc khối " + std::to_string(block) + " từ " + localPath_.string() + " thất bại");
        }
        if (auto err = emit(copyBuf_.data(), length)) return err;
    }
    return std::nullopt;
}

core::Status FileAssembler::write(int64_t offset, std::string_view data) {
    if (offset < 0 || offset + int64_t(data.size()) > wanted_.size)
        return core::Error("phần tải về ở vị trí " + std::to_string(offset) + " nằm ngoài các khối cần tải");
    const int64_t expected = next_ + int64_t(pending_.size());
    if (offset != expected) {
        // A jump forward must land on a block boundary and start with nothing pending, or a block
        // would stay half filled.
        if (offset < expected || !pending_.empty() || offset > wanted_.size || offset % wanted_.blockSize != 0)
            return core::Error("phần tải về ở vị trí " + std::to_string(offset) + " không theo thứ tự khối");
        if (auto err = copyLocalUntil(offset)) return err;
    }
    while (!data.empty()) {
        const int64_t at = next_ + int64_t(pending_.size());
        const auto block = static_cast<size_t>(at / wanted_.blockSize);
        if (at >= wanted_.size || localOffsets_[block] >= 0)
            return core::Error("phần tải về ở vị trí " + std::to_string(at) + " nằm ngoài các khối cần tải");
        const auto length = static_cast<size_t>(blockLength(block));
        // Takes no more than the current block still lacks; an incomplete block waits in pending_
        // for the next call.
        const size_t take = std::min(data.size(), length - pending_.size());
        pending_.append(data.substr(0, take));
        data.remove_prefix(take);
        if (pending_.size() < length) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(pending_.data());
        const BlockSums& want = wanted_.blocks[block];
        // Checked before emit(), so a mismatched block reaches neither the output nor the hash.
        if (weakBlockSum(bytes, length) != want.weak || strongBlockSum(bytes, length) != want.strong)
            return core::Error("khối " + std::to_string(block) + " tải về không khớp block index");
        if (auto err = emit(pending_.data(), pending_.size())) return err;
        pending_.clear();
    }
    return std::nullopt;
}

core::Result<std::string> FileAssembler::finish() {
    if (!pending_.empty())
        return core::Error("khối " + std::to_string(next_ / wanted_.blockSize) + " tải về bị thiếu dữ liệu");
    // This also fails when a missing block never arrived.
    if (auto err = copyLocalUntil(wanted_.size)) return *err;
    out_.close();
    // close() flushes the buffered tail, so a late write error shows only now.
    if (!out_) return core::fileErrorFromErrno("close", outputPath_);
    auto digest = hash_.digest();
    return core::toHexUpper(digest.data(), digest.size());
}

}  // namespace game::delta
