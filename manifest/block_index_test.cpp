#include "manifest/block_index.h"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "manifest/manifest_writer.h"
#include "manifest/sha256_file.h"
#include "manifest/testing/random_bytes.h"

namespace fs = std::filesystem;
using game::testing::randomBytes;
using game::testing::u8;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

game::BlockIndex sampleIndex() {
    game::BlockIndexFile a{"data/a.pak", 70000, std::string(64, 'A'), 64 << 10, {}};
    a.blocks = {{0x01020304, {1, 2, 3}}, {0xFFFFFFFF, {9}}};
    game::BlockIndexFile b{"b.bin", 0, std::string(64, '0'), 64 << 10, {}};
    return game::BlockIndex{{a, b}};
}

}  // namespace

TEST(RollingSum, RollingEqualsRecomputingAtEveryOffset) {
    std::string data = randomBytes(5000, 1) + std::string(3000, '\xFF');
    for (size_t window : {1u, 7u, 1024u}) {
        game::RollingSum sum;
        sum.reset(u8(data), window);
        for (size_t at = 0; at + window < data.size(); ++at) {
            ASSERT_EQ(sum.value(), game::weakBlockSum(u8(data) + at, window)) << "window " << window << " at " << at;
            sum.roll(u8(data)[at], u8(data)[at + window]);
        }
    }
}

TEST(BlockIndex, BlockSizeKeepsAtMost65536BlocksAndIndexUnderOnePercent) {
    struct Case {
        int64_t size;
        uint32_t block;
    } cases[] = {
        {8 << 20, 64 << 10},
        {int64_t(2) << 30, 64 << 10},
        {int64_t(4) << 30, 64 << 10},
        {(int64_t(4) << 30) + 1, 128 << 10},
        {int64_t(100) << 30, 2 << 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(game::blockSizeFor(c.size), c.block) << c.size;
        int64_t blocks = (c.size + c.block - 1) / c.block;
        EXPECT_LE(blocks, 65536);
        EXPECT_LT(blocks * int64_t(4 + game::kStrongSumBytes) * 100, c.size) << c.size;
    }
}

TEST(BlockIndex, RoundTrip) {
    auto index = sampleIndex();
    auto decoded = game::decodeBlockIndex(game::encodeBlockIndex(index));
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    EXPECT_EQ(*decoded, index);
    ASSERT_NE(decoded->find("data/a.pak"), nullptr);
    EXPECT_EQ(decoded->find("data/a.pak")->blocks[1].weak, 0xFFFFFFFFu);
    EXPECT_EQ(decoded->find("DATA/a.pak"), nullptr);

    auto empty = game::decodeBlockIndex(game::encodeBlockIndex({}));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->files.empty());
}

TEST(BlockIndex, RefusesDamagedOrHostileInput) {
    const std::string good = game::encodeBlockIndex(sampleIndex());
    auto with = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Offsets: magic 0, version 8, count 12, first path length 16, path 18.
    const size_t sizeAt = 18 + 10, blockSizeAt = sizeAt + 8 + 32, countAt = blockSizeAt + 4;
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty", "", "sai mã nhận dạng"},
        {"wrong magic", with(0, "XVBLKIDX"), "sai mã nhận dạng"},
        {"future version", with(8, std::string("\x02\0\0\0", 4)), "phiên bản 2 không hỗ trợ"},
        {"cut in the header", good.substr(0, 14), "thiếu số file"},
        {"cut in a block", good.substr(0, good.size() - 60), "dữ liệu bị cắt"},
        {"cut by one byte", good.substr(0, good.size() - 1), "dữ liệu bị cắt"},
        {"huge file count", with(12, "\xFF\xFF\xFF\x7F"), "dữ liệu bị cắt"},
        {"huge path length", with(16, "\xFF\xFF"), "dữ liệu bị cắt"},
        {"path leaving the root", with(18, "../a/a.pak"), "đường dẫn không hợp lệ"},
        {"absolute path", with(18, "/ata/a.pak"), "đường dẫn không hợp lệ"},
        {"block size not a power of two", with(blockSizeAt, std::string("\x01\0\1\0", 4)), "kích thước khối"},
        {"block size too small", with(blockSizeAt, std::string("\0\x04\0\0", 4)), "kích thước khối"},
        {"block count not matching the size", with(countAt, std::string("\x03\0\0\0", 4)), "số khối không khớp"},
        {"huge block count", with(countAt, "\xFF\xFF\xFF\xFF"), "số khối không khớp"},
        {"size far beyond any disk", with(sizeAt, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), "kích thước không hợp lệ"},
        {"trailing bytes", good + "x", "thừa dữ liệu ở cuối"},
    };
    for (const auto& c : cases) {
        auto got = game::decodeBlockIndex(c.bytes);
        ASSERT_FALSE(got.ok()) << c.name;
        EXPECT_EQ(got.error().message(), "block index không hợp lệ") << c.name;
        EXPECT_NE(got.error().text().find(c.why), std::string::npos) << c.name << ": " << got.error().text();
    }
}

