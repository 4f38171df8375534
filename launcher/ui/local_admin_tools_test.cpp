/*
 * Drives handleLocalAdminTools directly, with no server in between, and checks status, JSON body
 * and which tool ran. ToolsFixture supplies fake tools that log a string per call, serve passes
 * one request through the handler, and answerOf checks the framing of a JSON answer before handing
 * back the parsed object. Rejections are checked from both sides: the answer has the right shape
 * and the call log stays empty, so a refused request has run no tool.
 */
#include <gtest/gtest.h>

#include <vector>

#include "launcher/ui/ui_server.h"
#include "launcher/ui/ui_test_support.h"

namespace launcher::ui {
namespace {

using testing::request;

// Fake tools that record their calls and answer recognisable maps.
struct ToolsFixture {
    // One entry per tool run, in call order, with the arguments spelled out: a manifest call for
    // "/srv/game" with an empty output is logged as "manifest:/srv/game|".
    std::vector<std::string> calls;
    LocalTools tools;

    // The lambdas capture this, so the fixture must stay where it was built: the tools of a copy
    // would still log into the original's calls.
    ToolsFixture() {
        tools.writeUpdateIni = [this](const std::string& api) {
            calls.push_back("write:" + api);
            return core::Json{{"ok", true}, {"apiBaseUrl", api}};
        };
        tools.inspectUpdateIni = [this] {
            calls.push_back("inspect");
            return core::Json{{"ok", true}, {"encrypted", true}};
        };
        tools.createUpdateManifest = [this](const std::string& source, const std::string& output) {
            calls.push_back("manifest:" + source + "|" + output);
            return core::Json{{"ok", true}, {"success", true}};
        };
    }

