// Transfer faults on the block-update path: the host publishes a block index
// and serves byte ranges, but each range answer breaks in one way. The update
// must still end with the new file (taken whole, once), leave nothing in the
// staging folder, and count in its progress only bytes that travelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "game/testing/game_rig.h"
#include "game/update_apply.h"
#include "integration/testing/operations.h"
#include "integration/testing/range_host.h"
#include "manifest/block_index.h"

namespace {

using integration::testing::RangeFault;
using integration::testing::RangeHost;
using integration::testing::randomBytes;

const std::string kRel = "data/a.pak";

struct Row {
    const char* name;
    RangeFault fault;
    bool fallsBack;  // the whole file is fetched after the ranges failed
};

const Row kRows[] = {
    {"Ranges", RangeFault::None, false},
    {"ResetMidRange", RangeFault::ResetMidRange, true},
    {"TruncatedRange", RangeFault::TruncatedRange, true},
    {"WholeFileInsteadOf206", RangeFault::WholeFile, true},
};

// The player's copy and the published one: bytes inserted near the start
// (shifting the rest), a stretch overwritten, a tail appended.
struct Versions {
    std::string oldData = randomBytes(3 << 20, 21);
    std::string newData = [this] {
        std::string s = oldData;
        s.insert(100'000, randomBytes(20'000, 22));
        s.replace(1'500'000, 30'000, randomBytes(30'000, 23));
        return s + randomBytes(10'000, 24);
    }();
};

std::string blockIndexOf(const std::string& content, const std::string& hash) {
    testing_support::TempDir tmp;
    testing_support::writeFile(tmp / "new.pak", content);
    auto entry = game::indexFile(tmp / "new.pak", kRel, hash);
    if (!entry) throw std::runtime_error(entry.error().text());
    return game::encodeBlockIndex(game::BlockIndex{{*entry}});
}

class DeltaFaults : public ::testing::TestWithParam<Row> {};

TEST_P(DeltaFaults, EndWithTheNewFileAndCountOnlyWhatTravelled) {
    const Row& row = GetParam();
    Versions v;
    const std::string hash = core::toUpper(integration::testing::sha256Hex(v.newData));
    game::testing::GameRig rig;
    testing_support::writeFile(rig.gameDir() / kRel, v.oldData);
    RangeHost host(row.fault, {{"/list.pak.blocks", blockIndexOf(v.newData, hash)}, {"/" + kRel, v.newData}});
    rig.configure([&](launcher::AppConfig& c) { c.GameUpdateHost = host.url("/"); });

    auto r = game::applyUpdates(rig.env, core::Json::array({{{"relPath", kRel}, {"hash", hash}, {"size", v.newData.size()}}}));
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_TRUE((*r)["failed"].empty()) << r->dump();
    EXPECT_TRUE(testing_support::readFile(rig.gameDir() / kRel) == v.newData) << "the file is not the new version";
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(rig.stagingDir(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ADD_FAILURE() << "left behind in staging: " << it->path().filename().string();

    const RangeHost::Counts sent = host.counts("/" + kRel);
    EXPECT_GT(sent.rangeRequests, 0) << "the block path was not tried";
    EXPECT_EQ(sent.wholeRequests, row.fallsBack ? 1 : 0);
    const int64_t fileSize = static_cast<int64_t>(v.newData.size());
    if (!row.fallsBack) {
        EXPECT_LT(sent.rangeBodyBytes, fileSize / 10);
    }

    // Byte records: those of the range attempt never claim more than the
    // ranges' answers carried; the last one is the transfer that finished.
    std::vector<core::Json> bytes;
    for (const auto& p : rig.ctx.phase("download"))
        if (p.contains("downloaded")) bytes.push_back(p);
    ASSERT_FALSE(bytes.empty());
    for (const auto& p : bytes) {
        const int64_t downloaded = p["downloaded"], total = p["total"];
        EXPECT_LE(downloaded, total) << p.dump();
        if (total < fileSize) {
            EXPECT_LE(downloaded, sent.rangeBodyBytes) << p.dump();
        }
    }
    const auto& last = bytes.back();
    EXPECT_EQ(last["downloaded"], last["total"]) << last.dump();
    if (row.fallsBack) {
        EXPECT_EQ(last["total"], fileSize);
    } else {
        EXPECT_LE(last["total"].get<int64_t>(), sent.rangeBodyBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(RangeAnswers, DeltaFaults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
