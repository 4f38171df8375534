#include "launcher/shell/loopback_server.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <httplib.h>

#include "core/text.h"
#include "core/url.h"
#include "launcher/shell/asset_server.h"
#include "launcher/shell/event_hub.h"
#include "launcher/shell/operation_table.h"
#include "launcher/shell/page_runtime.h"
#include "launcher/shell/request_guard.h"
#include "launcher/shell/thread_per_connection.h"
#include "platform/http_server.h"
#include "platform/listen_socket.h"

namespace shell {

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kAuthPath = "/__shell/auth";
constexpr const char* kCallPath = "/__shell/call";
constexpr const char* kEventsPath = "/__shell/events";
constexpr const char* kReservedPrefix = "/__shell/";
// Request bodies above this are refused before they reach a handler.
constexpr size_t kMaxBodyBytes = 32u << 20;
// An idle event stream sends a comment this often, so a vanished page is
// noticed and its listener removed (without Edge, the Windows launcher ends
// once its pages are gone: this bounds how long that takes).
constexpr std::chrono::seconds kHeartbeat{5};
// How long an answer waits for the streams to write the records its call
// emitted. A stream that takes longer is stuck; the answer goes anyway.
constexpr std::chrono::seconds kRecordsBeforeAnswer{1};
// Matches every decoded path, line breaks included.
constexpr const char* kAnyPath = "[\\s\\S]*";

Request toShellRequest(const httplib::Request& req) {
    Request r;
    r.method = req.method;
    r.path = req.path;
    if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    return r;
}

void answerText(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

void answerJson(httplib::Response& res, int status, const core::Json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(core::dumpJson(body), "application/json");
}

bool isTransportHeader(std::string_view name) {
    return core::iequals(name, "Content-Length") || core::iequals(name, "Transfer-Encoding") ||
           core::iequals(name, "Connection");
}

}  // namespace

struct LoopbackServer::Impl {
    // A connection runs on a thread of its own once its request head is in,
    // so no request ever waits for a free worker (a long bound call or an
    // open event stream holds its connection for as long as it runs); the
    // connection cap bounds the threads.
    Impl(LoopbackServer& owner, platform::ConnectionLimits limits)
        : self(owner), server(limits, [] { return new ThreadPerConnection(); }) {}

    LoopbackServer& self;
    Options options;
    std::optional<OperationTable> table;
    std::string runtime;
    Handler assets;
    std::optional<RequestGuard> guard;
    int port = 0;
    std::string secret;
    EventHub hub;
    platform::HttpServer server;
    std::thread listenThread;
    std::thread lifecycleThread;

    mutable std::mutex mu;
    std::condition_variable cv;
    std::string title;
    bool started = false;
    bool closed = false;
    bool quitRequested = false;
    bool closeRequested = false;

