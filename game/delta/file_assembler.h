#pragma once
// Writes a new file version from the blocks a local copy holds and the bytes
// fetched for the rest, front to back, hashing it on the way.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "game/delta/background_hash.h"
#include "manifest/block_index.h"

namespace game::delta {

class FileAssembler {
public:
    // Reads from `local` and creates (or truncates) `output`. `localOffsets`
    // as findLocalBlocks answers it.
    static core::Result<std::unique_ptr<FileAssembler>> open(const std::filesystem::path& local,
                                                             const std::filesystem::path& output,
                                                             const BlockIndexFile& wanted,
                                                             std::vector<int64_t> localOffsets);

    // Takes fetched bytes of the new file starting at `offset`. Calls come in
    // ascending order and cover exactly the missing blocks; each missing
    // block is checked against its sums once complete. Anything else fails.
    core::Status write(int64_t offset, std::string_view data);

    // Copies the local blocks after the last fetched one and closes the
    // output. Answers its SHA-256 (64 upper-case hex digits).
    core::Result<std::string> finish();

private:
    FileAssembler(const BlockIndexFile& wanted, std::vector<int64_t> localOffsets);
    FileAssembler(const FileAssembler&) = delete;
    FileAssembler& operator=(const FileAssembler&) = delete;
    int64_t blockLength(size_t block) const;
    // Copies local blocks from `next_` up to `offset` (a block boundary).
    core::Status copyLocalUntil(int64_t offset);
    core::Status emit(const char* data, size_t size);

    const BlockIndexFile& wanted_;
    std::vector<int64_t> localOffsets_;
    std::filesystem::path localPath_, outputPath_;
    std::ifstream local_;
    std::vector<char> outBuf_;
    std::ofstream out_;
    BackgroundSha256 hash_;
    int64_t next_ = 0;          // the next byte of the new file to arrive
    std::string pending_;       // the fetched part of the current missing block
    std::vector<char> copyBuf_;
};

}  // namespace game::delta
