/*
 * Tests the path of a delta update on small files: an index is made from the new content, local
 * copies of its blocks are looked up, the missing ranges are planned, and the assembler joins both
 * into the new file. The table-driven test runs that whole path, with slices of the new content
 * standing in for a download. The others cover how the scan stops early, how ranges merge, and
 * which writes the assembler refuses.
 */
#include "game/delta/block_matcher.h"

#include <gtest/gtest.h>

#include <random>

#include "core/testing/temp_dir.h"
#include "game/delta/file_assembler.h"
#include "game/delta/range_plan.h"
#include "manifest/sha256_file.h"

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Block numbers and offsets in the tests count in this size, so it must be the one indexFile picks
// for their files; indexOf checks that.
constexpr size_t kBlock = 64 << 10;

// The same seed gives the same bytes, so a failing run can be repeated; different seeds give
// contents that share no block.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Leaves the new content in the directory as "wanted", so a test must use other names for its
// local and output files.
game::BlockIndexFile indexOf(const TempDir& dir, const std::string& content) {
    writeFile(dir / "wanted", content);
    auto entry = game::indexFile(dir / "wanted", "f", *game::sha256File(dir / "wanted"));
    EXPECT_TRUE(entry.ok());
    EXPECT_EQ(entry->blockSize, kBlock);
    return *entry;
}

// The blocks of `wanted` at these block numbers are expected missing; every
// other block must be found, and where `at` is given, at that local offset.
struct Case {
    const char* name;
    std::string local;
    std::string wanted;
    // In ascending order, since it is compared with a list built by walking the blocks from 0.
    std::vector<size_t> missing;
    // Pairs of a block number in the new file and its offset in the local one.
    std::vector<std::pair<size_t, int64_t>> at;
};

}  // namespace