    void handle(const httplib::Request& req, httplib::Response& res);
    void authenticate(const Request& r, httplib::Response& res);
    void call(const Request& r, httplib::Response& res);
    void openEventStream(const Request& r, httplib::Response& res);
    void serveAsset(const Request& r, httplib::Response& res);
    httplib::Server::HandlerResponse refineError(const httplib::Request& req, httplib::Response& res);
    void runLifecycle();
};

void LoopbackServer::Impl::handle(const httplib::Request& req, httplib::Response& res) {
    Request r = toShellRequest(req);
    if (!guard->fromOwnSite(r)) return answerText(res, 403, "forbidden\n");
    if (r.path == kAuthPath) return authenticate(r, res);
    if (!guard->presentsSecret(r)) return answerText(res, 403, "forbidden\n");
    if (r.path == kCallPath) return call(r, res);
    if (r.path == kEventsPath) return openEventStream(r, res);
    if (core::startsWith(r.path, kReservedPrefix)) return answerText(res, 404, "404 page not found\n");
    serveAsset(r, res);
}

void LoopbackServer::Impl::authenticate(const Request& r, httplib::Response& res) {
    if (r.method != "GET" && r.method != "HEAD") return answerText(res, 405, "method not allowed\n");
    auto presented = core::queryValue(r.query, "secret");
    if (!presented || !guard->matchesSecret(*presented)) return answerText(res, 403, "forbidden\n");
    res.status = 303;
    res.set_header("Location", "/");
    res.set_header("Cache-Control", "no-store");
    res.set_header("Set-Cookie", std::string(kSecretCookie) + "=" + secret + "; Path=/; HttpOnly; SameSite=Strict");
}

void LoopbackServer::Impl::call(const Request& r, httplib::Response& res) {
    if (r.method != "POST") return answerJson(res, 405, OperationTable::errorAnswer("use POST for calls"));
    std::string answer = table->answer(r.body);
    // A page that gets the answer first would then take the call's last
    // progress records for news and show a step that has already ended.
    hub.awaitDelivery(kRecordsBeforeAnswer);
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Type", "application/json");
    res.body = std::move(answer);  // what set_content does, without copying a large answer
}

void LoopbackServer::Impl::openEventStream(const Request& r, httplib::Response& res) {
    if (r.method != "GET") return answerText(res, 405, "method not allowed\n");
    auto listener = hub.subscribe();
    auto greeted = std::make_shared<bool>(false);
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [listener, greeted](size_t, httplib::DataSink& sink) {
            // Never write an empty chunk: it would end the stream.
            if (!*greeted) {
                // Tells the listener it is subscribed: every event emitted
                // from now on reaches it.
                *greeted = true;
                static const std::string hello = ": connected\n\n";
                return sink.write(hello.data(), hello.size());
            }
            auto frames = listener->next(std::chrono::duration_cast<std::chrono::milliseconds>(kHeartbeat));
            if (!frames) {
                sink.done();
                return true;
            }
            if (frames->empty()) {
                static const std::string ping = ": ping\n\n";
                return sink.write(ping.data(), ping.size());
            }
            return sink.write(frames->data(), frames->size());
        },
        [this, listener](bool) { hub.unsubscribe(listener); });
}

void LoopbackServer::Impl::serveAsset(const Request& r, httplib::Response& res) {
    Response out;
    assets(out, r);
    res.status = out.status;
    // HEAD answers carry no body to put the runtime in.
    bool inject = r.method != "HEAD" && isHtmlContentType(out.header("Content-Type"));
    std::string encoding = core::toLower(core::trim(out.header("Content-Encoding")));
    if (!encoding.empty() && encoding != "identity") inject = false;  // cannot edit compressed bytes
    for (const auto& [k, v] : out.headers)
        if (!isTransportHeader(k)) res.headers.emplace(k, v);
    res.body = inject ? injectScript(out.body, runtime) : std::move(out.body);
}

httplib::Server::HandlerResponse LoopbackServer::Impl::refineError(const httplib::Request& req,
                                                                    httplib::Response& res) {
    // httplib refuses an oversized body before any handler runs; a call
    // still gets an answer in the call protocol.
    if (res.status != 413 || !res.body.empty() || req.path != kCallPath)
        return httplib::Server::HandlerResponse::Unhandled;
    Request r = toShellRequest(req);
    if (!guard->fromOwnSite(r) || !guard->presentsSecret(r)) {
        answerText(res, 403, "forbidden\n");
    } else {
        answerJson(res, 200, OperationTable::errorAnswer("invalid call: the body is too large"));
    }
    return httplib::Server::HandlerResponse::Handled;
}

void LoopbackServer::Impl::runLifecycle() {
    if (options.startup) options.startup(self);
    for (;;) {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return quitRequested || closeRequested; });
        if (closeRequested) break;
        quitRequested = false;
        lock.unlock();
        bool keepOpen = options.beforeClose ? options.beforeClose(self) : false;
        if (!keepOpen) break;
    }
    if (options.shutdown) options.shutdown(self);
    hub.closeAll();
    server.stop();
    if (listenThread.joinable()) listenThread.join();
    std::lock_guard<std::mutex> lock(mu);
    closed = true;
    cv.notify_all();
}

platform::ConnectionLimits LoopbackServer::defaultLimits() {
    platform::ConnectionLimits l;
    l.maxConnections = 128;
    l.maxPerAddress = 128;  // every page connects from 127.0.0.1
    return l;
}

