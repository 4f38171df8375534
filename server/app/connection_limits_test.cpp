// Connections that hold the portal without finishing a request: they must
// not stop it answering everyone else.
#include <gtest/gtest.h>

#include <chrono>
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
        o.connections.maxPerAddress = 60;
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
