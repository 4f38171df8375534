/*
 * Checks that a cap is saved, applied to the client and read back alike, using a client that
 * records the limit and sends nothing. Each case gets its own GameRig, so no saved file carries
 * over from one case to another.
 */
#include "game/download_cap.h"

#include <gtest/gtest.h>

#include "game/testing/game_rig.h"

namespace {

using game::testing::GameRig;

// Remembers the cap the operations hand to the client.
class CapRecorder : public core::HttpClient {
public:
    // Setting a cap needs no transfer, so both request methods simply fail.
    core::Result<core::HttpResponse> send(const core::HttpRequest&, const core::CancelToken&) override {
        return core::Error("no network here");
    }
    core::Result<core::HttpStreamResult> stream(const core::HttpRequest&, const core::CancelToken&,
                                                core::HttpSink&) override {
        return core::Error("no network here");
    }
    void setReceiveLimit(int64_t bytesPerSecond) override { limit = bytesPerSecond; }
    // Starts at a value no accepted cap produces, so a limit of 0 proves that the client was
    // really called.
    int64_t limit = -1;
};

TEST(DownloadCap, SavedAppliedAndReadBack) {
    struct Row {
        core::Json value;
        double mbps;
        int64_t bytesPerSecond;
    };
    // The byte figures are the cap times 1,048,576: 2.5 gives 2,621,440. The last row is the upper
    // bound itself, which is still accepted.
    const Row rows[] = {
        {2.5, 2.5, 2621440},  {"1,5", 1.5, 1572864}, {" 20 ", 20, 20971520}, {0, 0, 0},
        {"", 0, 0},           {nullptr, 0, 0},       {10000, 10000, 10485760000},
    };
    for (const auto& row : rows) {
        GameRig rig;
        CapRecorder http;
        rig.env.http = &http;
        auto answer = game::setDownloadCap(rig.env, row.value);
        ASSERT_TRUE(answer) << row.value;
        EXPECT_EQ(*answer, (core::Json{{"ok", true}, {"mbps", row.mbps}})) << row.value;
        EXPECT_EQ(http.limit, row.bytesPerSecond) << row.value;
        EXPECT_EQ(game::getDownloadCap(rig.env), (core::Json{{"mbps", row.mbps}})) << row.value;

        // The next start of the launcher applies what was saved.
        CapRecorder restarted;
        // A new recorder knows nothing of the first call, so its limit can come only from the
        // file.
        rig.env.http = &restarted;
        game::applySavedDownloadCap(rig.env);
        EXPECT_EQ(restarted.limit, row.bytesPerSecond) << row.value;
    }
}

TEST(DownloadCap, RefusedValuesChangeNothing) {
    GameRig rig;
    CapRecorder http;
    rig.env.http = &http;
    // A cap other than 0 is set first; otherwise a refusal that reset it to off would go
    // unnoticed.
    ASSERT_TRUE(game::setDownloadCap(rig.env, 3));
    for (const core::Json& bad : {core::Json(-1), core::Json(10001), core::Json("nhanh"), core::Json(true),
                                  core::Json::array({1}), core::Json("2 MB")}) {
        auto answer = game::setDownloadCap(rig.env, bad);
        ASSERT_FALSE(answer) << bad;
        EXPECT_EQ(answer.error().text(), "Giới hạn tốc độ phải là số MB/s từ 0 đến 10000") << bad;
    }
    // Both the live limit and the saved file must still hold 3.
    EXPECT_EQ(http.limit, 3 * 1048576);
    EXPECT_EQ(game::getDownloadCap(rig.env), (core::Json{{"mbps", 3.0}}));
}

TEST(DownloadCap, OffWhenNothingWasSaved) {
    GameRig rig;
    CapRecorder http;
    rig.env.http = &http;
    game::applySavedDownloadCap(rig.env);
    EXPECT_EQ(http.limit, 0);
    EXPECT_EQ(game::getDownloadCap(rig.env), (core::Json{{"mbps", 0}}));
}

}  // namespace
