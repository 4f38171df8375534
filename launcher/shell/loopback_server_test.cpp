/*
 * Runs a real LoopbackServer on a free port and drives it over HTTP, checking access control,
 * operation calls, event delivery, page injection and the close sequence. The fixture feeds the
 * server an in-memory tree, a fallback, a middleware, three bound operations and hooks that count
 * their calls, then waits for the startup hook before a test body begins. Tests that emit events
 * first wait for the stream's connected marker, so that the listener is known to be there. A gate
 * parks slow operations, so concurrency is checked by state rather than by timing.
 */
#include "launcher/shell/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "launcher/shell/memory_tree.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

// Generous: waits end as soon as their condition holds; the bound only keeps a
// broken build from hanging.
constexpr auto kPatience = 60s;
const std::string kSecret = "test-secret-0123456789";
// Holds exactly one "</head>", with the bridge script before it, so the runtime test can compute
// where injected text must start and check that the bridge comes first.
const std::string kIndex =
    "<!doctype html>\n<html><head><meta charset=\"utf-8\"><script src=\"/host-bridge.js\"></script>"
    "<title>Tavrin</title></head><body><div id=\"root\"></div></body></html>\n";
// Contains "</head>" on purpose: a server that injected by looking at the text instead of the
// Content-Type would change this file and fail the byte comparison.
const std::string kAppJs = "console.log('</head>');\n";
const std::string kData = "{\"a\":1}";

// The slow operation waits here until the test opens the gate.
class Gate {
public:
    // Counts the caller in and then blocks it. Both kinds of waiter share cv_, so notify_all is
    // needed: notify_one could wake another parked operation instead of the test. Once open_ is
    // set it stays set, and later callers pass straight through.
    void enterAndWait() {
        std::unique_lock<std::mutex> lock(mu_);
        ++entered_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return open_; });
    }
    // True once at least n callers have entered, false when kPatience runs out. The count never
    // goes down, so it says how many arrived, not how many are still parked.
    bool waitEntered(int n) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, kPatience, [&] { return entered_ >= n; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mu_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    int entered_ = 0;
    bool open_ = false;
};

struct Event {
    std::string name, data;
};

// One listener on /__shell/events, read on a thread of its own.
class EventStream {
public:
    // The thread starts in the constructor body, when every member is already built; thread_ is
    // declared before the mutex and buffers that the thread uses, so the initialiser list would be
    // too early. The headers are captured by copy because the parameter is gone when the
    // constructor returns.
    EventStream(int port, httplib::Headers headers) : client_("127.0.0.1", port) {
        client_.set_read_timeout(120, 0);
        thread_ = std::thread([this, headers] {
            client_.Get(
                "/__shell/events", headers,
                [this](const httplib::Response& r) {
                    std::lock_guard<std::mutex> lock(mu_);
                    status_ = r.status;
                    contentType_ = r.get_header_value("Content-Type");
                    return true;
                },
                [this](const char* data, size_t size) {
                    std::lock_guard<std::mutex> lock(mu_);
                    text_.append(data, size);
                    cv_.notify_all();
                    // Returning false tells httplib to abandon the stream, so a chunk that arrives
                    // after stop() ends the Get.
                    return !stopping_;
                });
            // Reached whenever Get returns, be it a refusal, a closed stream or a failed
            // connection. Setting ended_ lets waiters give up at once instead of sitting out
            // kPatience.
            std::lock_guard<std::mutex> lock(mu_);
            ended_ = true;
            cv_.notify_all();
        });
    }
    ~EventStream() { stop(); }

