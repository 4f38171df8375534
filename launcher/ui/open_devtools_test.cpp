/*
 * Tests openDevtools against a real App whose HTTP client is replaced by FakePortal, so the admin
 * check runs in full without a network. The contexts record scripts and inspector openings, which
 * shows both what a confirmed token triggers and that a refused one triggers nothing. The last
 * test reaches the same function through the bound operation list, with JSON arguments.
 */
#include "launcher/ui/open_devtools.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "launcher/ui/bridge_operations.h"

namespace launcher::ui {
namespace {

constexpr const char* kAdminToken = "admin-token";

// Stands in for the portal API: "/admin/me" confirms kAdminToken only.
class FakePortal : public core::HttpClient {
public:
    core::Result<core::HttpResponse> send(const core::HttpRequest& request, const core::CancelToken&) override {
        std::lock_guard<std::mutex> lock(mu_);
        ++requests_;
        core::HttpResponse response;
        std::string auth;
        for (const auto& [name, value] : request.headers)
            if (name == "Authorization") auth = value;
        // The whole header value must match, so a longer token such as "admin-token-2" gets the
        // 401, and so does a token with stray whitespace.
        if (request.url.ends_with("/admin/me") && auth == std::string("Bearer ") + kAdminToken) {
            response.status = 200;
            response.body = R"({"success":true,"admin":{"id":1,"username":"admin"}})";
        } else {
            response.status = 401;
            response.body = R"({"success":false,"message":"Unauthorized"})";
        }
        return response;
    }
    core::Result<core::HttpStreamResult> stream(const core::HttpRequest&, const core::CancelToken&,
                                                core::HttpSink&) override {
        return core::Error("not used");
    }
    int requests() const {
        std::lock_guard<std::mutex> lock(mu_);
        return requests_;
    }

private:
    // Mutable so that the const getter can lock it too.
    mutable std::mutex mu_;
    int requests_ = 0;
};

class RecordingContext : public shell::Context {
public:
    void setTitle(const std::string&) override {}
    void emitEvent(const std::string&, const core::Json&) override {}
    void runScript(const std::string& script) override { scripts.push_back(script); }
    void quit() override {}
    std::vector<std::string> scripts;
};

// Derives from both interfaces, which is what lets the dynamic_cast from shell::Context to
// DevtoolsHost succeed; for a plain RecordingContext it yields null.
class InspectorContext : public RecordingContext, public DevtoolsHost {
public:
    void openDevtools() override { ++opened; }
    int opened = 0;
};

struct DevtoolsFixture {
    // Not owned: app takes the client over in a unique_ptr. It must stay declared before app,
    // because members are initialised in declaration order and app's initialiser reads it.
    FakePortal* portal;
    App app;
    DevtoolsFixture() : portal(new FakePortal), app(std::unique_ptr<core::HttpClient>(portal)) {
        AppConfig config;
        // Nothing connects to this address; FakePortal only looks at how the URL ends.
        config.APIBaseURL = "http://127.0.0.1:9/api";
        app.setConfig(config);
    }
};

TEST(OpenDevtools, RefusedTokensRunNothing) {
    DevtoolsFixture f;
    RecordingContext ctx;
    f.app.setContext(&ctx);
    // Empty, blank, unknown, and one that merely begins with the valid token.
    for (std::string token : {"", "   ", "someone-else", "admin-token-2"}) EXPECT_FALSE(openDevtools(f.app, token)) << token;
    EXPECT_TRUE(ctx.scripts.empty());
}

TEST(OpenDevtools, ConfirmedAdminFlagsThePage) {
    DevtoolsFixture f;
    EXPECT_TRUE(openDevtools(f.app, kAdminToken)) << "no context yet: nothing to run, still confirmed";

    RecordingContext ctx;
    f.app.setContext(&ctx);
    // The padding has to be trimmed before the request is built, since FakePortal confirms only
    // the exact "Bearer admin-token".
    EXPECT_TRUE(openDevtools(f.app, std::string("  ") + kAdminToken + "\n"));
    EXPECT_EQ(ctx.scripts, std::vector<std::string>{"window.__QV_DEVTOOLS_REQUESTED__ = true"});
}

TEST(OpenDevtools, OpensTheInspectorWhereTheWindowHasOne) {
    DevtoolsFixture f;
    InspectorContext ctx;
    f.app.setContext(&ctx);
    // The refusal comes first, so the zero count shows that having an inspector does not bypass
    // the check.
    EXPECT_FALSE(openDevtools(f.app, "nobody"));
    EXPECT_EQ(ctx.opened, 0);
    EXPECT_TRUE(openDevtools(f.app, kAdminToken));
    EXPECT_EQ(ctx.opened, 1);
    EXPECT_EQ(ctx.scripts.size(), 1u);
}

TEST(OpenDevtools, BoundOperation) {
    DevtoolsFixture f;
    RecordingContext ctx;
    f.app.setContext(&ctx);
    std::vector<shell::BoundOperation> ops;
    addBridgeOperations(f.app, ops);
    // Fatal, because the lines below index ops[0].
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].name, "OpenDevtools");
    EXPECT_EQ(ops[0].arity, 1u);

    // A null or a number in place of the token is answered with false, not with an error.
    struct Case {
        core::Json args;
        bool answer;
    } cases[] = {
        {core::Json::array({kAdminToken}), true},
        {core::Json::array({"nobody"}), false},
        {core::Json::array({""}), false},
        {core::Json::array({nullptr}), false},
        {core::Json::array({42}), false},
    };
    for (const auto& c : cases) {
        shell::BoundResult result = ops[0].call(c.args);
        EXPECT_FALSE(result.error.has_value()) << c.args;
        EXPECT_EQ(result.value, core::Json(c.answer)) << c.args;
    }
    // Only the first case was confirmed, so just one script ran across all five calls.
    EXPECT_EQ(ctx.scripts.size(), 1u);
}

}  // namespace
}  // namespace launcher::ui
