// Update runs against loopback hosts that do and do not serve byte ranges
// and block indexes: the file that lands, and the bytes that travelled.
#include "game/delta/update_file_fetcher.h"
#include "game/delta/host_block_index.h"
#include "game/delta/edge_blocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>

#include "core/sha256.h"
#include "core/testing/counting_http_client.h"
#include "core/testing/loopback_server.h"
#include "game/testing/game_rig.h"
#include "game/update_apply.h"
#include "manifest/testing/test_update_key.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::LoopbackServer;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

constexpr size_t kBlock = 64 << 10;
const std::string kRel = "data/big.pak";

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

std::string hashOf(std::string_view s) {
    auto d = core::Sha256::of(s);
    return core::toHexUpper(d.data(), d.size());
}

// The old version a player has (4 MiB and a short block) and the new one:
// 10 KiB inserted, 5 KiB overwritten further on, 30 KiB appended.
struct Versions {
    std::string oldData = randomBytes(kBlock * 64 + 500, 1);
    std::string newData = [this] {
        std::string s = oldData;
        s.insert(kBlock * 10 + 77, randomBytes(10 << 10, 2));
        s.replace(kBlock * 40 + 3, 5 << 10, randomBytes(5 << 10, 3));
        return s + randomBytes(30 << 10, 4);
    }();
};

// A host serving `files` by path. Range requests are counted; with `ranges`
// off the host ignores them and answers the whole file with 200.
struct DeltaRig : GameRig, Versions {
    LoopbackServer http;
    testing_support::CountingHttpClient counting{app.http()};
    std::map<std::string, std::string> files;
    bool ranges = true;
    // When set, runs on each range request, which then stalls until the
    // client goes.
    std::function<void()> stallRangeRequest;
    std::atomic<int> rangeRequests{0};

    DeltaRig() {
        // One request per connection: no idle keep-alive connection holds up
        // the server's teardown.
        http.server.set_keep_alive_max_count(1);
        http.server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.ranges.empty()) return httplib::Server::HandlerResponse::Unhandled;
            ++rangeRequests;
            if (!ranges || stallRangeRequest) const_cast<httplib::Request&>(req).ranges.clear();  // the server's own
            if (!stallRangeRequest) return httplib::Server::HandlerResponse::Unhandled;
            stallRangeRequest();
            http.serveSlowly(res, newData.size());
            return httplib::Server::HandlerResponse::Handled;
        });
        http.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        env.http = &counting;
        configure([this](launcher::AppConfig& c) { c.GameUpdateHost = http.url(); });
        writeFile(gameDir() / kRel, oldData);
        files["/" + kRel] = newData;
    }

    // The index of the new version, as list.pak creation writes it.
    std::string indexBytes() {
        writeFile(root / "new.pak", newData);
        auto entry = game::indexFile(root / "new.pak", kRel, hashOf(newData));
        EXPECT_TRUE(entry.ok());
        return game::encodeBlockIndex({{*entry}});
    }

    core::Result<core::Json> apply() {
        counting.reset();
        return game::applyUpdates(env, core::Json::array({core::Json{{"relPath", kRel}, {"hash", hashOf(newData)}}}));
    }

    // The run updated the file and left nothing in the staging folder.
    void expectUpdated(const core::Result<core::Json>& r) {
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ((*r)["updated"], 1) << r->dump();
        EXPECT_TRUE((*r)["failed"].empty()) << r->dump();
        EXPECT_TRUE(readFile(gameDir() / kRel) == newData);
        EXPECT_TRUE(fs::is_empty(stagingDir()));
    }
};

}  // namespace

TEST(DeltaUpdate, ARangeServingHostSendsOnlyTheChangedBlocks) {
    DeltaRig rig;
    rig.files["/list.pak.blocks"] = rig.indexBytes();
    rig.expectUpdated(rig.apply());
    EXPECT_GT(rig.rangeRequests, 0);
    // Blocks touched by the three changes, the index, and nothing else: a
    // tenth of the file at most.
    EXPECT_LT(rig.counting.received(), int64_t(rig.newData.size() / 10)) << rig.counting.received();

    // The byte records count what travels, against what will travel.
    auto records = rig.ctx.phase("download");
    ASSERT_GE(records.size(), 2u);
    const auto& last = records.back();
    EXPECT_EQ(last["percent"], 100);
    EXPECT_EQ(last["downloaded"], last["total"]);
    EXPECT_LT(last["total"].get<int64_t>(), int64_t(rig.newData.size() / 10));
    EXPECT_GE(last["total"].get<int64_t>(), int64_t(kBlock * 2));
}