TEST(BlockMatcher, FindsLocalBlocksAtAnyOffset) {
    // That makes blocks 0 to 6, where block 6 is only 1000 bytes long and is found by the separate
    // search for a short last block.
    const std::string base = randomBytes(kBlock * 6 + 1000, 11);  // six blocks and a short one
    const std::string other = randomBytes(kBlock, 12);
    auto withInsert = [&](size_t at, const std::string& bytes) { return base.substr(0, at) + bytes + base.substr(at); };
    // Block numbers refer to the new file, offsets to the local one. With a block inserted at 3,
    // new block 4 is old block 3 and so lies at 3 * kBlock locally. In the file of zeros the five
    // full blocks are identical and share one local copy, so block 4 is found at offset 0.
    const Case cases[] = {
        {"unchanged", base, base, {}, {{0, 0}, {6, int64_t(kBlock * 6)}}},
        // The local file lacks 100 bytes inside block 2: that block is
        // missing, and every later block sits 100 bytes earlier locally.
        {"bytes deleted locally",
         base.substr(0, kBlock * 2 + 10) + base.substr(kBlock * 2 + 110),
         base,
         {2},
         {{3, int64_t(kBlock * 3) - 100}, {6, int64_t(kBlock * 6) - 100}}},
        // 7 extra bytes inside block 1 locally: every later block sits 7
        // bytes further on.
        {"bytes inserted locally",
         withInsert(kBlock + 5, "INSERTD"),
         base,
         {1},
         {{2, int64_t(kBlock * 2) + 7}, {6, int64_t(kBlock * 6) + 7}}},
        {"a whole block inserted in the new version",
         base,
         withInsert(kBlock * 3, other),
         {3},
         {{4, int64_t(kBlock * 3)}, {7, int64_t(kBlock * 6)}}},
        {"a block overwritten", base, base.substr(0, kBlock * 4) + other + base.substr(kBlock * 5), {4}, {{5, int64_t(kBlock * 5)}}},
        {"appended bytes make a new last block", base.substr(0, kBlock * 6), base, {6}, {{5, int64_t(kBlock * 5)}}},
        {"local file empty", "", base, {0, 1, 2, 3, 4, 5, 6}, {}},
        // Any three zero bytes do for the short last block.
        {"a file of zeros", std::string(kBlock * 3, '\0'), std::string(kBlock * 5 + 3, '\0'), {}, {{4, 0}}},
    };
    // Scanned in one go, and in stretches that end off the block grid.
    for (int64_t stretch : {game::delta::kScanStretch, int64_t(kBlock * 2 + 1000)})
    for (const auto& c : cases) {
        TempDir dir;
        auto wanted = indexOf(dir, c.wanted);
        writeFile(dir / "local", c.local);
        // The shorter stretch is 132072 bytes, so the second one starts 1000 bytes into block 2.
        // In the unchanged file, block 2 starts before that border and is found by the first
        // stretch, while the second rolls 64536 bytes to reach block 3 at 196608.
        auto found = game::delta::findLocalBlocks(dir / "local", wanted, core::CancelToken(), stretch);
        ASSERT_TRUE(found.ok()) << c.name << ": " << found.error().text();
        ASSERT_EQ(found->size(), wanted.blocks.size()) << c.name;
        std::vector<size_t> missing;
        for (size_t i = 0; i < found->size(); ++i)
            if ((*found)[i] < 0) missing.push_back(i);
        // Compares the full list, so a block found that should be missing fails the case as well.
        EXPECT_EQ(missing, c.missing) << c.name;
        for (auto [block, offset] : c.at) EXPECT_EQ((*found)[block], offset) << c.name << " block " << block;

        // Whatever was found, the file put together from it is the new one.
        auto ranges = game::delta::planMissingRanges(wanted, *found);
        // Takes the same offsets the ranges were planned from; the two must agree on which blocks
        // come from the local file and which are written.
        auto out = game::delta::FileAssembler::open(dir / "local", dir / "out", wanted, *found);
        ASSERT_TRUE(out.ok()) << c.name;
        for (const auto& r : ranges) {
            // Ranges are offsets in the new file, so the matching slice of its content is what a
            // server would send.
            auto err = (*out)->write(r.offset, std::string_view(c.wanted).substr(r.offset, r.length));
            ASSERT_FALSE(err) << c.name << ": " << err->text();
        }
        auto hash = (*out)->finish();
        ASSERT_TRUE(hash.ok()) << c.name << ": " << hash.error().text();
        EXPECT_EQ(*hash, wanted.sha256) << c.name;
        EXPECT_EQ(readFile(dir / "out"), c.wanted) << c.name;
    }
}

TEST(BlockMatcher, StopsWhenCancelled) {
    TempDir dir;
    auto wanted = indexOf(dir, randomBytes(kBlock * 2, 1));
    writeFile(dir / "local", randomBytes(kBlock * 20, 2));
    core::CancelToken token;
    // Cancelled before the call, so the scan stops at its first position: it asks the token
    // whenever it is not rolling.
    token.cancel();
    auto found = game::delta::findLocalBlocks(dir / "local", wanted, token);
    ASSERT_FALSE(found.ok());
    EXPECT_NE(found.error().text().find("context canceled"), std::string::npos);
}

TEST(BlockMatcher, GivesUpOnWeakSumsThatNeverConfirm) {
    // An index whose block claims the weak sum of a run of zeros but other
    // content: every position of a zero-filled file is a false candidate.
    TempDir dir;
    const size_t bs = 4096;
    const std::string zeros(bs, '\0');
    game::BlockIndexFile hostile{"f", int64_t(bs), std::string(64, 'A'), uint32_t(bs), {}};
    // The weak sum is that of 4096 zeros, but the strong sum is made up, so the strong check turns
    // down each candidate.
    hostile.blocks.push_back({game::weakBlockSum(reinterpret_cast<const uint8_t*>(zeros.data()), bs), {1, 2, 3}});
    // 1 MiB of zeros offers over a million false candidates, far beyond the 16384 a stretch
    // allows.
    writeFile(dir / "local", std::string(1 << 20, '\0'));
    auto found = game::delta::findLocalBlocks(dir / "local", hostile, core::CancelToken());
    ASSERT_FALSE(found.ok());
    EXPECT_NE(found.error().text().find("quá nhiều khối trùng tổng yếu"), std::string::npos) << found.error().text();
}

