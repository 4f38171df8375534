#pragma once
// An HTTP server on 127.0.0.1 (free port) for tests, stopped and joined when
// the object goes. Register routes on server() before start().
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace game::testing {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }
    // True once the test ends; slow handlers poll it so shutdown never waits.
    bool stopping() const { return stopping_; }

    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost and the join would hang.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Serves `size` bytes slowly (a piece every 20 ms) until the client goes
    // or the test ends: the body of a transfer that a test cancels.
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
                                                 sink.write(body.data() + offset, std::min<size_t>(1000, body.size() - offset));
                                             else
                                                 sink.done();
                                             return true;
                                         });
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
};

}  // namespace game::testing
