#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, for tests. It listens
// from construction and is torn down by the destructor (the scope guard).
//
// Handlers that must hold a response back wait on `gate()`: the destructor
// opens it first, so a held handler never delays teardown beyond its own
// wait limit. Slow bodies (serveSlowly) end as soon as teardown begins.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

class Gate {
public:
    // True when opened before `limit` passed.
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, limit, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
};

class LoopbackServer {
public:
    LoopbackServer() {
        // Teardown waits for idle kept-alive connections to time out, and
        // WinHTTP under Wine keeps its idle connections open after the client
        // is gone: a short keep-alive keeps teardown quick.
        server.set_keep_alive_timeout(1);
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("test server: no free loopback port");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs; wait for it.
        for (int i = 0; i < 30000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void stop() {
        stopping_ = true;
        gate_.open();
        if (thread_.joinable()) {
            server.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path = "") const { return base() + path; }
    Gate& gate() { return gate_; }
    // True once teardown began; slow handlers poll it so it never waits.
    bool stopping() const { return stopping_; }

    // Serves `size` bytes slowly (a piece every 20 ms) until the client goes
    // or teardown begins: the body of a transfer that a test cancels.
    void serveSlowly(httplib::Response& res, size_t size) {
        res.set_content_provider(size, "application/octet-stream",
                                 [this, size](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (stopping_ || offset >= size) return false;
                                     std::string piece(std::min<size_t>(4096, size - offset), 'x');
                                     sink.write(piece.data(), piece.size());
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     return true;
                                 });
    }

    // Announces `size` bytes, sends `sent` of them and cuts the connection.
    static void serveCut(httplib::Response& res, size_t size, size_t sent) {
        res.set_content_provider(size, "application/octet-stream",
                                 [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= sent) return false;
                                     std::string piece(sent - offset, 'y');
                                     sink.write(piece.data(), piece.size());
                                     return true;
                                 });
    }

    // Sends `body` without a Content-Length (chunked).
    static void serveChunked(httplib::Response& res, std::string body) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [body = std::move(body)](size_t offset, httplib::DataSink& sink) {
                                             if (offset < body.size())
                                                 sink.write(body.data() + offset,
                                                            std::min<size_t>(1000, body.size() - offset));
                                             else
                                                 sink.done();
                                             return true;
                                         });
    }

    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
    Gate gate_;
    std::atomic<bool> stopping_{false};
};

// A loopback address where nothing listens: a port just released by a server.
inline std::string deadLoopbackBase() {
    LoopbackServer s;
    std::string base = s.base();
    s.stop();
    return base;
}

}  // namespace testing_support
