// The loopback transport under connections that never become requests: a
// cap on open connections, and a quick end for those that send no valid
// request head. Requests and event streams go on working meanwhile.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/shell/loopback_server.h"
#include "launcher/shell/memory_tree.h"
#include "platform/testing/raw_connection.h"

namespace shell {
namespace {

using namespace std::chrono_literals;
using platform::testing::RawConnection;

const std::string kSecret = "connections-secret-42";

// Threads of this process, from the kernel's own count.
int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

class LoopbackConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.add("index.html", "<!doctype html><html><head></head><body>ok</body></html>");
        Options o;
        o.tree = &tree_;
        o.fallback = [](Response& res, const Request&) {
            res.setHeader("Content-Type", "text/plain");
            res.body = "page";
        };
        platform::ConnectionLimits limits;
        limits.maxConnections = 40;
        limits.maxPerAddress = 40;
        limits.headTimeout = 1s;
        server_ = std::make_unique<LoopbackServer>(limits);
        auto port = server_->start(std::move(o), 0, kSecret);
        ASSERT_TRUE(port.ok()) << port.error().text();
        port_ = *port;
    }
    void TearDown() override {
        server_->close();
        server_->wait();
    }
    std::unique_ptr<RawConnection> connect() {
        auto c = RawConnection::open(port_);
        EXPECT_TRUE(c) << c.error().text();
        return c ? std::move(*c) : nullptr;
    }
    int statusOfPage() {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(5, 0);
        auto r = c.Get("/page", {{"X-Tavrin-Secret", kSecret}});
        return r ? r->status : -1;
    }

    MemoryTree tree_;
    std::unique_ptr<LoopbackServer> server_;
    int port_ = 0;
};

TEST_F(LoopbackConnectionsTest, ConnectionsPastTheCapAreAnswered503) {
    int threadsBefore = threadCount();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(connect());
        ASSERT_TRUE(idle.back());
    }
    // Connections that have sent nothing hold no thread.
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(threadCount() - threadsBefore, 5);

    auto over = connect();
    ASSERT_TRUE(over);
    over->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tavrin-Secret: " + kSecret + "\r\n\r\n");
    bool closed = false;
    std::string answer = over->readUntilClosed(5s, &closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
    EXPECT_TRUE(closed);

    idle.clear();
    int status = -1;
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = statusOfPage();
        if (status != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, 200);
}

TEST_F(LoopbackConnectionsTest, ConnectionsWithoutAValidRequestHeadAreDroppedQuickly) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* status;  // the answer's status line start
    };
    const Case cases[] = {
        {"not HTTP", std::string("\x16\x03\x01\x02\x00\x01\x00", 7), "HTTP/1.1 400"},
        {"nothing at all", "", "HTTP/1.1 408"},
        {"half a head", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", "HTTP/1.1 408"},
    };
    for (const auto& c : cases) {
        auto conn = connect();
        ASSERT_TRUE(conn);
        auto start = std::chrono::steady_clock::now();
        if (!c.bytes.empty()) {
            ASSERT_TRUE(conn->send(c.bytes));
        }
        bool closed = false;
        std::string answer = conn->readUntilClosed(4s, &closed);
        EXPECT_TRUE(closed) << c.what;
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.what << ": " << answer;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << c.what;
    }
    EXPECT_EQ(statusOfPage(), 200);
}

TEST_F(LoopbackConnectionsTest, EventStreamOutlivesTheHeadDeadline) {
    httplib::Client events("127.0.0.1", port_);
    events.set_read_timeout(30, 0);
    std::string received;
    std::thread reader([&] {
        events.Get("/__shell/events", {{"X-Tavrin-Secret", kSecret}}, [&](const char* data, size_t size) {
            received.append(data, size);
            return received.find("event: late") == std::string::npos;
        });
    });
    // Well past the request-head deadline of a connection that is still
    // being answered.
    std::this_thread::sleep_for(2500ms);
    server_->emitEvent("late", core::Json{{"ok", true}});
    reader.join();
    EXPECT_NE(received.find("event: late\ndata: {\"ok\":true}"), std::string::npos) << received;
}

}  // namespace
}  // namespace shell
