#pragma once
// The socket plumbing of the scripted loopback servers: listens on a free
// loopback port, reads each connection's request head and hands it to the
// server's answer function, one thread per connection, then closes the
// connection. Written at the socket level so that resets, stalls, truncation
// and missing lengths are exactly what the client sees. The destructor stops
// listening, wakes every waiting answer and joins them all.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace integration::testing {

class SocketServer {
public:
    // Writes the answer to `fd` for the request whose head (request line and
    // headers, up to the blank line) is `head`.
    using Answer = std::function<void(int fd, const std::string& head)>;

    explicit SocketServer(Answer answer) : answer_(std::move(answer)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("test server: cannot listen on loopback");
        port_ = ntohs(addr.sin_port);
        if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("test server: no pipe");
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~SocketServer() {
        stopping_ = true;
        char b = 1;
        (void)!::write(wake_[1], &b, 1);
        acceptor_.join();
        std::vector<std::thread> conns;
        {
            std::lock_guard<std::mutex> lock(mu_);
            conns.swap(connections_);
        }
        for (auto& t : conns) t.join();
        ::close(listen_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }
    bool stopping() const { return stopping_; }

    // Waits for `fd` to be readable (or hung up); false when the server stops.
    bool waitReadable(int fd, int timeoutMs) const {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int n = ::poll(fds, 2, timeoutMs);
        return n > 0 && !(fds[1].revents & POLLIN);
    }

    static bool sendAll(int fd, std::string_view data) {
        while (!data.empty()) {
            ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The value of header `name` (any letter case) in a request head; "" when
    // absent.
    static std::string headerValue(const std::string& head, const std::string& name) {
        size_t at = 0;
        while ((at = head.find("\r\n", at)) != std::string::npos) {
            at += 2;
            size_t colon = head.find(':', at);
            size_t end = head.find("\r\n", at);
            if (colon == std::string::npos || end == std::string::npos || colon > end) continue;
            std::string key = head.substr(at, colon - at);
            bool same = key.size() == name.size();
            for (size_t i = 0; same && i < key.size(); ++i) same = std::tolower(key[i]) == std::tolower(name[i]);
            if (same) {
                size_t v = head.find_first_not_of(' ', colon + 1);
                return head.substr(v, end - v);
            }
        }
        return {};
    }

    // Ends the connection with a TCP reset once the bytes sent so far left.
    static void resetSoon(int fd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }

    // Holds the connection silent until the client goes or the server stops.
    void holdSilent(int fd) const {
        char buf[4096];
        while (waitReadable(fd, -1) && ::recv(fd, buf, sizeof buf, 0) > 0) {
        }
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            if (!waitReadable(listen_, -1)) break;
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mu_);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (!waitReadable(fd, 10'000)) return (void)::close(fd);
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return (void)::close(fd);
            head.append(buf, static_cast<size_t>(n));
        }
        ++requests_;
        answer_(fd, head.substr(0, head.find("\r\n\r\n") + 2));
        ::close(fd);
    }

    Answer answer_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex mu_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace integration::testing
