#include "platform/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <queue>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/http_gate_rules.h"
#include "platform/http_server_gate.h"

namespace platform {

namespace {

using namespace gate;

using Clock = std::chrono::steady_clock;

constexpr uint64_t kWakeTag = ~uint64_t{0};

bool waitFor(int fd, short events, int millis) {
    pollfd p{fd, events, 0};
    for (;;) {
        int r = ::poll(&p, 1, millis);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// The numeric address and port of one end of `fd`: `which` is getsockname
// or getpeername. Empty and 0 when unknown.
void endpointOf(int fd, int (*which)(int, sockaddr*, socklen_t*), std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    if (which(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        if (addr.ss_family == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
            port = ntohs(a->sin6_port);
        }
    }
    ip = text;
}

// One request's bytes on a connection: what the gate took (the head, maybe
// the body), then the socket itself with the usual per-read timeouts, none
// past `readBy`. Never reads past the request, so a next request stays in
// the socket.
class SocketStream final : public httplib::Stream {
public:
    SocketStream(int fd, std::string head, std::string ip, int port, int readMillis, int writeMillis,
                 Clock::time_point readBy)
        : fd_(fd), head_(std::move(head)), ip_(std::move(ip)), port_(port), readMillis_(readMillis),
          writeMillis_(writeMillis), readBy_(readBy) {}

    bool is_readable() const override { return pos_ < head_.size() || waitFor(fd_, POLLIN, readWait()); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, writeMillis_) && peerStillThere(); }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ < head_.size()) {
            size_t n = std::min(size, head_.size() - pos_);
            std::memcpy(ptr, head_.data() + pos_, n);
            pos_ += n;
            return static_cast<ssize_t>(n);
        }
        if (!waitFor(fd_, POLLIN, readWait())) return -1;
        for (;;) {
            ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!waitFor(fd_, POLLOUT, writeMillis_)) return -1;
        for (;;) {
            ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = ip_;
        port = port_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { endpointOf(fd_, ::getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    // The per-read timeout, cut short by the request's deadline (0 past it).
    int readWait() const {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(readBy_ - Clock::now()).count();
        return static_cast<int>(std::clamp<int64_t>(left, 0, readMillis_));
    }

    // A long answer (an event stream) ends when the peer has gone: readable
    // with nothing to read means it closed its side.
    bool peerStillThere() const {
        if (!waitFor(fd_, POLLIN, 0)) return true;
        char b;
        ssize_t n = ::recv(fd_, &b, 1, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
    }

    int fd_;
    std::string head_;
    size_t pos_ = 0;
    std::string ip_;
    int port_;
    int readMillis_;
    int writeMillis_;
    Clock::time_point readBy_;
};

}  // namespace

// The waiting room: every connection without a whole request, watched by
// one epoll loop. States: Waiting (counted against the caps, a head
// deadline), Body (head in, its body being gathered; counted, the request's
// deadline), Busy (with a worker, not watched), Draining (answered with an
// error and half-closed; read and discarded until the peer closes, so the
// answer is not lost to a reset).
class HttpServer::Gate final : public HttpServer::ConnectionGate {
public:
    Gate(HttpServer& server, ConnectionLimits limits, std::function<httplib::TaskQueue*()> makeWorkers)
        : server_(server), limits_(limits), makeWorkers_(std::move(makeWorkers)) {}
    ~Gate() override { stop(); }

    void start() override {
        std::lock_guard lock(mu_);
        if (thread_.joinable()) return;
        stopping_ = false;
        ep_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kWakeTag;
        ::epoll_ctl(ep_, EPOLL_CTL_ADD, wake_, &ev);
        workers_.reset(makeWorkers_());
        // Past the process's file limit accept() fails instead of answering
        // 503: the cap stays below it, with room for the server's own files.
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
            size_t room = files.rlim_cur > 256 ? files.rlim_cur - 128 : files.rlim_cur / 2;
            limits_.maxConnections = std::min(limits_.maxConnections, room);
        }
        peek_.resize(limits_.maxHeadBytes + 1);
        thread_ = std::thread([this] { loop(); });
    }

    // Closes waiting connections, gathers the bodies already on their way,
    // then waits for the requests being served.
    void stop() override {
        {
            std::lock_guard lock(mu_);
            if (!thread_.joinable() || stopping_) return;
            stopping_ = true;
        }
        wake();
        thread_.join();
        {
            std::lock_guard lock(mu_);
            std::vector<int> idle;
            for (const auto& [fd, c] : conns_)
                if (c.state != State::Busy) idle.push_back(fd);
            for (int fd : idle) closeLocked(fd);
        }
        if (workers_) workers_->shutdown();
        std::lock_guard lock(mu_);
        workers_.reset();
        ::close(ep_);
        ::close(wake_);
        ep_ = wake_ = -1;
    }

    // A new connection from the accept loop; never blocks.
    void admit(socket_t fd) override {
        std::string ip;
        int port = 0;
        endpointOf(fd, ::getpeername, ip, port);
        // An answer goes out in two writes (head, body): with Nagle's
        // algorithm the body would wait for the peer's delayed ACK, 40 ms.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        {
            std::lock_guard lock(mu_);
            if (stopping_ || ep_ < 0) {
                ::close(fd);
                return;
            }
            auto from = perAddress_.find(ip);
            size_t fromThere = from == perAddress_.end() ? 0 : from->second;
            if (counted_ >= limits_.maxConnections || fromThere >= limits_.maxPerAddress) {
                Conn& c = conns_[fd];
                c.state = State::Waiting;
                c.ip = ip;
                refuseLocked(fd, c, "503 Service Unavailable", /*counted=*/false);
            } else {
                ++counted_;
                ++perAddress_[ip];
                Conn& c = conns_[fd];
                c = Conn{};
                c.ip = ip;
                c.port = port;
                c.since = Clock::now();
                watchLocked(fd, c, State::Waiting, limits_.headTimeout, EPOLL_CTL_ADD);
            }
        }
        wake();
    }

    size_t open() const override {
        std::lock_guard lock(mu_);
        return counted_;
    }

private:
    enum class State { Waiting, Body, Busy, Draining };
    struct Conn {
        State state = State::Waiting;
        uint32_t gen = 0;
        std::string ip;
        int port = 0;
        size_t served = 0;
        Clock::time_point since;  // the current request's start
        // State::Body: the head and the body so far, read from the socket;
        // `got` bytes of `taken` are filled, the request goes to a worker at
        // its full size (counted in gathered_ until then).
        std::string taken;
        size_t got = 0;
        size_t headBytes = 0;
    };
    struct Timer {
        Clock::time_point at;
        int fd;
        uint32_t gen;
        bool operator>(const Timer& o) const { return at > o.at; }
    };
    struct Dispatch {
        int fd;
        size_t headBytes;
        std::string ip;
        int port;
        bool last;
        std::string taken;
        Clock::time_point readBy;
        bool drainAfter = false;  // the body was refused unread: drain, then close
    };

    void wake() {
        uint64_t one = 1;
        if (wake_ >= 0) (void)!::write(wake_, &one, sizeof(one));
    }

    // Watches `fd` in `state` until `timeout` from now.
    void watchLocked(int fd, Conn& c, State state, Clock::duration timeout, int op) {
        c.state = state;
        c.gen = ++nextGen_;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        ev.data.u64 = (uint64_t{c.gen} << 32) | static_cast<uint32_t>(fd);
        ::epoll_ctl(ep_, op, fd, &ev);
        timers_.push(Timer{Clock::now() + timeout, fd, c.gen});
    }

    void uncountLocked(Conn& c) {
        --counted_;
        auto it = perAddress_.find(c.ip);
        if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    }

    void releaseGatheredLocked(Conn& c) {
        gathered_ -= c.taken.size();
        c.taken = std::string();
        c.got = 0;
    }

    void closeLocked(int fd) {
        auto it = conns_.find(fd);
        if (it == conns_.end()) return;
        releaseGatheredLocked(it->second);
        if (it->second.state == State::Draining) {
            --draining_;
        } else {
            uncountLocked(it->second);
        }
        if (it->second.state != State::Busy && ep_ >= 0) ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
        conns_.erase(it);
        ::close(fd);
    }

    // Answers `status`, half-closes, and lets the peer read the answer.
    // `counted`: `c` was Waiting (counted and watched), else it is new.
    void refuseLocked(int fd, Conn& c, const char* status, bool counted) {
        std::string answer = shortAnswer(status);
        (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        drainLocked(fd, c, counted, counted ? EPOLL_CTL_MOD : EPOLL_CTL_ADD);
    }

    // Half-closes an answered connection and lets the peer read the answer.
    // `op`: EPOLL_CTL_MOD when `fd` is watched already, else EPOLL_CTL_ADD.
    void drainLocked(int fd, Conn& c, bool counted, int op) {
        ::shutdown(fd, SHUT_WR);
        releaseGatheredLocked(c);
        if (counted) uncountLocked(c);
        if (draining_ >= kMaxDraining) {
            if (op == EPOLL_CTL_MOD) ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
            conns_.erase(fd);
            ::close(fd);
            return;
        }
        ++draining_;
        watchLocked(fd, c, State::Draining, kDrainTime, op);
    }

    void loop() {
        std::vector<epoll_event> events(256);
        for (;;) {
            int timeout = -1;
            {
                std::lock_guard lock(mu_);
                // Stopping: no new request begins, but one whose body is on
                // its way is still gathered (within its deadline) and served.
                if (stopping_ && !closeAllButBodiesLocked()) return;
                if (!timers_.empty()) {
                    auto left = std::chrono::ceil<std::chrono::milliseconds>(timers_.top().at - Clock::now());
                    timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
                }
            }
            int n = ::epoll_wait(ep_, events.data(), static_cast<int>(events.size()), timeout);
            std::vector<Dispatch> ready;
            for (int i = 0; i < n; ++i) {
                uint64_t tag = events[i].data.u64;
                if (tag == kWakeTag) {
                    uint64_t count;
                    (void)!::read(wake_, &count, sizeof(count));
                    continue;
                }
                onReadable(static_cast<int>(tag & 0xffffffffu), static_cast<uint32_t>(tag >> 32), ready);
            }
            expire();
            for (auto& d : ready) hand(std::move(d));
        }
    }

    void onReadable(int fd, uint32_t gen, std::vector<Dispatch>& ready) {
        std::lock_guard lock(mu_);
        auto it = conns_.find(fd);
        if (it == conns_.end() || it->second.gen != gen) return;
        Conn& c = it->second;
        if (c.state == State::Draining) {
            char sink[4096];
            for (;;) {
                ssize_t r = ::recv(fd, sink, sizeof(sink), MSG_DONTWAIT);
                if (r > 0) continue;
                if (r < 0 && errno == EINTR) continue;
                if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                closeLocked(fd);
                return;
            }
        }
        if (c.state == State::Body) return gatherLocked(fd, c, ready);
        if (c.state != State::Waiting) return;
        ssize_t r;
        do {
            r = ::recv(fd, peek_.data(), peek_.size(), MSG_PEEK | MSG_DONTWAIT);
        } while (r < 0 && errno == EINTR);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (r <= 0) return closeLocked(fd);
        std::string_view seen(peek_.data(), static_cast<size_t>(r));
        if (!startsLikeARequest(seen)) return refuseLocked(fd, c, "400 Bad Request", true);
        size_t end = seen.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            if (seen.size() > limits_.maxHeadBytes) refuseLocked(fd, c, "431 Request Header Fields Too Large", true);
            return;
        }
        size_t headBytes = end + 4;
        BodyPlan plan = bodyPlanOf(seen.substr(0, headBytes));
        if (plan.kind == BodyPlan::Kind::Bad) return refuseLocked(fd, c, "400 Bad Request", true);
        if (plan.kind == BodyPlan::Kind::Length) {
            if (plan.length > server_.payload_max_length_) return tooLargeLocked(fd, c, headBytes, ready);
            return startBodyLocked(fd, c, headBytes, plan, ready);
        }
        dispatchLocked(fd, c, headBytes, ready);
    }

    // Closes every connection that is neither being served nor sending a
    // body; answers whether any still sends one.
    bool closeAllButBodiesLocked() {
        std::vector<int> idle;
        bool bodies = false;
        for (const auto& [fd, c] : conns_) {
            if (c.state == State::Waiting || c.state == State::Draining) idle.push_back(fd);
            bodies = bodies || c.state == State::Body;
        }
        for (int fd : idle) closeLocked(fd);
        return bodies;
    }

    void dispatchLocked(int fd, Conn& c, size_t headBytes, std::vector<Dispatch>& ready) {
        ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
        c.state = State::Busy;
        ++c.served;
        gathered_ -= c.taken.size();
        ready.push_back(Dispatch{fd, headBytes, c.ip, c.port, c.served >= limits_.maxRequestsPerConnection,
                                 std::move(c.taken), c.since + limits_.requestTimeout});
        c.taken = std::string();
        c.got = 0;
    }

    // A body that will be refused is neither read nor waited for: the worker
    // gets the head alone and a deadline already past, so the server answers
    // 413 in its own words at once; then the connection drains.
    void tooLargeLocked(int fd, Conn& c, size_t headBytes, std::vector<Dispatch>& ready) {
        std::string head(headBytes, '\0');
        size_t got = 0;
        while (got < headBytes) {
            ssize_t r = ::recv(fd, head.data() + got, headBytes - got, MSG_DONTWAIT);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return closeLocked(fd);
            got += static_cast<size_t>(r);
        }
        ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
        c.state = State::Busy;
        ++c.served;
        ready.push_back(Dispatch{fd, headBytes, c.ip, c.port, /*last=*/true, std::move(head), Clock::now(),
                                 /*drainAfter=*/true});
    }

    // The head is in the socket whole (seen by peeking): takes it, then
    // gathers the body, or its first gatherBodyBytes, before a worker runs.
    void startBodyLocked(int fd, Conn& c, size_t headBytes, const BodyPlan& plan, std::vector<Dispatch>& ready) {
        size_t bodyPart = static_cast<size_t>(std::min<uint64_t>(plan.length, limits_.gatherBodyBytes));
        size_t size = headBytes + bodyPart;
        if (gathered_ + size > limits_.gatherTotalBytes) return refuseLocked(fd, c, "503 Service Unavailable", true);
        c.taken.resize(size);
        gathered_ += size;
        c.got = 0;
        while (c.got < headBytes) {
            ssize_t r = ::recv(fd, c.taken.data() + c.got, headBytes - c.got, MSG_DONTWAIT);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return closeLocked(fd);
            c.got += static_cast<size_t>(r);
        }
        if (plan.expectLength > 0) {
            // The client waits for leave to send the body: given here, and
            // the header dropped so the handler's side does not answer again.
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            (void)::send(fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            c.taken.erase(plan.expectAt, plan.expectLength);
            c.got -= plan.expectLength;
            headBytes -= plan.expectLength;
            gathered_ -= plan.expectLength;
        }
        c.headBytes = headBytes;
        auto left = c.since + limits_.requestTimeout - Clock::now();
        watchLocked(fd, c, State::Body, std::max<Clock::duration>(left, Clock::duration::zero()), EPOLL_CTL_MOD);
        gatherLocked(fd, c, ready);
    }

    void gatherLocked(int fd, Conn& c, std::vector<Dispatch>& ready) {
        while (c.got < c.taken.size()) {
            ssize_t r = ::recv(fd, c.taken.data() + c.got, c.taken.size() - c.got, MSG_DONTWAIT);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (r <= 0) return closeLocked(fd);
            c.got += static_cast<size_t>(r);
        }
        dispatchLocked(fd, c, c.headBytes, ready);
    }

    void expire() {
        std::lock_guard lock(mu_);
        auto now = Clock::now();
        while (!timers_.empty() && timers_.top().at <= now) {
            Timer t = timers_.top();
            timers_.pop();
            auto it = conns_.find(t.fd);
            if (it == conns_.end() || it->second.gen != t.gen) continue;
            if (it->second.state == State::Waiting || it->second.state == State::Body) {
                refuseLocked(t.fd, it->second, "408 Request Timeout", true);
            } else if (it->second.state == State::Draining) {
                closeLocked(t.fd);
            }
        }
    }

    // Outside the lock: a queue may run the job on the calling thread.
    void hand(Dispatch d) {
        workers_->enqueue([this, d = std::move(d)]() mutable {
            bool again = server_.serveTaken(d.fd, std::move(d.taken), d.headBytes, d.ip, d.port, d.last, d.readBy);
            finished(d.fd, again, d.drainAfter);
        });
    }

    void finished(int fd, bool again, bool drain) {
        {
            std::lock_guard lock(mu_);
            auto it = conns_.find(fd);
            if (it == conns_.end()) return;
            if (drain && !stopping_) {
                drainLocked(fd, it->second, true, EPOLL_CTL_ADD);
            } else if (!again || stopping_) {
                return closeLocked(fd);
            } else {
                it->second.since = Clock::now();
                watchLocked(fd, it->second, State::Waiting, limits_.headTimeout, EPOLL_CTL_ADD);
            }
        }
        wake();
    }

    HttpServer& server_;
    ConnectionLimits limits_;
    std::function<httplib::TaskQueue*()> makeWorkers_;
    std::unique_ptr<httplib::TaskQueue> workers_;

    mutable std::mutex mu_;
    std::unordered_map<int, Conn> conns_;
    std::unordered_map<std::string, size_t> perAddress_;
    size_t counted_ = 0;
    size_t draining_ = 0;
    size_t gathered_ = 0;  // bytes of `taken` over all connections in State::Body
    uint32_t nextGen_ = 0;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
    std::vector<char> peek_;
    int ep_ = -1;
    int wake_ = -1;
    bool stopping_ = false;
    std::thread thread_;
};

bool HttpServer::serveOne(socket_t sock, size_t headBytes, const std::string& peerIp, int peerPort, bool last) {
    return serveTaken(sock, std::string(), headBytes, peerIp, peerPort, last, Clock::time_point::max());
}

bool HttpServer::serveTaken(socket_t sock, std::string taken, size_t headBytes, const std::string& peerIp,
                            int peerPort, bool last, Clock::time_point readBy) {
    if (taken.empty()) {
        // The head is all in the socket already: the gate has seen it.
        taken.resize(headBytes);
        size_t got = 0;
        while (got < headBytes) {
            ssize_t n = ::recv(sock, taken.data() + got, headBytes - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
    }
    SocketStream stream(sock, std::move(taken), peerIp, peerPort, toMillis(read_timeout_sec_, read_timeout_usec_),
                        toMillis(write_timeout_sec_, write_timeout_usec_), readBy);
    bool closed = false;
    bool ok = process_request(stream, last, closed, nullptr);
    return ok && !closed && !last;
}

std::unique_ptr<HttpServer::ConnectionGate> makeConnectionGate(HttpServer& server, ConnectionLimits limits,
                                                               std::function<httplib::TaskQueue*()> workers) {
    return std::make_unique<HttpServer::Gate>(server, limits, std::move(workers));
}

}  // namespace platform