    // Raises the flag, closes the socket to break a blocked read, then joins. The lock is released
    // before the join because the reader needs mu_ to finish; holding it here would deadlock. The
    // joinable check lets the destructor call this again after an explicit stop.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stopping_ = true;
        }
        client_.stop();
        if (thread_.joinable()) thread_.join();
    }
    bool waitConnected() {
        return waitUntil([&] { return text_.find(": connected\n\n") != std::string::npos; });
    }
    // Parses the whole text again on each wake. It calls parse() directly because the predicate
    // runs with mu_ held, and events() would lock the same mutex a second time.
    bool waitForEvents(size_t n) {
        return waitUntil([&] { return parse(text_).size() >= n; });
    }
    std::vector<Event> events() {
        std::lock_guard<std::mutex> lock(mu_);
        return parse(text_);
    }
    // Waits for the response headers or the end of the request. A result of 0 means that no HTTP
    // response came.
    int status() {
        waitUntil([&] { return status_ != 0 || ended_; });
        std::lock_guard<std::mutex> lock(mu_);
        return status_;
    }
    std::string contentType() {
        std::lock_guard<std::mutex> lock(mu_);
        return contentType_;
    }

private:
    // Waits until pred holds, the stream ends or kPatience passes, and returns whether pred holds.
    // The inner condition is also true for an ended stream whose pred is false, which stops the
    // wait early; the final pred() then tells success from a stream that ended too soon. Pred runs
    // under mu_, so it may read the fields but must not lock.
    template <class Pred>
    bool waitUntil(Pred pred) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, kPatience, [&] { return pred() || (ended_ && !pred()); }) && pred();
    }
    // Splits the text into blocks closed by a blank line; an unfinished block at the end is left
    // for a later call. For ": connected\n\nevent: ping\ndata: 1\n\n" the first block has no event
    // line, so its name stays empty and it is dropped, and the second gives {"ping", "1"}. Should
    // a block hold several data lines, the last one wins.
    static std::vector<Event> parse(const std::string& text) {
        std::vector<Event> out;
        size_t start = 0;
        for (size_t end; (end = text.find("\n\n", start)) != std::string::npos; start = end + 2) {
            Event e;
            std::string block = text.substr(start, end - start);
            size_t ls = 0;
            // The last line has no line break, so le becomes block.size() and ls ends up one past
            // it, which stops the loop. An empty block still takes one harmless pass.
            while (ls <= block.size()) {
                size_t le = block.find('\n', ls);
                if (le == std::string::npos) le = block.size();
                std::string line = block.substr(ls, le - ls);
                if (line.rfind("event: ", 0) == 0) e.name = line.substr(7);
                if (line.rfind("data: ", 0) == 0) e.data = line.substr(6);
                ls = le + 1;
            }
            if (!e.name.empty()) out.push_back(e);
        }
        return out;
    }

    httplib::ClientImpl client_;
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::string text_;
    std::string contentType_;
    int status_ = 0;
    bool ended_ = false;
    bool stopping_ = false;
};

