#include "launcher/app.h"

#include <gtest/gtest.h>

namespace {

class NoNetwork : public core::HttpClient {
public:
    core::Result<core::HttpResponse> send(const core::HttpRequest&, const core::CancelToken&) override {
        return core::Error("no network in this test");
    }
    core::Result<core::HttpStreamResult> stream(const core::HttpRequest&, const core::CancelToken&,
                                                core::HttpSink&) override {
        return core::Error("no network in this test");
    }
};

}  // namespace

TEST(App, BeginOperationCancelsThePreviousOne) {
    launcher::App app(std::make_unique<NoNetwork>());
    auto first = app.beginOperationContext();
    auto second = app.beginOperationContext();
    EXPECT_TRUE(first.cancelled());
    EXPECT_FALSE(second.cancelled());
    app.cancelCurrent();
    EXPECT_TRUE(second.cancelled());
}

TEST(App, AStepIsAChildOfItsOperationAndNeverTakesTheSlot) {
    launcher::App app(std::make_unique<NoNetwork>());
    auto first = app.beginOperationContext();
    core::CancelToken step;
    {
        auto stepOfFirst = core::CancelToken::childOf(first);
        step = stepOfFirst;
        // A newer operation starts while the older one's step still runs.
        auto second = app.beginOperationContext();
        EXPECT_TRUE(step.cancelled());
        EXPECT_FALSE(second.cancelled());
        stepOfFirst.cancel();  // the old step ends
        app.cancelCurrent();   // CancelUpdate stops the newer operation
        EXPECT_TRUE(second.cancelled());
    }
    auto third = app.beginOperationContext();
    auto stepOfThird = core::CancelToken::childOf(third);
    app.cancelCurrent();
    EXPECT_TRUE(stepOfThird.cancelled());
    EXPECT_TRUE(third.cancelled());
}

TEST(App, ConfigIsCopiedWholeAndStartsBuiltIn) {
    launcher::App app(std::make_unique<NoNetwork>());
    auto c = app.currentConfig();
    EXPECT_EQ(c, launcher::AppConfig{});
    EXPECT_EQ(c.GameExeName, "game.exe");
    c.AppTitle = "Khác";
    EXPECT_EQ(app.currentConfig().AppTitle, "Tavrin");
    app.setConfig(c);
    EXPECT_EQ(app.currentConfig().AppTitle, "Khác");
}

TEST(Progress, WritesPhaseAndPercentAndOnlyTheKeysThatAreSet) {
    launcher::Progress bare{.phase = "done", .percent = 100, .message = "Cài đặt hoàn tất!"};
    EXPECT_EQ(launcher::toJson(bare), (core::Json{{"phase", "done"}, {"percent", 100}, {"message", "Cài đặt hoàn tất!"}}));
    launcher::Progress full{.phase = "download", .percent = 50, .message = "m", .lock = false, .downloaded = 5,
                            .total = 10, .checked = 3, .done = 1, .file = "data/a.pak", .speed = 2, .secondsLeft = 3};
    EXPECT_EQ(launcher::toJson(full), (core::Json{{"phase", "download"}, {"percent", 50}, {"message", "m"},
                                                  {"lock", false}, {"downloaded", 5}, {"total", 10}, {"checked", 3},
                                                  {"done", 1}, {"file", "data/a.pak"}, {"speed", 2},
                                                  {"secondsLeft", 3}}));
}

TEST(Progress, TextIsExactlyTheSerialisedRecord) {
    const std::string invalidUtf8 = "bad \xff\xfe byte";
    const std::vector<launcher::Progress> records = {
        {.phase = "check", .percent = 7, .total = 100000, .checked = 7000},
        {.phase = "done", .percent = 100, .message = "Cài đặt hoàn tất!"},
        {.phase = "download", .percent = -1, .message = "say \"hi\"\\ \n\t\x01 \x7f", .lock = true,
         .downloaded = INT64_MIN, .total = -1, .checked = 0, .done = INT64_MAX, .file = "data/ngũ hành/a.pak"},
        {.phase = "self-update-error", .percent = 0, .message = invalidUtf8, .lock = false, .file = ""},
        {.phase = "extract", .percent = 0},
        {.phase = "download", .percent = 3, .downloaded = 30, .total = 1000, .speed = 2500000, .secondsLeft = 0},
        {.phase = "download", .percent = 3, .total = -1, .speed = 0},
    };
    for (const auto& r : records)
        EXPECT_EQ(launcher::toJsonText(r), core::dumpJson(launcher::toJson(r))) << core::dumpJson(launcher::toJson(r));
}