TEST(RangePlan, MergesAdjacentMissingBlocksAndCutsTheLastShort) {
    // Five full blocks and a last one of 10 bytes; the plan needs only sizes and offsets, so the
    // sums stay empty.
    game::BlockIndexFile f{"f", int64_t(kBlock * 5 + 10), "", uint32_t(kBlock), std::vector<game::BlockSums>(6)};
    using R = core::ByteRange;
    const int64_t b = kBlock;
    // Blocks 1 and 2 merge into one range of 2 * b bytes. Blocks 4 and 5 merge too, but the last
    // adds only its 10 bytes, giving b + 10.
    EXPECT_EQ(game::delta::planMissingRanges(f, {0, -1, -1, 0, -1, -1}),
              (std::vector<R>{{b, 2 * b}, {4 * b, b + 10}}));
    EXPECT_EQ(game::delta::planMissingRanges(f, {0, 0, 0, 0, 0, 0}), std::vector<R>{});
    EXPECT_EQ(game::delta::rangeBytes(game::delta::planMissingRanges(f, {-1, -1, -1, -1, -1, -1})), 5 * b + 10);
}

TEST(FileAssembler, RefusesBytesThatDoNotFitThePlan) {
    TempDir dir;
    const std::string content = randomBytes(kBlock * 3, 5);
    auto wanted = indexOf(dir, content);
    writeFile(dir / "local", content.substr(0, kBlock));
    // Block 0 is held locally, so the assembler expects just blocks 1 and 2, in that order.
    const std::vector<int64_t> found{0, -1, -1};
    const std::string_view block1 = std::string_view(content).substr(kBlock, kBlock);
    struct Step {
        int64_t offset;
        std::string data;
    };
    // The error is a part of the expected message, so the rest of its text may change freely.
    struct FaultCase {
        const char* name;
        std::vector<Step> steps;
        const char* error;
    } cases[] = {
        {"a block with other bytes", {{int64_t(kBlock), std::string(kBlock, 'x')}}, "khối 1 tải về không khớp block index"},
        {"bytes of a block the local file has", {{0, std::string(10, 'x')}}, "nằm ngoài các khối cần tải"},
        {"out of order", {{int64_t(kBlock), std::string(block1)}, {0, "x"}}, "không theo thứ tự khối"},
        {"a block cut short", {{int64_t(kBlock), std::string(block1.substr(0, 100))}}, "khối 1 tải về bị thiếu dữ liệu"},
        {"a block never sent", {{int64_t(kBlock), std::string(block1)}}, "thiếu dữ liệu của khối 2"},
        {"bytes past the end", {{int64_t(kBlock) * 3, "x"}}, "nằm ngoài các khối cần tải"},
    };
    // Each case opens a new assembler on the same output path, so no state of an earlier case
    // carries over.
    for (const auto& c : cases) {
        auto out = game::delta::FileAssembler::open(dir / "local", dir / "out", wanted, found);
        ASSERT_TRUE(out.ok());
        core::Status err;
        for (const auto& s : c.steps)
            if ((err = (*out)->write(s.offset, s.data))) break;
        // Some faults show only when no more data comes, such as a block never sent, so finish is
        // asked once the writes have passed. After a refused write it is skipped, which keeps the
        // first error.
        if (!err) {
            auto done = (*out)->finish();
            if (!done.ok()) err = done.error();
        }
        ASSERT_TRUE(err.has_value()) << c.name;
        EXPECT_NE(err->text().find(c.error), std::string::npos) << c.name << ": " << err->text();
    }
}
