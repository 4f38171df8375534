#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, for tests. It listens
// from construction and is torn down by the destructor (the scope guard).
//
// Handlers that must hold a response back wait on `gate()`: the destructor
// opens it first, so a held handler never delays teardown beyond its own
// wait limit.
#include <httplib.h>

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
        gate_.open();
        if (thread_.joinable()) {
            server.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }
    Gate& gate() { return gate_; }

    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
    Gate gate_;
};

// A loopback address where nothing listens: a port just released by a server.
inline std::string deadLoopbackBase() {
    LoopbackServer s;
    std::string base = s.base();
    s.stop();
    return base;
}

}  // namespace testing_support
