/*
 * Connects httplib's accept loop to the platform's connection gate, and serves requests held in
 * memory. When httplib begins to listen it calls new_task_queue, which starts the gate; each
 * accepted socket then passes through enqueue() and process_and_close_socket() to admit().
 * serveBytes() goes round both socket and gate by running httplib's request processing over a
 * ByteStream.
 */
#include "platform/http_server.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/http_server_gate.h"
#include "platform/listen_socket.h"

// The platform-neutral half of HttpServer: how httplib hands it sockets, and
// requests served from bytes. The gate itself is per platform.

namespace platform {

namespace {

// httplib's own queue: the accept loop hands each new socket here, and the
// gate takes it without blocking.
class AcceptQueue final : public httplib::TaskQueue {
public:
    explicit AcceptQueue(HttpServer::ConnectionGate& gate) : gate_(gate) {}
    // Runs the job in the accept thread itself; that is quick because the job only hands the
    // socket to admit().
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { gate_.stop(); }

private:
    HttpServer::ConnectionGate& gate_;
};

// A whole request held in memory, its answer collected in memory: a
// connection without a socket.
class ByteStream final : public httplib::Stream {
public:
    ByteStream(std::string request, std::string ip) : in_(std::move(request)), ip_(std::move(ip)) {}

    bool is_readable() const override { return pos_ < in_.size(); }
    bool is_writable() const override { return true; }

    // Gives what is left, then 0 as the end of the stream: with 2 bytes left, a read of 4 returns
    // 2 and the next one 0.
    ssize_t read(char* ptr, size_t size) override {
        size_t n = std::min(size, in_.size() - pos_);
        std::memcpy(ptr, in_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = ip_;
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string takeAnswer() { return std::move(out_); }

private:
    std::string in_;
    size_t pos_ = 0;
    std::string ip_;
    std::string out_;
};

}  // namespace

HttpServer::HttpServer(ConnectionLimits limits, std::function<httplib::TaskQueue*()> workers)
    : gate_(makeConnectionGate(*this, limits, std::move(workers))) {
    // httplib owns and deletes the returned queue, while the gate stays with this object and can
    // be started again by a later listen.
    new_task_queue = [this] {
        gate_->start();
        return new AcceptQueue(*gate_);
    };
    set_keep_alive_max_count(std::max<size_t>(1, limits.maxRequestsPerConnection));
    // Rounds down to whole seconds but never to 0: 10000 ms gives 10, 500 ms gives 1.
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits.headTimeout).count()));
}

// The workers serve through this object, so they must be finished before any part of it is
// destroyed.
HttpServer::~HttpServer() { gate_->stop(); }

void HttpServer::widenBacklog() { widenListenBacklog(static_cast<std::intptr_t>(svr_sock_.load())); }

size_t HttpServer::openConnections() const { return gate_->open(); }

bool HttpServer::process_and_close_socket(socket_t sock) {
    // From here the gate has the socket; despite the method's name nothing is served or closed at
    // this point.
    gate_->admit(sock);
    return true;
}

std::string HttpServer::serveBytes(std::string request, const std::string& peerIp) {
    ByteStream stream(std::move(request), peerIp);
    bool closed = false;
    (void)process_request(stream, /*close_connection=*/true, closed, nullptr);
    return stream.takeAnswer();
}

int answerStatus(std::string_view answer) {
    constexpr std::string_view kVersion = "HTTP/1.1 ";
    // The prefix is 9 bytes, so a status needs at least 12; "HTTP/1.1 404" builds up 4, 40, 404.
    if (answer.size() < kVersion.size() + 3 || answer.substr(0, kVersion.size()) != kVersion) return 0;
    int status = 0;
    for (char c : answer.substr(kVersion.size(), 3)) {
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

std::string_view answerBody(std::string_view answer) {
    size_t end = answer.find("\r\n\r\n");
    return end == std::string_view::npos ? std::string_view() : answer.substr(end + 4);
}

}  // namespace platform
