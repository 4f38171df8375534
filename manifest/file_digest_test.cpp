#include "manifest/file_digest.h"

#include <gtest/gtest.h>

#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "manifest/sha256_file.h"
#include "manifest/sha256_twin.h"
#include "manifest/testing/random_bytes.h"

namespace fs = std::filesystem;
using game::testing::randomBytes;
using game::testing::u8;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

std::array<uint8_t, 32> reference(const std::string& s, size_t at = 0, size_t n = std::string::npos) {
    return core::Sha256::of(std::string_view(s).substr(at, n));
}

// The weak checksum straight from its definition: the byte sum and the sum
// of each byte times its distance from the window's end, 16 bits each.
uint32_t weakByDefinition(const uint8_t* p, size_t n) {
    uint64_t a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a += p[i];
        b += (n - i) * p[i];
    }
    return static_cast<uint32_t>((b & 0xFFFF) << 16 | (a & 0xFFFF));
}

// Every way of hashing; "switching" asks for the helper and then finds a
// core free at every other question, so the helper steps aside and back in
// while chunks are with it.
struct Way {
    game::DigestMethod method;
    game::DigestThreads threads;
    bool switching = false;
};
const Way kWays[] = {
    {game::DigestMethod::Fastest, game::DigestThreads::Helper},
    {game::DigestMethod::Fastest, game::DigestThreads::Helper, true},
    {game::DigestMethod::Fastest, game::DigestThreads::One},
    {game::DigestMethod::Portable, game::DigestThreads::Helper},
    {game::DigestMethod::Portable, game::DigestThreads::Helper, true},
    {game::DigestMethod::Portable, game::DigestThreads::One},
};

core::Result<game::FileDigest> digestFileWay(const fs::path& path, std::optional<int64_t> blockedSize,
                                             const Way& way) {
    bool free = false;
    game::CoreIsFree everyOther = [&] { return free = !free; };
    return game::digestFile(path, blockedSize, way.method, way.threads,
                            way.switching ? everyOther : game::CoreIsFree());
}

}  // namespace

TEST(WeakBlockSum, MatchesItsDefinitionAtEveryLength) {
    const std::string data = randomBytes(70000, 5);
    const std::string ones(70000, '\xFF');
    for (size_t n = 0; n <= 100; ++n) {
        ASSERT_EQ(game::weakBlockSum(u8(data) + 3, n), weakByDefinition(u8(data) + 3, n)) << n;
        ASSERT_EQ(game::weakBlockSum(u8(ones), n), weakByDefinition(u8(ones), n)) << n;
    }
    for (size_t n : {4095u, 4096u, 65535u, 65536u, 70000u}) {
        EXPECT_EQ(game::weakBlockSum(u8(data), n), weakByDefinition(u8(data), n)) << n;
        EXPECT_EQ(game::weakBlockSum(u8(ones), n), weakByDefinition(u8(ones), n)) << n;
    }
}

TEST(Sha256Stream, GivesThePlatformDigestsFedInAnyPieces) {
    if (!game::sha256TwinAvailable()) GTEST_SKIP() << "this CPU has no SHA extensions";
    const std::string data = randomBytes(200016, 9);
    for (size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 65536u, 65537u, 200000u}) {
        // One stream fed in uneven pieces.
        game::Sha256Stream one;
        for (size_t at = 0; at < n;) {
            const size_t len = std::min(n - at, size_t(1) + at % 7919);
            one.update(u8(data) + at, len);
            at += len;
        }
        EXPECT_EQ(one.digest(), reference(data, 0, n)) << n;

        // Two streams in step (both fresh) and out of step (one holding 5
        // bytes), with the window sums of what both were fed.
        for (size_t ahead : {0u, 5u}) {
            game::Sha256Stream a, b;
            a.update(u8(data), ahead);
            b.update(u8(data), ahead);
            game::Sha256Stream solo;
            game::WindowSums sums;
            game::Sha256Stream::updateBoth(a, solo, u8(data) + ahead, n, &sums);
            b.update(u8(data) + ahead, n);
            EXPECT_EQ(a.digest(), reference(data, 0, ahead + n)) << n << " ahead " << ahead;
            EXPECT_EQ(b.digest(), reference(data, 0, ahead + n)) << n << " ahead " << ahead;
            EXPECT_EQ(solo.digest(), reference(data, ahead, n)) << n << " ahead " << ahead;
            EXPECT_EQ(sums.weak(), weakByDefinition(u8(data) + ahead, n)) << n << " ahead " << ahead;
        }

        // Two blocks of their own side by side.
        game::Sha256Stream x, y;
        game::WindowSums sx, sy;
        game::Sha256Stream::updatePair(x, u8(data), sx, y, u8(data) + 7, sy, std::min(n, data.size() - 7));
        EXPECT_EQ(x.digest(), reference(data, 0, std::min(n, data.size() - 7))) << n;
        EXPECT_EQ(y.digest(), reference(data, 7, std::min(n, data.size() - 7))) << n;
        EXPECT_EQ(sy.weak(), weakByDefinition(u8(data) + 7, std::min(n, data.size() - 7))) << n;
    }
}

