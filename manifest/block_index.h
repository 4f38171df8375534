#pragma once
// The block index that travels beside list.pak as "list.pak.blocks": for
// every listed file of at least kBlockIndexMinFileSize bytes, the checksums
// of its fixed-size blocks, so a launcher holding an older copy of the file
// can find the blocks it already has (at any offset) and fetch only the rest.
//
// The index only saves bandwidth: the file's SHA-256 from list.pak alone
// decides whether an assembled file is right, so a wrong or hostile index can
// cost bytes but never produce a wrong file.
//
// Binary format, all integers little-endian:
//
//   magic        8 bytes  "TVBLKIDX"
//   version      u32      1
//   file count   u32
//   then per file:
//     path length  u16, then the "/"-separated relative path (UTF-8), as in list.pak
//     size         u64    file size in bytes
//     sha256       32 bytes, the file's SHA-256 (raw)
//     block size   u32    a power of two from 4 KiB to 64 MiB
//     block count  u32    = ceil(size / block size)
//     per block:   weak u32 (rolling sum, see weakBlockSum), strong 16 bytes
//                  (the first 16 bytes of the block's SHA-256)
//
// The last block may be short; its sums cover its real length. The reader
// refuses anything else: a wrong magic or version, a count or path that runs
// past the end, a block count that does not match size and block size,
// trailing bytes, or a path that is not a clean relative update path.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace game {

inline constexpr const char* kBlockIndexSuffix = ".blocks";  // "list.pak" + this
inline constexpr int64_t kBlockIndexMinFileSize = int64_t(8) << 20;
inline constexpr uint32_t kBlockIndexVersion = 1;
inline constexpr size_t kStrongSumBytes = 16;

using StrongSum = std::array<uint8_t, kStrongSumBytes>;

struct BlockSums {
    uint32_t weak = 0;
    StrongSum strong{};
    bool operator==(const BlockSums&) const = default;
};

struct BlockIndexFile {
    std::string relPath;
    int64_t size = 0;
    std::string sha256;  // 64 upper-case hex digits
    uint32_t blockSize = 0;
    std::vector<BlockSums> blocks;
    bool operator==(const BlockIndexFile&) const = default;
};

struct BlockIndex {
    std::vector<BlockIndexFile> files;
    // The entry for `relPath` (exact match), or nullptr.
    const BlockIndexFile* find(std::string_view relPath) const;
    bool operator==(const BlockIndex&) const = default;
};

// The block size used for a file of `fileSize` bytes: 64 KiB, doubled for
// files above 4 GiB so a file never has more than 65536 blocks.
uint32_t blockSizeFor(int64_t fileSize);

// The rolling weak sum of one block (rsync style: two 16-bit halves, the plain
// byte sum and the position-weighted sum). RollingSum rolls it one byte on.
uint32_t weakBlockSum(const uint8_t* data, size_t size);
StrongSum strongBlockSum(const uint8_t* data, size_t size);

class RollingSum {
public:
    // Starts on the window data[0, size).
    void reset(const uint8_t* data, size_t size);
    // Slides the window one byte: `out` leaves at the front, `in` enters at
    // the back. The window length stays the same.
    void roll(uint8_t out, uint8_t in) {
        a_ = static_cast<uint16_t>(a_ - out + in);
        b_ = static_cast<uint16_t>(b_ - static_cast<uint16_t>(len_ * out) + a_);
    }
    uint32_t value() const { return static_cast<uint32_t>(b_) << 16 | a_; }

private:
    uint16_t a_ = 0, b_ = 0;
    uint32_t len_ = 0;
};

// Reads `path` once and answers its entry (relPath and sha256 as given).
// A file that changes size while it is read fails with "file thay đổi khi
// đang đọc: <path>".
core::Result<BlockIndexFile> indexFile(const std::filesystem::path& path, std::string relPath, std::string sha256);

std::string encodeBlockIndex(const BlockIndex& index);
// Fails with "block index không hợp lệ: <reason>".
core::Result<BlockIndex> decodeBlockIndex(std::string_view bytes);

// Replaces "<manifestFile>.blocks" with `index` through a ".tmp" file.
core::Status writeBlockIndex(const BlockIndex& index, const std::filesystem::path& manifestFile);

}  // namespace game