// Starts a fresh server for each test, with counters and flags through which the test observes and
// steers the hooks.
class LoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree keeps views, not copies. The constants live at namespace scope and so outlast
        // it; a temporary string here would leave a dangling view.
        tree_.add("index.html", kIndex);
        tree_.add("assets/app.js", kAppJs);
        tree_.add("data.json", kData);

        Options o;
        o.title = "Tavrin";
        o.tree = &tree_;
        // Receives paths that the tree doesn't have. "/missing" gives a plain 404, while others,
        // such as "/game", get the index page, as a client-side route would need.
        o.fallback = [](Response& res, const Request& req) {
            if (req.path == "/missing") {
                res.status = 404;
                res.setHeader("Content-Type", "text/plain");
                res.body = "not here";
                return;
            }
            res.setHeader("Content-Type", "text/html; charset=utf-8");
            res.body = kIndex;
        };
        o.middleware = [](Handler next) {
            return [next](Response& res, const Request& req) {
                if (req.path == "/host-bridge.js") {
                    res.setHeader("Content-Type", "text/javascript; charset=utf-8");
                    // A deliberately wrong length: if it reached the client, the body would be cut
                    // to "w" or the answer would be malformed. The test that expects the full
                    // script proves it is replaced.
                    res.setHeader("Content-Length", "1");  // the transport sets its own
                    res.body = "window.bridge = 1;";
                    return;
                }
                if (req.path == "/__local/echo") {
                    res.setHeader("Content-Type", "application/json");
                    res.body = req.method + " " + req.query + " " + req.body;
                    return;
                }
                next(res, req);
            };
        };
        // The number is the arity. Calls with another argument count are rejected before the
        // function runs, which is why Echo can read a[0] without checking the size.
        o.bound = {
            {"Echo", 1, [](const core::Json& a) { return BoundResult(a[0]); }},
            {"Fail", 0, [](const core::Json&) { return BoundResult(core::Error("Không tải được")); }},
            {"Slow", 0,
             [this](const core::Json&) {
                 gate_.enterAndWait();
                 return BoundResult("slow done");
             }},
        };
        // The promise is fulfilled last, so once SetUp's wait returns, the new title and the count
        // of 1 are both in place. A second run of this hook would make set_value throw, as a
        // promise can be set only once.
        o.startup = [this](Context& ctx) {
            ctx.setTitle("From startup");
            startups_++;
            startupSeen_.set_value();
        };
        // Returns the flag's current value, so a test can refuse one quit and allow the next. True
        // keeps the shell running.
        o.beforeClose = [this](Context&) {
            beforeCloseAsked_++;
            return keepOpen_.load();
        };
        o.shutdown = [this](Context&) { shutdowns_++; };

        // Port 0 asks for any free port, so parallel test runs don't collide; the result carries
        // the port actually in use. A failed ASSERT in SetUp keeps the test body from running.
        auto port = server_.start(std::move(o), 0, kSecret);
        ASSERT_TRUE(port.ok()) << port.error().text();
        port_ = *port;
        ASSERT_EQ(startupSeen_.get_future().wait_for(kPatience), std::future_status::ready);
    }
    // Runs before the members are destroyed, even after a failed assertion, so an operation still
    // parked at the gate is released before server_ goes away.
    void TearDown() override { gate_.open(); }

    // A new client for each use, so calls from several threads share no connection. The 120 s read
    // timeout is twice kPatience, so a call parked at the gate outlasts the test's own bounded
    // wait.
    std::unique_ptr<httplib::Client> client() {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
        c->set_read_timeout(120, 0);
        return c;
    }
    httplib::Headers withSecret(httplib::Headers h = {}) {
        h.emplace("X-Tavrin-Secret", kSecret);
        return h;
    }
    // Posts one call and returns the parsed answer. Failed operations also come with status 200,
    // with the error in the body. Transport and parse failures are returned as JSON strings, so
    // the caller's comparison fails and prints the reason.
    core::Json call(const std::string& body) {
        auto res = client()->Post("/__shell/call", withSecret(), body, "application/json");
        if (!res) return "no answer";
        EXPECT_EQ(res->status, 200) << body;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
        auto j = core::parseJson(res->body);
        return j ? *j : core::Json("bad json: " + res->body);
    }

    // Members are destroyed in reverse order, so server_ goes before the gate, tree, promise and
    // counters that its options point to. Keep anything the callbacks use above server_.
    Gate gate_;
    MemoryTree tree_;
    std::promise<void> startupSeen_;
    std::atomic<int> startups_{0}, beforeCloseAsked_{0}, shutdowns_{0};
    std::atomic<bool> keepOpen_{false};
    LoopbackServer server_;
    int port_ = 0;
};

TEST_F(LoopbackServerTest, AuthUrlSetsStrictCookieAndRedirectsHome) {
    EXPECT_EQ(server_.authUrl(), "http://127.0.0.1:" + std::to_string(port_) + "/__shell/auth?secret=" + kSecret);

    // The httplib client doesn't follow redirects unless told to, so the 303 and its cookie can be
    // inspected directly.
    auto res = client()->Get(("/__shell/auth?secret=" + kSecret).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/");
    EXPECT_EQ(res->get_header_value("Set-Cookie"), "tavrin_secret=" + kSecret + "; Path=/; HttpOnly; SameSite=Strict");

    auto page = client()->Get("/", {{"Cookie", "tavrin_secret=" + kSecret}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("window.__tavrinShell"), std::string::npos);

    auto wrong = client()->Get("/__shell/auth?secret=nope");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));
    auto none = client()->Get("/__shell/auth");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 403);
}

