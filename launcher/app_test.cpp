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

TEST(App, StepTokenTakesTheSlotWithoutCancellingAndEndsItself) {
    launcher::App app(std::make_unique<NoNetwork>());
    auto op = app.beginOperationContext();
    core::CancelToken step;
    {
        launcher::App::StepToken s(app);
        step = s.token();
        EXPECT_FALSE(op.cancelled());
        app.cancelCurrent();
        EXPECT_TRUE(step.cancelled());
        EXPECT_FALSE(op.cancelled());
    }
    EXPECT_TRUE(step.cancelled());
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
