#include "launcher/config/lifecycle.h"

#include <gtest/gtest.h>

#include <mutex>

#include "launcher/config/testing/config_test_support.h"

using config_testing::Portal;
using config_testing::WorkingFolder;

namespace {

class RecordingContext : public shell::Context {
public:
    void setTitle(const std::string& title) override {
        std::lock_guard<std::mutex> lock(mu);
        titles.push_back(title);
    }
    void emitEvent(const std::string& name, const core::Json& payload) override {
        std::lock_guard<std::mutex> lock(mu);
        events.emplace_back(name, payload);
    }
    void runScript(const std::string&) override {}
    void quit() override {}

    std::mutex mu;
    std::vector<std::string> titles;
    std::vector<std::pair<std::string, core::Json>> events;
};

}  // namespace

TEST(Lifecycle, StartupStoresTheContextResolvesAndSetsTheServerTitle) {
    WorkingFolder dir;
    Portal portal;
    portal.answer("api", R"({"success":true,"config":{"appTitle":"  Lưu Vân Đảo Ký Sự  "}})");
    dir.write("update.ini", portal.base("api"));
    launcher::App app(core::makeHttpClient());
    RecordingContext ctx;
    auto before = app.beginOperationContext();

    launcher::startup(app, ctx);
    EXPECT_EQ(app.context(), &ctx);
    EXPECT_TRUE(before.cancelled());  // the slot now holds a fresh operation
    EXPECT_EQ(ctx.titles, (std::vector<std::string>{"Lưu Vân Đảo Ký Sự"}));
    EXPECT_EQ(app.currentConfig().APIBaseURL, portal.base("api"));
}

TEST(Lifecycle, ShutdownCancelsTheRunningStep) {
    launcher::App app(core::makeHttpClient());
    RecordingContext ctx;
    auto step = core::CancelToken::childOf(app.beginOperationContext());
    launcher::shutdown(app, ctx);
    EXPECT_TRUE(step.cancelled());
}

TEST(Lifecycle, BeforeCloseRefusesOnlyDuringSelfUpdate) {
    launcher::App app(core::makeHttpClient());
    RecordingContext ctx;
    EXPECT_FALSE(launcher::beforeClose(app, ctx));
    app.setSelfUpdateLocked(true);
    EXPECT_TRUE(launcher::beforeClose(app, ctx));
    EXPECT_TRUE(ctx.events.empty());  // no context stored yet: nothing emitted

    app.setContext(&ctx);
    EXPECT_TRUE(launcher::beforeClose(app, ctx));
    ASSERT_EQ(ctx.events.size(), 1u);
    EXPECT_EQ(ctx.events[0].first, "game:progress");
    EXPECT_EQ(ctx.events[0].second, (core::Json{{"phase", "self-update"},
                                               {"percent", 0},
                                               {"lock", true},
                                               {"message", "Launcher đang tự cập nhật, vui lòng chờ hoàn tất."}}));
    app.setSelfUpdateLocked(false);
    EXPECT_FALSE(launcher::beforeClose(app, ctx));
    EXPECT_EQ(ctx.events.size(), 1u);
}
