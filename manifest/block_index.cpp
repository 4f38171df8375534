#include "manifest/block_index.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/file_error.h"
#include "core/path_text.h"
#include "core/sha256.h"
#include "core/text.h"
#include "manifest/clean_path.h"
#include "manifest/file_digest.h"
#include "manifest/update_paths.h"

namespace fs = std::filesystem;

namespace game {

namespace {

constexpr std::string_view kMagic = "TVBLKIDX";
constexpr uint32_t kMinBlockSize = 4 << 10;
constexpr uint32_t kMaxBlockSize = 64 << 20;

void putU16(std::string& out, uint16_t v) {
    for (int i = 0; i < 2; ++i) out += static_cast<char>(v >> (8 * i));
}
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
}

// Reads fields off the front of the input; any read past the end fails.
class Cursor {
public:
    explicit Cursor(std::string_view in) : in_(in) {}
    bool bytes(size_t n, std::string_view& out) {
        if (in_.size() - pos_ < n) return false;
        out = in_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    template <class T>
    bool uint(T& out) {
        std::string_view b;
        if (!bytes(sizeof(T), b)) return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(static_cast<uint8_t>(b[i])) << (8 * i);
        out = static_cast<T>(v);
        return true;
    }
    size_t left() const { return in_.size() - pos_; }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

core::Error invalid(const std::string& why) { return core::Error("block index không hợp lệ", core::Error(why)); }


bool rawFromHex(std::string_view hex, std::string& out) {
    if (hex.size() != 64) return false;
    out.clear();
    for (size_t i = 0; i < 64; i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi << 4 | lo);
    }
    return true;
}

core::Status writeReplacing(const fs::path& path, const std::string& bytes) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return core::fileErrorFromErrno("open", tmp);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return core::fileErrorFromErrno("write", tmp);
    }
    std::error_code ec;
    fs::permissions(tmp, fs::perms(0644), ec);
    fs::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return core::fileError("rename", tmp, ec);
    }
    return std::nullopt;
}

}  // namespace

const BlockIndexFile* BlockIndex::find(std::string_view relPath) const {
    for (const auto& f : files)
        if (f.relPath == relPath) return &f;
    return nullptr;
}

uint32_t blockSizeFor(int64_t fileSize) {
    uint64_t size = 64 << 10;
    while (size < kMaxBlockSize && static_cast<uint64_t>(fileSize) > size * 65536) size *= 2;
    return static_cast<uint32_t>(size);
}

namespace {

#if defined(__SSE2__)
uint32_t laneSum(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}
#endif

// The window's plain byte sum `a` and its weighted sum `b`, each byte counted
// as many times as there are bytes from it to the window's end (the last
// byte once), modulo 2^32; the sums use only their low 16 bits. `b` is the
// sum of the running plain sums, which lets 16 bytes at a time be added:
// b += 16 * a_before + 16 x0 + 15 x1 + ... + 1 x15.
void windowSums(const uint8_t* data, size_t size, uint32_t& aOut, uint32_t& bOut) {
    uint32_t a = 0, b = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i sums = zero, sumsBefore = zero, weighted = zero;
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        sumsBefore = _mm_add_epi32(sumsBefore, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(x, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), weightsLow));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), weightsHigh));
    }
    a = laneSum(sums);
    b = 16 * laneSum(sumsBefore) + laneSum(weighted);
#endif
    for (; i < size; ++i) {
        a += data[i];
        b += a;
    }
    aOut = a;
    bOut = b;
}

}  // namespace

void RollingSum::reset(const uint8_t* data, size_t size) {
    uint32_t a = 0, b = 0;
    windowSums(data, size, a, b);
    a_ = static_cast<uint16_t>(a);
    b_ = static_cast<uint16_t>(b);
    len_ = static_cast<uint32_t>(size);
}

uint32_t weakBlockSum(const uint8_t* data, size_t size) {
    RollingSum sum;
    sum.reset(data, size);
    return sum.value();
}

StrongSum strongBlockSum(const uint8_t* data, size_t size) {
    auto full = core::Sha256::of(std::string_view(reinterpret_cast<const char*>(data), size));
    StrongSum s;
    std::memcpy(s.data(), full.data(), s.size());
    return s;
}