TEST_F(LoopbackServerTest, RefusesRequestsWithoutSecretOrFromElsewhere) {
    std::string own = "127.0.0.1:" + std::to_string(port_);
    std::string local = "localhost:" + std::to_string(port_);
    // Each 403 row breaks one condition. The host and origin rows carry the right secret, which
    // shows that it doesn't make up for a foreign Host or Origin.
    struct Case {
        std::string what;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"no secret", {}, 403},
        {"wrong header", {{"X-Tavrin-Secret", "wrong"}}, 403},
        {"wrong cookie", {{"Cookie", "tavrin_secret=wrong"}}, 403},
        {"secret as another cookie", {{"Cookie", "secret=" + kSecret}}, 403},
        {"foreign host", withSecret({{"Host", "evil.example:" + std::to_string(port_)}}), 403},
        {"foreign origin", withSecret({{"Origin", "http://evil.example"}}), 403},
        {"opaque origin", withSecret({{"Origin", "null"}}), 403},
        {"own origin", withSecret({{"Origin", "http://" + own}}), 200},
        {"localhost", withSecret({{"Host", local}, {"Origin", "http://" + local}}), 200},
        {"cookie", {{"Cookie", "x=1; tavrin_secret=" + kSecret}}, 200},
    };
    for (const auto& c : cases) {
        auto page = client()->Get("/index.html", c.headers);
        ASSERT_TRUE(page) << c.what;
        EXPECT_EQ(page->status, c.status) << c.what;
        auto posted = client()->Post("/__shell/call", c.headers, R"({"name":"Echo","args":[1]})", "application/json");
        ASSERT_TRUE(posted) << c.what;
        EXPECT_EQ(posted->status, c.status) << c.what;
        // A permitted stream would stay open; the destructor closes it at the end of each pass.
        EventStream events(port_, c.headers);
        EXPECT_EQ(events.status(), c.status) << c.what;
        if (c.status == 403) {
            EXPECT_EQ(page->body.find("<html"), std::string::npos);
            EXPECT_EQ(posted->body.find("result"), std::string::npos);
        }
    }
    // The secret in the URL is correct here, so only the foreign Origin can cause the refusal.
    auto authFromElsewhere = client()->Get(("/__shell/auth?secret=" + kSecret).c_str(), {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(authFromElsewhere);
    EXPECT_EQ(authFromElsewhere->status, 403);
}

TEST_F(LoopbackServerTest, CallsAnswerResultsOrErrors) {
    // Covers the stages at which a call can fail: text that doesn't parse, such as a cut-off array
    // or an empty body, JSON that isn't an object, an unknown name, a wrong argument count, and an
    // error from the operation itself.
    struct Case {
        std::string body;
        core::Json answer;
    } cases[] = {
        {R"({"name":"Echo","args":[{"k":["v",1.5,null]}]})", {{"result", {{"k", {"v", 1.5, nullptr}}}}}},
        {R"({"name":"Echo","args":["Vào Game"]})", {{"result", "Vào Game"}}},
        {R"({"name":"Fail","args":[]})", {{"error", "Không tải được"}}},
        {R"({"name":"Missing","args":[]})", {{"error", "unknown operation \"Missing\""}}},
        {R"({"name":"Echo","args":[]})", {{"error", "Echo takes 1 argument(s), got 0"}}},
        {R"({"name":"Echo","args":[1,2]})", {{"error", "Echo takes 1 argument(s), got 2"}}},
        {R"({"name":"Echo","args":[1)", {{"error", "invalid call: the body is not valid JSON"}}},
        {R"([1,2])", {{"error", "invalid call: the body is not a JSON object"}}},
        {"", {{"error", "invalid call: the body is not valid JSON"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.body), c.answer) << c.body;

    auto viaGet = client()->Get("/__shell/call", withSecret());
    ASSERT_TRUE(viaGet);
    EXPECT_EQ(viaGet->status, 405);
    EXPECT_NE(viaGet->body.find("\"error\""), std::string::npos);
}

TEST_F(LoopbackServerTest, OversizedCallBodyGetsAnErrorAnswer) {
    // 33u << 20 is 34,603,008 characters, over the accepted size. The answer must still be a
    // normal 200 with an error, and the small call after it shows that the server keeps serving.
    std::string huge = R"({"name":"Echo","args":[")" + std::string(33u << 20, 'x') + R"("]})";
    EXPECT_EQ(call(huge), (core::Json{{"error", "invalid call: the body is too large"}}));
    EXPECT_EQ(call(R"({"name":"Echo","args":[7]})"), (core::Json{{"result", 7}}));
}

TEST_F(LoopbackServerTest, SlowCallsBlockNeitherCallsNorEventsNorPages) {
    // More slow calls than a fixed worker pool would hold.
    constexpr int kSlow = 12;
    std::vector<std::future<core::Json>> slow;
    // std::launch::async gives each call its own thread. A deferred call would not start until
    // get(), so the gate would never see all twelve.
    for (int i = 0; i < kSlow; ++i)
        slow.push_back(std::async(std::launch::async, [this] { return call(R"({"name":"Slow","args":[]})"); }));
    // Passes only when all 12 operations are inside the gate together. From here until open() they
    // stay blocked, so whatever succeeds in between did not wait for them.
    ASSERT_TRUE(gate_.waitEntered(kSlow));

    EXPECT_EQ(call(R"({"name":"Echo","args":["fast"]})"), (core::Json{{"result", "fast"}}));
    auto page = client()->Get("/index.html", withSecret());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EventStream events(port_, withSecret());
    ASSERT_TRUE(events.waitConnected());
    server_.emitEvent("game:progress", {{"percent", 50}});
    ASSERT_TRUE(events.waitForEvents(1));
    EXPECT_EQ(events.events()[0].data, R"({"percent":50})");

    gate_.open();
    for (auto& f : slow) EXPECT_EQ(f.get(), (core::Json{{"result", "slow done"}}));
}

TEST_F(LoopbackServerTest, EveryListenerReceivesEveryLaterEventInOrder) {
    EventStream first(port_, withSecret());
    EventStream second(port_, {{"Cookie", "tavrin_secret=" + kSecret}});
    ASSERT_TRUE(first.waitConnected());
    ASSERT_TRUE(second.waitConnected());
    EXPECT_EQ(first.contentType(), "text/event-stream");
    EXPECT_EQ(server_.listenerCount(), 2u);

    constexpr int kEvents = 200;
    for (int i = 0; i < kEvents; ++i)
        server_.emitEvent(i % 2 ? "game:progress" : "other:topic", {{"i", i}, {"message", "Đang tải"}});
    // Event i carries its own index, and odd ones are "game:progress", so a lost, repeated or
    // swapped event shows up as a mismatch at its position. Payloads are compared as parsed JSON,
    // so key order and escaping don't matter.
    for (EventStream* s : {&first, &second}) {
        ASSERT_TRUE(s->waitForEvents(kEvents));
        auto got = s->events();
        ASSERT_EQ(got.size(), static_cast<size_t>(kEvents));
        for (int i = 0; i < kEvents; ++i) {
            EXPECT_EQ(got[i].name, i % 2 ? "game:progress" : "other:topic");
            EXPECT_EQ(core::parseJson(got[i].data).value(), (core::Json{{"i", i}, {"message", "Đang tải"}}));
        }
    }
}

TEST_F(LoopbackServerTest, RunScriptReachesListenersAndTitleIsKept) {
    EventStream events(port_, withSecret());
    ASSERT_TRUE(events.waitConnected());
    // The script travels as a JSON string: its quotes and backslash are escaped on the wire, and
    // parsing must give back the same text.
    server_.runScript("document.title = \"a\\nb\";");
    ASSERT_TRUE(events.waitForEvents(1));
    EXPECT_EQ(events.events()[0].name, "__shell:script");
    EXPECT_EQ(core::parseJson(events.events()[0].data).value(), "document.title = \"a\\nb\";");

    EXPECT_EQ(server_.title(), "From startup");
    server_.setTitle("Tavrin – Máy chủ");
    EXPECT_EQ(server_.title(), "Tavrin – Máy chủ");
}

TEST_F(LoopbackServerTest, DisconnectedListenersAreRemoved) {
    {
        EventStream events(port_, withSecret());
        ASSERT_TRUE(events.waitConnected());
        EXPECT_EQ(server_.listenerCount(), 1u);
    }
    // The server notices a closed stream when it writes to it.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    // One ping may not be enough, since a write to a socket the peer has just closed can still
    // succeed, so it keeps emitting until the count drops or time runs out.
    while (server_.listenerCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        server_.emitEvent("ping", 1);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(server_.listenerCount(), 0u);
}

TEST_F(LoopbackServerTest, HtmlAnswersGetTheRuntimeOthersStayByteForByte) {
    auto h = withSecret();
    auto index = client()->Get("/index.html", h);
    ASSERT_TRUE(index);
    size_t headEnd = kIndex.find("</head>");
    const std::string& body = index->body;
    // Guards the unsigned subtractions below, which would wrap around if the body were shorter
    // than the index.
    ASSERT_GT(body.size(), kIndex.size());
    EXPECT_EQ(body.substr(0, headEnd), kIndex.substr(0, headEnd));
    EXPECT_EQ(body.substr(body.size() - (kIndex.size() - headEnd)), kIndex.substr(headEnd));
    // The body must be index head + injected text + index tail. With an index of 100 bytes,
    // "</head>" at 80 and a body of 500, the tail is the last 20 bytes from 480, and the injected
    // part is 400 bytes from 80.
    std::string injected = body.substr(headEnd, body.size() - kIndex.size());
    EXPECT_EQ(injected.rfind("<script>", 0), 0u);
    EXPECT_NE(injected.find("window.__tavrinShell"), std::string::npos);
    EXPECT_NE(injected.find(R"(["Echo","Fail","Slow"])"), std::string::npos);
    EXPECT_LT(body.find("/host-bridge.js"), body.find("window.__tavrinShell"));

    // The same page through the fallback must match byte for byte, so injection applies to HTML
    // whatever handler produced it.
    auto route = client()->Get("/game", h);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->body, body);

    struct Case {
        std::string path;
        int status;
        std::string type, body;
    } cases[] = {
        {"/assets/app.js", 200, "text/javascript; charset=utf-8", kAppJs},
        {"/data.json", 200, "application/json", kData},
        {"/host-bridge.js", 200, "text/javascript; charset=utf-8", "window.bridge = 1;"},
        {"/missing", 404, "text/plain", "not here"},
        {"/__shell/other", 404, "text/plain; charset=utf-8", "404 page not found\n"},
    };
    for (const auto& c : cases) {
        auto res = client()->Get(c.path.c_str(), h);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(res->body, c.body) << c.path;
    }

    auto posted = client()->Post("/__local/echo?x=1", h, R"({"a":"b"})", "application/json");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, R"(POST x=1 {"a":"b"})");
}

TEST_F(LoopbackServerTest, AnswersAreNeverCompressedEvenWhenOffered) {
    auto c = client();
    // Without this the client would decode a compressed body itself, and the comparison with
    // kAppJs could pass on a compressed answer.
    c->set_decompress(false);
    auto h = withSecret();
    h.emplace("Accept-Encoding", "br, gzip, deflate");
    for (const char* path : {"/index.html", "/assets/app.js"}) {
        auto res = c->Get(path, h);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Encoding"), "") << path;
    }
    auto js = c->Get("/assets/app.js", h);
    ASSERT_TRUE(js);
    EXPECT_EQ(js->body, kAppJs);
    auto page = c->Get("/index.html", h);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("window.__tavrinShell"), std::string::npos);
}

TEST_F(LoopbackServerTest, OddRequestsDoNotHurtTheServer) {
    auto h = withSecret();
    // Only some HTTP answer is required; the status for an 8000-character path is left open.
    auto longPath = client()->Get(("/" + std::string(8000, 'a')).c_str(), h);
    ASSERT_TRUE(longPath);
    auto lineBreak = client()->Get("/a%0Ab", h);
    ASSERT_TRUE(lineBreak);
    EXPECT_EQ(lineBreak->status, 200);
    auto put = client()->Put("/x", h, "body", "text/plain");
    ASSERT_TRUE(put);
    EXPECT_EQ(call(R"({"name":"Echo","args":[1]})"), (core::Json{{"result", 1}}));
}

TEST_F(LoopbackServerTest, QuitAsksBeforeCloseThenShutsDown) {
    EXPECT_EQ(startups_.load(), 1);
    keepOpen_ = true;
    server_.quit();
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    // quit() doesn't wait for the hook's decision, so the test polls for the count.
    while (beforeCloseAsked_.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(beforeCloseAsked_.load(), 1);
    EXPECT_EQ(call(R"({"name":"Echo","args":["still here"]})"), (core::Json{{"result", "still here"}}));
    EXPECT_EQ(shutdowns_.load(), 0);

    // An open event stream must not hold up the shutdown: wait() has to return with this listener
    // still connected on the client side.
    EventStream events(port_, withSecret());
    ASSERT_TRUE(events.waitConnected());
    keepOpen_ = false;
    server_.quit();
    server_.wait();
    EXPECT_EQ(beforeCloseAsked_.load(), 2);
    EXPECT_EQ(shutdowns_.load(), 1);
    EXPECT_EQ(server_.listenerCount(), 0u);
    // The result converts to false because no HTTP response came at all; an error status would
    // still count as an answer.
    EXPECT_FALSE(client()->Get("/index.html", withSecret()));
}

TEST_F(LoopbackServerTest, CloseShutsDownWithoutAsking) {
    server_.close();
    server_.wait();
    // Closing again after the shutdown must have no effect, so the shutdown count stays at 1.
    server_.close();
    EXPECT_EQ(beforeCloseAsked_.load(), 0);
    EXPECT_EQ(shutdowns_.load(), 1);
}

TEST(LoopbackServer, StartRefusesBadSecretsAndBusyPorts) {
    LoopbackServer first;
    // Each refused start must leave the object usable, because the same server starts successfully
    // further down. That start also shows that options with no tree, handlers or hooks are
    // accepted.
    EXPECT_FALSE(first.start(Options{}, 0, "").ok());
    EXPECT_FALSE(first.start(Options{}, 0, "has space").ok());
    Options dup;
    auto noop = [](const core::Json&) { return BoundResult(); };
    dup.bound = {{"A", 0, noop}, {"A", 0, noop}};
    EXPECT_FALSE(first.start(std::move(dup), 0, "secret").ok());

    auto port = first.start(Options{}, 0, "secret");
    ASSERT_TRUE(port.ok());
    // A running server refuses a second start, even with a free port requested; the other server
    // below fails for a different reason, as its port is taken.
    EXPECT_FALSE(first.start(Options{}, 0, "secret").ok());
    LoopbackServer second;
    auto busy = second.start(Options{}, *port, "secret");
    EXPECT_FALSE(busy.ok());
}

}  // namespace
}  // namespace shell