LoopbackServer::LoopbackServer(platform::ConnectionLimits limits) : impl_(std::make_unique<Impl>(*this, limits)) {}

LoopbackServer::~LoopbackServer() {
    close();
    wait();
    if (impl_->lifecycleThread.joinable()) impl_->lifecycleThread.join();
}

core::Result<int> LoopbackServer::start(Options options, int port, std::string secret) {
    Impl& s = *impl_;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (s.started) return core::Error("the shell server is already started");
    }
    if (port < 0 || port > 65535) return core::Error("invalid port " + std::to_string(port));
    if (!isUsableSecret(secret))
        return core::Error("the secret must be 1 to 256 characters of A-Z, a-z, 0-9, \"-\", \".\", \"_\", \"~\"");
    auto table = OperationTable::make(std::move(options.bound));
    if (!table) return core::Error("shell bound operations", table.error());
    options.bound.clear();

    s.runtime = pageRuntimeScript(table->names());
    s.table.emplace(std::move(*table));
    s.options = std::move(options);
    s.title = s.options.title;
    s.assets = assetServer(s.options);
    s.secret = std::move(secret);

    platform::HttpServer& svr = s.server;
    svr.set_socket_options([](socket_t sock) { platform::allowAddressReuseOnly(static_cast<std::intptr_t>(sock)); });
    svr.set_payload_max_length(kMaxBodyBytes);
    // Pages travel over loopback only: compressing them costs far more CPU
    // than it saves (brotli takes over a second for the main bundle). The
    // HTTP library compresses whenever the request offers an encoding, so the
    // offer is dropped before any answer is written. The request object is
    // the library's own mutable one; its handlers only see it as const.
    svr.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); };
    svr.Get(kAnyPath, handler);
    svr.Post(kAnyPath, handler);
    svr.Put(kAnyPath, handler);
    svr.Patch(kAnyPath, handler);
    svr.Delete(kAnyPath, handler);
    svr.Options(kAnyPath, handler);
    svr.set_error_handler(httplib::Server::HandlerWithResponse(
        [&s](const httplib::Request& req, httplib::Response& res) { return s.refineError(req, res); }));
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        answerText(res, 500, "internal error\n");
    });

    int bound = 0;
    if (port == 0) {
        bound = svr.bind_to_any_port(kHost);
    } else {
        bound = svr.bind_to_port(kHost, port) ? port : -1;
    }
    if (bound <= 0) return core::Error("listen on " + std::string(kHost) + ":" + std::to_string(port) + ": address unavailable");
    svr.widenBacklog();
    s.port = bound;
    s.guard.emplace(bound, s.secret);

    s.listenThread = std::thread([&svr] { svr.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard<std::mutex> lock(s.mu);
        s.started = true;
    }
    s.lifecycleThread = std::thread([&s] { s.runLifecycle(); });
    return bound;
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::authUrl() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(impl_->port) + kAuthPath + "?secret=" + impl_->secret;
}

void LoopbackServer::wait() {
    std::unique_lock<std::mutex> lock(impl_->mu);
    impl_->cv.wait(lock, [&] { return !impl_->started || impl_->closed; });
}

void LoopbackServer::close() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->closeRequested = true;
    impl_->cv.notify_all();
}

void LoopbackServer::quit() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->quitRequested = true;
    impl_->cv.notify_all();
}

void LoopbackServer::setTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->title = title;
}

std::string LoopbackServer::title() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->title;
}

void LoopbackServer::emitEvent(const std::string& name, const core::Json& payload) {
    if (auto frame = formatEventFrame(name, payload)) impl_->hub.emit(*frame);
}

void LoopbackServer::emitEventText(const std::string& name, const std::string& payloadJson) {
    if (auto frame = formatEventFrameText(name, payloadJson)) impl_->hub.emit(*frame);
}

void LoopbackServer::runScript(const std::string& script) { emitEvent(kScriptEvent, core::Json(script)); }

size_t LoopbackServer::listenerCount() const { return impl_->hub.listenerCount(); }

}  // namespace shell