TEST(DigestFile, BothMethodsGiveTheFileHashAndEveryBlocksSums) {
    TempDir dir;
    const uint32_t bs = game::blockSizeFor(1 << 20);
    // Empty, under one block, exactly one, several chunks ending in a short
    // block, a size on a chunk boundary, and enough chunks for the two
    // threads to take turns at reading.
    for (size_t size :
         {size_t(0), size_t(100), size_t(bs), size_t(21) * bs + 100, size_t(2) << 20, (size_t(12) << 20) + 100}) {
        const std::string data = randomBytes(size, static_cast<unsigned>(size));
        writeFile(dir / "f", data);
        for (const Way& w : kWays) {
            const std::string way = std::string(w.method == game::DigestMethod::Fastest ? " fastest" : " portable") +
                                    (w.threads == game::DigestThreads::One ? " on one thread" : "") +
                                    (w.switching ? " switching" : "");
            auto digest = digestFileWay(dir / "f", static_cast<int64_t>(size), w);
            ASSERT_TRUE(digest.ok()) << digest.error().text();
            EXPECT_EQ(digest->sha256, *game::sha256File(dir / "f")) << size << way;
            EXPECT_FALSE(digest->blockError);
            ASSERT_TRUE(digest->blocks) << size;
            const auto& e = *digest->blocks;
            EXPECT_EQ(e.size, int64_t(size));
            EXPECT_EQ(e.blockSize, bs);
            ASSERT_EQ(e.blocks.size(), (size + bs - 1) / bs);
            for (size_t i = 0; i < e.blocks.size(); ++i) {
                const size_t len = std::min<size_t>(bs, size - i * bs);
                ASSERT_EQ(e.blocks[i].weak, weakByDefinition(u8(data) + i * bs, len)) << size << way << " block " << i;
                ASSERT_EQ(e.blocks[i].strong, game::strongBlockSum(u8(data) + i * bs, len))
                    << size << way << " block " << i;
            }

            auto plain = digestFileWay(dir / "f", std::nullopt, w);
            ASSERT_TRUE(plain.ok());
            EXPECT_EQ(plain->sha256, digest->sha256);
            EXPECT_FALSE(plain->blocks);
        }
    }
}

TEST(DigestFile, AFileOfAnotherSizeThanAskedGivesNoBlocks) {
    TempDir dir;
    const std::string data = randomBytes(300000, 4);
    writeFile(dir / "f", data);
    const std::string whole = *game::sha256File(dir / "f");
    for (const Way& w : kWays) {
        // Grown since it was sized: the hash covers every byte, the block
        // sums would cover only the first ones.
        auto grown = digestFileWay(dir / "f", 200000, w);
        ASSERT_TRUE(grown.ok());
        EXPECT_EQ(grown->sha256, whole);
        EXPECT_FALSE(grown->blocks);
        EXPECT_FALSE(grown->blockError);

        auto shrunk = digestFileWay(dir / "f", 400000, w);
        ASSERT_TRUE(shrunk.ok());
        EXPECT_EQ(shrunk->sha256, whole);
        EXPECT_FALSE(shrunk->blocks);
        ASSERT_TRUE(shrunk->blockError);
        EXPECT_EQ(shrunk->blockError->text(), "file thay đổi khi đang đọc: " + (dir / "f").string());
    }
}

TEST(DigestFile, FailuresNameTheFile) {
    TempDir dir;
    auto missing = game::digestFile(dir / "missing", 10);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text().rfind("open " + (dir / "missing").string() + ": ", 0), 0u)
        << missing.error().text();
#ifndef _WIN32
    // A regular file whose every read fails.
    fs::create_symlink("/proc/self/mem", dir / "unreadable");
    for (const Way& w : kWays) {
        auto unreadable = digestFileWay(dir / "unreadable", int64_t(1) << 20, w);
        ASSERT_FALSE(unreadable.ok());
        EXPECT_EQ(unreadable.error().text().rfind("read " + (dir / "unreadable").string() + ": ", 0), 0u)
            << unreadable.error().text();
    }
#endif
}