    // Can be const although a request changes calls, because the tools write through the this
    // pointer captured in the constructor.
    shell::Response serve(const shell::Request& req) const {
        shell::Response res;
        handleLocalAdminTools(tools, res, req);
        return res;
    }
};

// Parses a JSON answer after checking its header and framing. The checks are EXPECTs, since ASSERT
// cannot be used in a function that returns a value; a failure therefore returns a JSON null,
// which matches none of the expected objects.
core::Json answerOf(const shell::Response& res) {
    EXPECT_EQ(res.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_FALSE(res.body.empty());
    if (res.body.empty()) return nullptr;
    EXPECT_EQ(res.body.back(), '\n');
    // The first newline must also be the last byte, so a pretty-printed or doubled answer fails
    // here.
    EXPECT_EQ(res.body.find('\n'), res.body.size() - 1) << "one object on one line";
    auto parsed = core::parseJson(res.body);
    EXPECT_TRUE(parsed.ok());
    if (!parsed.ok()) return nullptr;
    EXPECT_TRUE(parsed->is_object());
    return *parsed;
}

// Shared by the 404 and 403 cases: a refused origin gets the same body as an unknown endpoint, and
// only the status differs.
const core::Json kNotFound = {{"ok", false}, {"success", false}, {"message", "Local admin endpoint không tồn tại"}};

TEST(LocalAdminTools, OptionsAnswersNoContent) {
    ToolsFixture f;
    // The last path is no endpoint, yet it gets 204 too, because the handler answers OPTIONS
    // before it looks at the path.
    for (std::string path : {"/__local/update-ini", "/__local/update-manifest", "/__local/update-ini/x"}) {
        auto res = f.serve(request("OPTIONS", path));
        EXPECT_EQ(res.status, 204) << path;
        EXPECT_EQ(res.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(res.body, "");
    }
    EXPECT_TRUE(f.calls.empty());
}

// Covers what is tolerated in a valid request: unknown keys, a query string, whitespace around the
// JSON, and fields that are missing or null, which reach the tool as empty strings.
TEST(LocalAdminTools, RunsTheTools) {
    ToolsFixture f;
    struct Case {
        shell::Request req;
        std::string call;
        core::Json answer;
    } cases[] = {
        {request("POST", "/__local/update-ini", "", R"({"apiBaseUrl":"https://máy.chủ/api","x":1})"),
         "write:https://máy.chủ/api", {{"ok", true}, {"apiBaseUrl", "https://máy.chủ/api"}}},
        {request("POST", "/__local/update-ini", "", R"({})"), "write:", {{"ok", true}, {"apiBaseUrl", ""}}},
        {request("POST", "/__local/update-ini", "", R"({"apiBaseUrl":null})"), "write:",
         {{"ok", true}, {"apiBaseUrl", ""}}},
        {request("GET", "/__local/update-ini", "t=1"), "inspect", {{"ok", true}, {"encrypted", true}}},
        {request("POST", "/__local/update-manifest", "", R"({"sourceDir":"/srv/game","outputFile":""})"),
         "manifest:/srv/game|", {{"ok", true}, {"success", true}}},
        {request("POST", "/__local/update-manifest", "", " {\"outputFile\":\"/tmp/list.pak\"} \n"),
         "manifest:|/tmp/list.pak", {{"ok", true}, {"success", true}}},
    };
    for (const auto& c : cases) {
        // Without this, the log would still hold the earlier cases' entries and the comparison
        // with a single call would fail.
        f.calls.clear();
        auto res = f.serve(c.req);
        EXPECT_EQ(res.status, 200) << c.req.body;
        EXPECT_EQ(answerOf(res), c.answer) << c.req.body;
        EXPECT_EQ(f.calls, std::vector<std::string>{c.call}) << c.req.body;
    }
}

// Sends each body to both POST endpoints. Bodies that are no JSON object fail in decodeObject; the
// last three are valid objects and fail in textField, so each of them has a wrongly typed field
// for either endpoint.
TEST(LocalAdminTools, BadBodiesAreRejected) {
    // Valid JSON of a little over 70 * 1024 = 71680 bytes, above the 65536 limit, so size is the
    // only reason to reject it.
    const std::string oversized = R"({"apiBaseUrl":")" + std::string(70 * 1024, 'a') + R"("})";
    const std::string bodies[] = {
        "",
        "{",
        "[]",
        R"(["apiBaseUrl"])",
        "\"text\"",
        "null",
        "42",
        "{} trailing",
        "{\"apiBaseUrl\":\"\xff\xfe\"}",
        "{\"sourceDir\":\"\xc3\"}",
        oversized,
        R"({"apiBaseUrl":5,"sourceDir":5})",
        R"({"apiBaseUrl":["a"],"outputFile":["a"]})",
        R"({"apiBaseUrl":{},"sourceDir":true})",
    };
    ToolsFixture f;
    for (const auto& body : bodies) {
        auto ini = f.serve(request("POST", "/__local/update-ini", "", body));
        EXPECT_EQ(ini.status, 400) << body.substr(0, 60);
        // The update-ini error has no "success" key while the manifest error has one; whole
        // objects are compared, so adding or dropping the key fails the test.
        EXPECT_EQ(answerOf(ini), (core::Json{{"ok", false}, {"message", "Payload tạo update.ini không hợp lệ"}}));

        auto manifest = f.serve(request("POST", "/__local/update-manifest", "", body));
        EXPECT_EQ(manifest.status, 400) << body.substr(0, 60);
        EXPECT_EQ(answerOf(manifest),
                  (core::Json{{"ok", false}, {"success", false}, {"message", "Payload tạo list.pak không hợp lệ"}}));
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST(LocalAdminTools, UnknownEndpoints) {
    ToolsFixture f;
    // Methods and paths must match exactly: lower-case "post", a trailing slash, a longer name and
    // HEAD on a GET endpoint all count as unknown. The bodies sent to update-ini are valid, so a
    // 404 cannot be mistaken for a payload error.
    const shell::Request requests[] = {
        request("PUT", "/__local/update-ini", "", R"({"apiBaseUrl":"x"})"),
        request("DELETE", "/__local/update-ini"),
        request("HEAD", "/__local/update-ini"),
        request("post", "/__local/update-ini", "", R"({"apiBaseUrl":"x"})"),
        request("GET", "/__local/update-manifest"),
        request("PUT", "/__local/update-manifest", "", "{}"),
        request("POST", "/__local/update-ini/", "", R"({"apiBaseUrl":"x"})"),
        request("POST", "/__local/update-ini/x", "", R"({"apiBaseUrl":"x"})"),
        request("GET", "/__local/update-inix"),
        request("POST", "/__local/update-manifest.json", "", "{}"),
    };
    for (const auto& req : requests) {
        auto res = f.serve(req);
        EXPECT_EQ(res.status, 404) << req.method << " " << req.path;
        EXPECT_EQ(answerOf(res), kNotFound) << req.method << " " << req.path;
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST(LocalAdminTools, MissingToolIsAnUnknownEndpoint) {
    // Its tools are unset, so the handler's check of writeUpdateIni fails and a valid POST falls
    // through to the unknown answer instead of calling an empty function.
    LocalTools none;
    shell::Response res;
    handleLocalAdminTools(none, res, request("POST", "/__local/update-ini", "", R"({"apiBaseUrl":"x"})"));
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(answerOf(res), kNotFound);
}

TEST(LocalAdminTools, RefusesPagesOfOtherOrigins) {
    ToolsFixture f;
    auto withHeaders = [](shell::Request req, shell::Headers headers) {
        req.headers = std::move(headers);
        return req;
    };
    // Well-formed on purpose: only the origin check can stop it, and the same request succeeds
    // further down once the headers agree.
    const auto post = request("POST", "/__local/update-manifest", "", R"({"sourceDir":"/","outputFile":"/x"})");
    // In turn: another host, the same host on another port, the opaque origin "null", and an
    // Origin with no Host to compare it with. Origin comes last in each list because the failure
    // message prints headers.back().
    for (const auto& headers : std::vector<shell::Headers>{
             {{"Host", "127.0.0.1:4567"}, {"Origin", "https://example.com"}},
             {{"Host", "127.0.0.1:4567"}, {"Origin", "http://127.0.0.1:4568"}},
             {{"Host", "127.0.0.1:4567"}, {"Origin", "null"}},
             {{"Origin", "http://127.0.0.1:4567"}},
         }) {
        auto res = f.serve(withHeaders(post, headers));
        EXPECT_EQ(res.status, 403) << headers.back().second;
        EXPECT_EQ(answerOf(res), kNotFound);
    }
    EXPECT_TRUE(f.calls.empty());

    // Lower-case header names must be found as well; if the lookup missed "origin", the request
    // would pass as one without an Origin.
    auto same = f.serve(withHeaders(post, {{"host", "127.0.0.1:4567"}, {"origin", "http://127.0.0.1:4567"}}));
    EXPECT_EQ(same.status, 200);
    auto noOrigin = f.serve(withHeaders(post, {{"Host", "127.0.0.1:4567"}}));
    EXPECT_EQ(noOrigin.status, 200);
    // One call for the matching origin and one for the request without any; the four refused
    // requests added none.
    EXPECT_EQ(f.calls.size(), 2u);
}

}  // namespace
}  // namespace launcher::ui
