// The HTTP server's waiting room on WSAPoll, through raw connections: whole
// requests, requests sent in pieces, two requests in one write, and the
// answers for bytes that are no request, a head too slow and one too long.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/http_server.h"

namespace {

using namespace std::chrono_literals;

// A real server on a free loopback port, listening on its own thread for as long as the object
// lives.
class Server {
public:
    explicit Server(platform::ConnectionLimits limits) : server_(limits, [] { return new httplib::ThreadPool(4); }) {
        server_.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hi " + req.get_param_value("n"), "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits at most 500 times 10 ms, 5 seconds in all, for the listening thread to come up
        // before a test connects.
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(10ms);
    }
    // stop() makes listen_after_bind() return; without it the join would wait forever, and
    // destroying an unjoined thread would end the program.
    ~Server() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    platform::HttpServer server_;
    int port_ = 0;
    std::thread thread_;
};

class Connection {
public:
    explicit Connection(int port) {
        s_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<u_short>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(s_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~Connection() { ::closesocket(s_); }
    bool connected() const { return connected_; }
    void send(const std::string& bytes) { ::send(s_, bytes.data(), static_cast<int>(bytes.size()), 0); }
    // Everything until the server closes or `patience` passes.
    std::string readAll(std::chrono::milliseconds patience) {
        std::string out;
        auto end = std::chrono::steady_clock::now() + patience;
        for (;;) {
            // Worked out anew on each turn, so patience limits the whole read and not each piece.
            // On a connection the server keeps open, this returns only when the time is up, which
            // is why the requests ask for Connection: close.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return out;
            WSAPOLLFD p{s_, POLLRDNORM, 0};
            if (WSAPoll(&p, 1, static_cast<int>(left.count())) <= 0) return out;
            char buf[4096];
            int n = ::recv(s_, buf, sizeof buf, 0);
            if (n <= 0) return out;
            out.append(buf, static_cast<size_t>(n));
        }
    }

private:
    SOCKET s_ = INVALID_SOCKET;
    bool connected_ = false;
};

// Overlapping matches count too, since the search moves on by one character: "aa" is found twice
// in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The timeout is longer than the 200 ms of pauses in the test that sends pieces and far shorter
// than the 5 s the tests read for. The head cap lies below the 2000 filler bytes of the long head.
platform::ConnectionLimits quickLimits() {
    platform::ConnectionLimits limits;
    limits.headTimeout = 600ms;
    limits.maxHeadBytes = 1024;
    return limits;
}

TEST(Win32HttpServer, AnswersRequestsWholeInPiecesAndTwoAtOnce) {
    Server server(quickLimits());
    {
        Connection c(server.port());
        ASSERT_TRUE(c.connected());
        c.send("GET /hello?n=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        auto answer = c.readAll(5s);
        // rfind from position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_NE(answer.find("hi 1"), std::string::npos);
    }
    {
        Connection c(server.port());
        // Cut inside the path and inside a header name, so the gate has to keep an incomplete head
        // twice. All the pieces share one 600 ms deadline.
        c.send("GET /hel");
        std::this_thread::sleep_for(100ms);
        c.send("lo?n=2 HTTP/1.1\r\nHo");
        std::this_thread::sleep_for(100ms);
        c.send("st: x\r\nConnection: close\r\n\r\n");
        EXPECT_NE(c.readAll(5s).find("hi 2"), std::string::npos);
    }
    {
        // Two requests in one write, the first with a body: both answered,
        // in order, on the one connection.
        Connection c(server.port());
        // The first request reads its five body bytes and stops at "abcde". If the GET was taken
        // in with it, it comes back through unread() and finished(). The POST has no Connection:
        // close, so the connection stays open for it.
        c.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde"
               "GET /hello?n=3 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        auto answer = c.readAll(5s);
        EXPECT_EQ(count(answer, "HTTP/1.1 200"), 2u) << answer;
        auto first = answer.find("abcde"), second = answer.find("hi 3");
        ASSERT_NE(first, std::string::npos) << answer;
        ASSERT_NE(second, std::string::npos) << answer;
        EXPECT_LT(first, second);
    }
}

TEST(Win32HttpServer, RefusesWhatIsNoTimelyRequest) {
    Server server(quickLimits());
    struct Case {
        const char* name;
        std::string bytes;
        const char* status;
    };
    // The second case lacks the blank line and gets its answer only after the 600 ms deadline. The
    // third is 2029 bytes long; a first read takes at most 1025 of them, so the rest must be
    // drained for the answer to arrive reliably.
    const Case cases[] = {
        {"not HTTP", "\x16\x03\x01 hello", "HTTP/1.1 400"},
        {"head never finished", "GET /hello HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 408"},
        {"head too long", "GET /hello HTTP/1.1\r\nX-Long: " + std::string(2000, 'a'), "HTTP/1.1 431"},
    };
    for (const auto& c : cases) {
        Connection conn(server.port());
        ASSERT_TRUE(conn.connected());
        conn.send(c.bytes);
        auto answer = conn.readAll(5s);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.name << ": " << answer;
    }
}

TEST(Win32HttpServer, RefusesConnectionsPastTheCap) {
    auto limits = quickLimits();
    limits.maxPerAddress = 2;
    // Connections a and b send nothing, so the longer deadline keeps them in their places until c
    // arrives.
    limits.headTimeout = 5s;
    Server server(limits);
    Connection a(server.port()), b(server.port());
    // connect() can succeed before the server has accepted, so this gives it time to count both.
    std::this_thread::sleep_for(200ms);
    Connection c(server.port());
    // The refusal comes on admission, so c is answered without sending a byte.
    auto answer = c.readAll(5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
}

}  // namespace