TEST(DeltaUpdate, FineEdgesSendOnlyTheChangedPartOfTheEdgeBlocks) {
    int64_t coarse = 0;
    for (bool fine : {false, true}) {
        DeltaRig rig;
        rig.files["/list.pak.blocks"] = rig.indexBytes();
        if (fine) rig.configure([](launcher::AppConfig& c) { c.GameUpdateFineEdges = "true"; });
        rig.expectUpdated(rig.apply());
        if (!fine) {
            coarse = rig.counting.received();
            continue;
        }
        // The 45 KiB changed (and the 77 and 3 bytes before two of the
        // changes, inside the first probe), the index, and for each of the
        // three edge blocks its probes (at most twenty rounds a side, 64
        // bytes and the part's framing each).
        const int64_t index = int64_t(rig.files["/list.pak.blocks"].size());
        EXPECT_LT(rig.counting.received(), (45 << 10) + 2 * 64 + index + 5 * 20 * 200) << rig.counting.received();
        EXPECT_LT(rig.counting.received() * 2, coarse) << rig.counting.received() << " vs " << coarse;
        auto last = rig.ctx.phase("download").back();
        EXPECT_EQ(last["percent"], 100);
    }
}

TEST(DeltaUpdate, EdgeBlocksAreTheFullMissingBlocksBesideALocalOne) {
    struct Row {
        std::vector<int64_t> found;
        std::vector<std::string> edges;  // block, then "L" and "R" for the sides that follow local bytes
    };
    const Row rows[] = {
        {{0, 4, -1, -1, -1, 20, 24, 28, 32, 36}, {"2L", "4R"}},
        {{0, 4, -1, 12, 16, 20, 24, 28, 32, 36}, {"2LR"}},           // one block: both sides
        {{-1, -1, 8, 12, 16, 20, 24, 28, 32, -1}, {"1R", "9L"}},     // runs at both ends of the file
        {{0, 4, 8, 12, 16, 20, 24, 28, -1, -1}, {"8L"}},
        {{0, 4, 8, 12, 16, 20, 24, 28, 32, -1}, {"9L"}},
        {{0, -1, 8, -1, -1, 20, 24, 28, 32, 36}, {"1LR", "3L", "4R"}},
        {{0, 4, 8, 12, 16, 20, 24, 28, 32, 36}, {}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> got;
        for (const auto& e : game::delta::findEdgeBlocks(row.found))
            got.push_back(std::to_string(e.block) + (e.leftKnown ? "L" : "") + (e.rightKnown ? "R" : ""));
        EXPECT_EQ(got, row.edges);
    }
}

TEST(DeltaUpdate, AHostWithoutRangesGetsTheWholeFileOnce) {
    DeltaRig rig;
    rig.ranges = false;
    rig.files["/list.pak.blocks"] = rig.indexBytes();
    rig.expectUpdated(rig.apply());
    EXPECT_GT(rig.rangeRequests, 0);
    // The whole file once; the refused range answers are stopped at once.
    EXPECT_GE(rig.counting.received(), int64_t(rig.newData.size()));
    EXPECT_LT(rig.counting.received(), int64_t(rig.newData.size() * 3 / 2)) << rig.counting.received();
}

TEST(DeltaUpdate, NoIndexOrAnIndexOfAnotherVersionMeansWholeFilesWithoutRanges) {
    for (const char* kind : {"none", "other version", "damaged"}) {
        DeltaRig rig;
        if (std::string(kind) == "other version") {
            writeFile(rig.root / "other.pak", rig.oldData);
            auto entry = game::indexFile(rig.root / "other.pak", kRel, hashOf(rig.oldData));
            rig.files["/list.pak.blocks"] = game::encodeBlockIndex({{*entry}});
        } else if (std::string(kind) == "damaged") {
            rig.files["/list.pak.blocks"] = rig.indexBytes().substr(0, 100);
        }
        rig.expectUpdated(rig.apply());
        EXPECT_EQ(rig.rangeRequests, 0) << kind;
        EXPECT_LT(rig.counting.received(), int64_t(rig.newData.size()) + 20000) << kind;
    }
}

TEST(DeltaUpdate, AWrongBlockInTheIndexFallsBackToTheWholeFile) {
    DeltaRig rig;
    // Block 11 follows the insertion, so it must travel; the index lies
    // about its content.
    std::string index = rig.indexBytes();
    const size_t firstBlock = 8 + 4 + 4 + 2 + kRel.size() + 8 + 32 + 4 + 4;
    index[firstBlock + 11 * 20 + 4] ^= 0x55;
    rig.files["/list.pak.blocks"] = index;
    rig.expectUpdated(rig.apply());
    EXPECT_GT(rig.rangeRequests, 0);
    EXPECT_GE(rig.counting.received(), int64_t(rig.newData.size()));
}

TEST(DeltaUpdate, CancelDuringARangeFetchEndsTheRunAndLeavesNothing) {
    DeltaRig rig;
    rig.files["/list.pak.blocks"] = rig.indexBytes();
    rig.stallRangeRequest = [&rig] { game::cancelUpdate(rig.app.cancelSlot()); };
    auto r = rig.apply();
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find("context canceled"), std::string::npos) << r.error().text();
    EXPECT_TRUE(readFile(rig.gameDir() / kRel) == rig.oldData);
    EXPECT_TRUE(fs::is_empty(rig.stagingDir()));
    EXPECT_TRUE(rig.ctx.phase("done").empty());
}

