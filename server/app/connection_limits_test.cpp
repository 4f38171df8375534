// Connections that hold the portal without finishing a request: they must
// not stop it answering everyone else.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/testing/raw_connection.h"
#include "server/testing/portal_fixture.h"

namespace portal::test {
namespace {

using namespace std::chrono_literals;
using platform::testing::RawConnection;

class ConnectionLimitsTest : public PortalFixture {
protected:
    void configure(PortalOptions& o) override {
        o.connections.headTimeout = 1500ms;
        o.connections.requestTimeout = 2500ms;
        o.connections.gatherBodyBytes = 4096;
        o.connections.maxPerAddress = 60;
        o.workerThreads = 4;
    }
    std::unique_ptr<RawConnection> connect() {
        auto c = RawConnection::open(port);
        EXPECT_TRUE(c) << c.error().text();
        return c ? std::move(*c) : nullptr;
    }
    // A plain request answered within `patience`; -1 when none came.
    int statusOfNormalRequest(std::chrono::seconds patience = 5s) {
        auto c = client();
        c.set_connection_timeout(patience);
        c.set_read_timeout(patience);
        auto r = c.Get("/api/app-config");
        return r ? r->status : -1;
    }
};

TEST_F(ConnectionLimitsTest, HalfSentRequestsDoNotStopOthers) {
    // Far more than any worker pool sized for the machine: each sends half
    // a request head and waits.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 50; ++i) {
        idle.push_back(connect());
        ASSERT_TRUE(idle.back());
        ASSERT_TRUE(idle.back()->send("GET /api/app-config HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(statusOfNormalRequest(), 200) << i;
}

TEST_F(ConnectionLimitsTest, RequestHeadHasADeadlineHoweverSlowTheBytesCome) {
    auto c = connect();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->send("GET /api/app-config HTTP/1.1\r\n"));
    // One header line every 300 ms: each byte would restart a read timeout.
    auto start = std::chrono::steady_clock::now();
    bool stillOpen = true;
    for (int i = 0; i < 20 && stillOpen; ++i) {
        std::this_thread::sleep_for(300ms);
        stillOpen = c->send("X-Slow-" + std::to_string(i) + ": 1\r\n");
    }
    bool closed = false;
    std::string answer = c->readUntilClosed(5s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(ConnectionLimitsTest, BytesThatAreNotARequestAreDroppedAtOnce) {
    auto c = connect();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->send(std::string("\x16\x03\x01\x02\x00\x01\x00", 7)));  // a TLS greeting
    bool closed = false;
    std::string answer = c->readUntilClosed(1s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
}

// A sign-in request with a body of exactly `bodyBytes` (JSON padded with
// blanks), answered 401 only when the body arrived whole. Each names an
// account of its own, so the sign-in throttle never answers instead.
std::string signInRequest(size_t bodyBytes, const std::string& extraHeaders = "") {
    static int account = 0;
    std::string body =
        R"({"username":"khach-)" + std::to_string(++account) + R"(","password":"not-the-password"})";
    body.resize(std::max(bodyBytes, body.size()), ' ');
    return "POST /api/admin/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(ConnectionLimitsTest, SlowBodiesDoNotStopOthers) {
    // Heads whole, one byte of each body, then nothing: many times the workers.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(connect());
        ASSERT_TRUE(slow.back());
        std::string request = signInRequest(100);
        ASSERT_TRUE(slow.back()->send(request.substr(0, request.size() - 99)));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(statusOfNormalRequest(), 200) << i;
}

TEST_F(ConnectionLimitsTest, RequestBodyHasADeadlineHoweverSlowTheBytesCome) {
    auto c = connect();
    ASSERT_TRUE(c);
    std::string request = signInRequest(100);
    size_t headEnd = request.find("\r\n\r\n") + 4;
    ASSERT_TRUE(c->send(request.substr(0, headEnd)));
    // One body byte every 300 ms: each would restart a read timeout.
    bool stillOpen = true;
    for (size_t i = headEnd; i < headEnd + 20 && stillOpen; ++i) {
        std::this_thread::sleep_for(300ms);
        stillOpen = c->send(request.substr(i, 1));
    }
    bool closed = false;
    std::string answer = c->readUntilClosed(5s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
}

TEST_F(ConnectionLimitsTest, BodyDeclaredTooLargeIsRefusedBeforeItIsSent) {
    auto c = connect();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->send("POST /api/admin/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                        "Content-Length: 1000000000\r\n\r\n{"));
    bool closed = false;
    std::string answer = c->readUntilClosed(5s, &closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    EXPECT_NE(answer.find("Dữ liệu gửi lên quá lớn"), std::string::npos) << answer;  // the portal's own words
    EXPECT_TRUE(closed);
}

TEST_F(ConnectionLimitsTest, BodiesThatComeInPiecesAreServedWhole) {
    struct Case {
        const char* name;
        size_t bodyBytes;
        std::vector<size_t> cuts;  // offsets after the head where a pause falls
        std::string headers;
    };
    const std::vector<Case> cases = {
        {"small body after a pause", 300, {0, 10}, ""},
        {"body longer than what the waiting room gathers", 20000, {1000, 4096, 9000}, ""},
        {"client waiting for leave to send", 300, {0}, "Expect: 100-continue\r\n"},
    };
    for (const auto& k : cases) {
        auto c = connect();
        ASSERT_TRUE(c) << k.name;
        // Two requests on one connection: the first's body must not eat the second.
        std::string first = signInRequest(k.bodyBytes, k.headers);
        size_t headEnd = first.find("\r\n\r\n") + 4;
        size_t sent = 0;
        for (size_t cut : k.cuts) {
            ASSERT_TRUE(c->send(first.substr(sent, headEnd + cut - sent))) << k.name;
            sent = headEnd + cut;
            std::this_thread::sleep_for(150ms);
        }
        std::string second = signInRequest(10, "Connection: close\r\n");
        ASSERT_TRUE(c->send(first.substr(sent) + second)) << k.name;
        bool closed = false;
        std::string answers = c->readUntilClosed(5s, &closed);
        EXPECT_TRUE(closed) << k.name;
        std::string_view rest = answers;
        if (!k.headers.empty()) {
            EXPECT_EQ(rest.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << k.name << answers;
            rest.remove_prefix(std::min(rest.size(), rest.find("\r\n\r\n") + 4));
        }
        EXPECT_EQ(rest.rfind("HTTP/1.1 401", 0), 0u) << k.name << ": " << answers;
        EXPECT_EQ(rest.find("HTTP/1.1 100"), std::string_view::npos) << k.name << ": " << answers;
        size_t secondAt = rest.find("HTTP/1.1 ", 1);
        ASSERT_NE(secondAt, std::string_view::npos) << k.name << ": " << answers;
        EXPECT_EQ(rest.substr(secondAt, 12), "HTTP/1.1 401") << k.name << ": " << answers;
    }
}

TEST_F(ConnectionLimitsTest, ConnectionsPerAddressAreCapped) {
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 60; ++i) {
        idle.push_back(connect());
        ASSERT_TRUE(idle.back());
    }
    auto over = connect();
    ASSERT_TRUE(over);
    over->send("GET /api/app-config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    bool closed = false;
    std::string answer = over->readUntilClosed(5s, &closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
    EXPECT_TRUE(closed);

    // A freed place is taken again.
    idle.clear();
    int status = -1;
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = statusOfNormalRequest();
        if (status != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace portal::test