TEST(BlockIndex, IndexFileCoversEveryBlockAndTheShortLastOne) {
    TempDir dir;
    const std::string data = randomBytes((64 << 10) * 2 + 100, 7);
    writeFile(dir / "f", data);
    auto entry = game::indexFile(dir / "f", "f", "H");
    ASSERT_TRUE(entry.ok()) << entry.error().text();
    ASSERT_EQ(entry->blocks.size(), 3u);
    EXPECT_EQ(entry->size, int64_t(data.size()));
    const size_t bs = entry->blockSize;
    EXPECT_EQ(entry->blocks[1].weak, game::weakBlockSum(u8(data) + bs, bs));
    EXPECT_EQ(entry->blocks[2].weak, game::weakBlockSum(u8(data) + 2 * bs, 100));
    EXPECT_EQ(entry->blocks[2].strong, game::strongBlockSum(u8(data) + 2 * bs, 100));
}

TEST(ManifestWriter, WritesTheBlockIndexForLargeFilesOnlyAndNeverListsIt) {
    TempDir dir;
    const std::string large = randomBytes(size_t(game::kBlockIndexMinFileSize), 3);
    writeFile(dir / "data/large.pak", large);
    writeFile(dir / "data/just-under.pak", large.substr(1));
    writeFile(dir / "small.txt", "abc");
    writeFile(dir / "old/list.pak.blocks", "an index of a sub-folder");

    auto m = game::writeUpdateManifest(dir.path(), dir / "list.pak");
    ASSERT_TRUE(m.ok()) << m.error().text();
    const std::string manifest = readFile(dir / "list.pak");
    EXPECT_EQ(manifest.find("blocks"), std::string::npos) << manifest;
    EXPECT_EQ(m->entries.size(), 3u);

    auto index = game::decodeBlockIndex(readFile(dir / "list.pak.blocks"));
    ASSERT_TRUE(index.ok()) << index.error().text();
    ASSERT_EQ(index->files.size(), 1u);
    const auto& f = index->files[0];
    EXPECT_EQ(f.relPath, "data/large.pak");
    EXPECT_EQ(f.size, game::kBlockIndexMinFileSize);
    EXPECT_EQ(f.sha256, *game::sha256File(dir / "data/large.pak"));
    EXPECT_LT(fs::file_size(dir / "list.pak.blocks") * 100, large.size());

    // A rescan of the same tree neither lists the index nor changes list.pak.
    auto again = game::writeUpdateManifest(dir.path(), dir / "list.pak");
    ASSERT_TRUE(again.ok()) << again.error().text();
    EXPECT_EQ(readFile(dir / "list.pak"), manifest);
    EXPECT_FALSE(fs::exists(dir / "list.pak.blocks.tmp"));

    // A custom output name keeps its own index out of the listing too.
    auto custom = game::writeUpdateManifest(dir.path(), dir / "files.txt");
    ASSERT_TRUE(custom.ok()) << custom.error().text();
    EXPECT_TRUE(fs::exists(dir / "files.txt.blocks"));
    auto rescan = game::writeUpdateManifest(dir.path(), dir / "files.txt");
    ASSERT_TRUE(rescan.ok());
    EXPECT_EQ(readFile(dir / "files.txt").find("files.txt.blocks"), std::string::npos);
}