core::Result<BlockIndexFile> indexFile(const fs::path& path, std::string relPath, std::string sha256) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return core::fileError("stat", path, ec);
    auto digest = digestFile(path, static_cast<int64_t>(size));
    if (!digest) return digest.error();
    if (digest->blockError) return *digest->blockError;
    if (!digest->blocks) return core::Error("file thay đổi khi đang đọc: " + core::pathToUtf8(path));
    BlockIndexFile entry = std::move(*digest->blocks);
    entry.relPath = std::move(relPath);
    entry.sha256 = std::move(sha256);
    return entry;
}

std::string encodeBlockIndex(const BlockIndex& index) {
    std::string out(kMagic);
    putU32(out, kBlockIndexVersion);
    putU32(out, static_cast<uint32_t>(index.files.size()));
    for (const auto& f : index.files) {
        putU16(out, static_cast<uint16_t>(f.relPath.size()));
        out += f.relPath;
        putU64(out, static_cast<uint64_t>(f.size));
        std::string raw;
        if (!rawFromHex(f.sha256, raw)) raw.assign(32, '\0');
        out += raw;
        putU32(out, f.blockSize);
        putU32(out, static_cast<uint32_t>(f.blocks.size()));
        for (const auto& b : f.blocks) {
            putU32(out, b.weak);
            out.append(reinterpret_cast<const char*>(b.strong.data()), b.strong.size());
        }
    }
    return out;
}

core::Result<BlockIndex> decodeBlockIndex(std::string_view bytes) {
    Cursor in(bytes);
    std::string_view magic;
    if (!in.bytes(kMagic.size(), magic) || magic != kMagic) return invalid("sai mã nhận dạng");
    uint32_t version = 0, count = 0;
    if (!in.uint(version)) return invalid("thiếu phiên bản");
    if (version != kBlockIndexVersion) return invalid("phiên bản " + std::to_string(version) + " không hỗ trợ");
    if (!in.uint(count)) return invalid("thiếu số file");
    BlockIndex index;
    for (uint32_t i = 0; i < count; ++i) {
        // The smallest entry is 50 bytes; a count that cannot fit is refused
        // before anything is reserved for it.
        if (in.left() < 50) return invalid("dữ liệu bị cắt");
        BlockIndexFile f;
        uint16_t pathLen = 0;
        std::string_view path, sha;
        uint64_t size = 0;
        uint32_t blocks = 0;
        if (!in.uint(pathLen) || !in.bytes(pathLen, path) || !in.uint(size) || !in.bytes(32, sha) ||
            !in.uint(f.blockSize) || !in.uint(blocks))
            return invalid("dữ liệu bị cắt");
        auto clean = cleanUpdateRelPath(path);
        if (!clean || *clean != path) return invalid("đường dẫn không hợp lệ");
        if (size > (uint64_t(1) << 62)) return invalid("kích thước không hợp lệ: " + std::string(path));
        if (f.blockSize < kMinBlockSize || f.blockSize > kMaxBlockSize || (f.blockSize & (f.blockSize - 1)) != 0)
            return invalid("kích thước khối không hợp lệ: " + std::string(path));
        if (blocks != (size + f.blockSize - 1) / f.blockSize) return invalid("số khối không khớp: " + std::string(path));
        if (in.left() / (4 + kStrongSumBytes) < blocks) return invalid("dữ liệu bị cắt");
        f.relPath = std::string(path);
        f.size = static_cast<int64_t>(size);
        f.sha256 = core::toHexUpper(reinterpret_cast<const uint8_t*>(sha.data()), sha.size());
        f.blocks.resize(blocks);
        for (auto& b : f.blocks) {
            std::string_view strong;
            in.uint(b.weak);
            in.bytes(kStrongSumBytes, strong);
            std::memcpy(b.strong.data(), strong.data(), kStrongSumBytes);
        }
        index.files.push_back(std::move(f));
    }
    if (in.left() != 0) return invalid("thừa dữ liệu ở cuối");
    return index;
}

core::Status writeBlockIndex(const BlockIndex& index, const fs::path& manifestFile) {
    fs::path out = manifestFile;
    out += kBlockIndexSuffix;
    return writeReplacing(out, encodeBlockIndex(index));
}

}  // namespace game