TEST(DeltaUpdate, WithAnUpdateKeyOnlyASignedIndexIsUsed) {
    game::testing::TestUpdateKey key;
    const int64_t expires = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count() + 3600;
    enum class Sig { CoversIndex, WithoutIndex, IndexChangedAfterSigning };
    for (Sig sig : {Sig::CoversIndex, Sig::WithoutIndex, Sig::IndexChangedAfterSigning}) {
        DeltaRig rig;
        rig.env.updatePublicKey = key.publicKeyBase64();
        const std::string manifest = kRel + "|" + hashOf(rig.newData) + "|" + std::to_string(rig.newData.size()) + "\n";
        std::string index = rig.indexBytes();
        rig.files["/list.pak"] = manifest;
        rig.files["/list.pak.sig"] =
            key.signManifest(manifest, 1, expires, sig == Sig::WithoutIndex ? "" : hashOf(index));
        if (sig == Sig::IndexChangedAfterSigning) index[index.size() - 1] ^= 1;
        rig.files["/list.pak.blocks"] = index;
        rig.expectUpdated(rig.apply());
        EXPECT_EQ(rig.rangeRequests > 0, sig == Sig::CoversIndex) << int(sig);
    }
}

TEST(DeltaUpdate, TheHostIndexIsReadOnlyUpToItsCapAndNotAtAllOnceCancelled) {
    game::testing::TestUpdateKey key;
    for (bool signed_ : {false, true}) {
        DeltaRig rig;
        const std::string index = rig.indexBytes();
        rig.files["/list.pak.blocks"] = index;
        if (signed_) {
            const int64_t expires = std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch()).count() + 3600;
            const std::string manifest = kRel + "|" + hashOf(rig.newData) + "|" + std::to_string(rig.newData.size()) + "\n";
            rig.env.updatePublicKey = key.publicKeyBase64();
            rig.files["/list.pak"] = manifest;
            rig.files["/list.pak.sig"] = key.signManifest(manifest, 1, expires, hashOf(index));
        }
        const std::string host = rig.http.url();
        auto fits = game::delta::fetchHostBlockIndex(rig.env, host, core::CancelToken::background(), index.size());
        ASSERT_TRUE(fits.has_value()) << signed_;
        EXPECT_NE(fits->find(kRel), nullptr);

        rig.counting.reset();
        EXPECT_FALSE(game::delta::fetchHostBlockIndex(rig.env, host, core::CancelToken::background(), index.size() - 1));
        EXPECT_LT(rig.counting.received(), int64_t(index.size())) << signed_;

        rig.counting.reset();
        auto cancelled = core::CancelToken::childOf(core::CancelToken::background());
        cancelled.cancel();
        EXPECT_FALSE(game::delta::fetchHostBlockIndex(rig.env, host, cancelled));
        EXPECT_EQ(rig.counting.received(), 0) << signed_;
    }
}
