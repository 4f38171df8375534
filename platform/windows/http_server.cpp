/*
 * Holds accepted sockets until a whole request head has arrived, then has a pool thread serve
 * them. admit() counts a connection and adds it to the poll loop; the loop collects bytes until
 * examineLocked() finds the end of a head, and hand() queues serveOne(). That runs the HTTP
 * library over a stream which replays the collected bytes, and finished() puts the connection back
 * to wait or closes it. The connection table, the counts and the timers are shared between these
 * threads under mu_, which the methods ending in Locked expect to be held already.
 */
#include "platform/http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <queue>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/http_gate_rules.h"
#include "platform/http_server_gate.h"

// The same gate as the POSIX server, on WSAPoll: a connection waits for its
// request head in one poll loop, without a thread. WSAPoll reports a socket
// as long as it is readable, so the bytes of a waiting head are taken out of
// the socket as they come (not peeked at, as an edge-triggered epoll allows)
// and handed to the request's stream first.

namespace platform {

namespace {

using namespace gate;

using Clock = std::chrono::steady_clock;


// True also when the poll reports an error or a hangup; the recv or send that follows then tells
// the caller. A timeout and a failed poll both give false, and 0 millis asks without waiting.
bool waitFor(SOCKET s, short events, int millis) {
    WSAPOLLFD p{s, events, 0};
    return WSAPoll(&p, 1, millis) > 0;
}

// When the call fails, or the family is neither IPv4 nor IPv6, ip comes back empty and port 0.
void endpointOf(SOCKET s, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    int len = sizeof(addr);
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    int r = peer ? ::getpeername(s, reinterpret_cast<sockaddr*>(&addr), &len)
                 : ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    if (r == 0) {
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

// One request's bytes on a connection: those the gate already took out of
// the socket (the head, perhaps more), then the socket itself with the usual
// per-read timeouts. What the request did not read is handed back.
class SocketStream final : public httplib::Stream {
public:
    SocketStream(SOCKET s, std::string buffered, std::string ip, int port, int readMillis, int writeMillis)
        : s_(s), buffered_(std::move(buffered)), ip_(std::move(ip)), port_(port), readMillis_(readMillis),
          writeMillis_(writeMillis) {}

    // Buffered bytes count first: asking only the socket could wait out the whole read timeout for
    // a request that has already arrived.
    bool is_readable() const override { return pos_ < buffered_.size() || waitFor(s_, POLLRDNORM, readMillis_); }
    bool is_writable() const override { return waitFor(s_, POLLWRNORM, writeMillis_) && peerStillThere(); }

    ssize_t read(char* ptr, size_t size) override {
        // One read never mixes the two sources: with 10 buffered bytes left and 4096 asked for, it
        // returns 10, and the next call goes to the socket.
        if (pos_ < buffered_.size()) {
            size_t n = std::min(size, buffered_.size() - pos_);
            std::memcpy(ptr, buffered_.data() + pos_, n);
            pos_ += n;
            return static_cast<ssize_t>(n);
        }
        if (!waitFor(s_, POLLRDNORM, readMillis_)) return -1;
        // recv takes an int length, so one call is held to 1 << 30 bytes. A short count is normal
        // here, and 0 means the peer has closed its side.
        return ::recv(s_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!waitFor(s_, POLLWRNORM, writeMillis_)) return -1;
        return ::send(s_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = ip_;
        port = port_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { endpointOf(s_, false, ip, port); }
    socket_t socket() const override { return s_; }

    // pos_ never passes the buffer's size, so substr cannot throw. With 90 bytes buffered and 60
    // read, the last 30 go back to the gate.
    std::string unread() const { return buffered_.substr(pos_); }

private:
    // A long answer (an event stream) ends when the peer has gone: readable
    // with nothing to read means it closed its side.
    bool peerStillThere() const {
        if (pos_ < buffered_.size() || !waitFor(s_, POLLRDNORM, 0)) return true;
        char b;
        // Only peeks, so that a byte of a body or of the next request stays in the socket for a
        // later read.
        return ::recv(s_, &b, 1, MSG_PEEK) > 0;
    }

    SOCKET s_;
    std::string buffered_;
    size_t pos_ = 0;
    std::string ip_;
    int port_;
    int readMillis_;
    int writeMillis_;
};

}  // namespace

// The waiting room. States: Waiting (counted against the caps, a head
// deadline), Busy (with a worker, not watched), Draining (answered with an
// error and half-closed; read and discarded until the peer closes).
class HttpServer::Gate final : public HttpServer::ConnectionGate {
public:
    Gate(HttpServer& server, ConnectionLimits limits, std::function<httplib::TaskQueue*()> makeWorkers)
        : server_(server), limits_(limits), makeWorkers_(std::move(makeWorkers)) {}
    ~Gate() override { stop(); }

    void start() override {
        std::lock_guard lock(mu_);
        if (thread_.joinable()) return;
        stopping_ = false;
        // The loop's wake-up: a datagram socket on loopback that sends to
        // itself.
        wake_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        // The port stays 0 so that the system picks a free one; getsockname then puts it into
        // wakeAddr_, the address wake() sends to.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(wake_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        int len = sizeof(wakeAddr_);
        ::getsockname(wake_, reinterpret_cast<sockaddr*>(&wakeAddr_), &len);
        // The loop empties this socket by reading until recv fails; a blocking socket would hang
        // it there.
        u_long nonBlocking = 1;
        ::ioctlsocket(wake_, FIONBIO, &nonBlocking);
        // Made anew on each start, because stop() destroys the pool.
        workers_.reset(makeWorkers_());
        thread_ = std::thread([this] { loop(); });
    }

    void stop() override {
        {
            std::lock_guard lock(mu_);
            // Lets a second stop(), such as the destructor's after an explicit one, return at
            // once.
            if (!thread_.joinable() || stopping_) return;
            stopping_ = true;
        }
        // With no timer pending the loop polls without a timeout, so it notices stopping_ only
        // when woken. Once it is joined, nothing more is handed to the workers.
        wake();
        thread_.join();
        {
            std::lock_guard lock(mu_);
            std::vector<SOCKET> idle;
            // Collected first, because closeLocked() erases from conns_ and would invalidate this
            // loop's iterator. Busy sockets stay with their workers, whose finished() closes them
            // now that stopping_ is set.
            for (const auto& [s, c] : conns_)
                if (c.state != State::Busy) idle.push_back(s);
            for (SOCKET s : idle) closeLocked(s);
        }
        // Called without mu_: a worker ending its request needs the lock in finished(), so a pool
        // that joins its threads here would deadlock if it were held.
        if (workers_) workers_->shutdown();
        std::lock_guard lock(mu_);
        workers_.reset();
        ::closesocket(wake_);
        wake_ = INVALID_SOCKET;
    }

    // Takes over the socket: it goes into conns_, is refused, or is closed at once while the gate
    // is not running.
    void admit(socket_t s) override {
        std::string ip;
        int port = 0;
        // Peers whose address cannot be read all count under the empty string, and so share one
        // per-address allowance.
        endpointOf(s, true, ip, port);
        BOOL one = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
        {
            std::lock_guard lock(mu_);
            if (stopping_ || wake_ == INVALID_SOCKET) {
                ::closesocket(s);
                return;
            }
            // Looked up with find, so that a refused connection leaves no zero entry behind. With
            // maxPerAddress 2, the first two connections see 0 and 1 and pass; the third sees 2
            // and is refused.
            auto from = perAddress_.find(ip);
            size_t fromThere = from == perAddress_.end() ? 0 : from->second;
            Conn& c = conns_[s];
            c = Conn{};
            c.ip = ip;
            c.port = port;
            if (counted_ >= limits_.maxConnections || fromThere >= limits_.maxPerAddress) {
                refuseLocked(s, c, "503 Service Unavailable", /*counted=*/false);
            } else {
                ++counted_;
                ++perAddress_[ip];
                watchLocked(s, c, State::Waiting, limits_.headTimeout);
            }
        }
        // The loop may be asleep on a poll set built before this socket came. A refused one needs
        // the wake-up too, for its draining.
        wake();
    }

    // Counts waiting and busy connections; a draining one gave up its place in refuseLocked().
    size_t open() const override {
        std::lock_guard lock(mu_);
        return counted_;
    }

    // The bytes taken from `s` while it waited; the request's stream reads
    // them first.
    std::string takeBuffered(SOCKET s) {
        std::lock_guard lock(mu_);
        auto it = conns_.find(s);
        if (it == conns_.end()) return {};
        return std::exchange(it->second.buffer, std::string());
    }

    // The worker's last step with the socket, which then belongs to the loop again or is closed. A
    // poll does not report bytes already taken out, so fresh marks them; otherwise a complete next
    // request could sit there until its deadline. The connection stays counted between requests.
    void finished(SOCKET s, bool again, std::string unread) {
        {
            std::lock_guard lock(mu_);
            auto it = conns_.find(s);
            if (it == conns_.end()) return;
            if (!again || stopping_) return closeLocked(s);
            it->second.buffer = std::move(unread);
            // A next request already taken in is looked at on the next turn.
            it->second.fresh = !it->second.buffer.empty();
            watchLocked(s, it->second, State::Waiting, limits_.headTimeout);
        }
        wake();
    }

private:
    enum class State { Waiting, Busy, Draining };
    struct Conn {
        State state = State::Waiting;
        uint32_t gen = 0;
        std::string ip;
        int port = 0;
        size_t served = 0;
        std::string buffer;  // taken from the socket, not yet served
        bool fresh = false;  // buffer changed since last looked at
    };
    struct Timer {
        Clock::time_point at;
        SOCKET s;
        uint32_t gen;
        bool operator>(const Timer& o) const { return at > o.at; }
    };
    // Copies what the worker needs, so that hand() can run without the lock and without a
    // reference into conns_.
    struct Dispatch {
        SOCKET s;
        size_t headBytes;
        std::string ip;
        int port;
        bool last;
    };

    void wake() {
        char one = 1;
        if (wake_ != INVALID_SOCKET)
            (void)::sendto(wake_, &one, 1, 0, reinterpret_cast<const sockaddr*>(&wakeAddr_), sizeof(wakeAddr_));
    }

    // A timer cannot be taken out of the middle of the heap, so each watch gets a new number, and
    // expire() skips timers that carry an older one.
    void watchLocked(SOCKET s, Conn& c, State state, Clock::duration timeout) {
        c.state = state;
        c.gen = ++nextGen_;
        timers_.push(Timer{Clock::now() + timeout, s, c.gen});
    }

    void uncountLocked(Conn& c) {
        --counted_;
        auto it = perAddress_.find(c.ip);
        // Dropping the entry at zero keeps the map from growing with each address ever seen.
        if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    }

    void closeLocked(SOCKET s) {
        auto it = conns_.find(s);
        if (it == conns_.end()) return;
        // The state tells which count to lower: a draining connection has already left counted_.
        if (it->second.state == State::Draining) --draining_;
        else uncountLocked(it->second);
        conns_.erase(it);
        ::closesocket(s);
    }

    // The entry may be erased on return, so callers must not touch c afterwards. counted is false
    // only from admit(), which refuses before it has counted the connection.
    void refuseLocked(SOCKET s, Conn& c, const char* status, bool counted) {
        std::string answer = shortAnswer(status);
        (void)::send(s, answer.data(), static_cast<int>(answer.size()), 0);
        ::shutdown(s, SD_SEND);
        if (counted) uncountLocked(c);
        // Past this cap the socket is closed without draining. It is erased directly because
        // closeLocked() would still find the old state and lower counted_ again.
        if (draining_ >= kMaxDraining) {
            conns_.erase(s);
            ::closesocket(s);
            return;
        }
        // Closing a socket with unread input can reset the connection and cost the peer the
        // answer, so the input is read away for a while first.
        ++draining_;
        watchLocked(s, c, State::Draining, kDrainTime);
    }

    void loop() {
        std::vector<WSAPOLLFD> fds;
        for (;;) {
            int timeout = -1;
            std::vector<Dispatch> ready;
            {
                std::lock_guard lock(mu_);
                if (stopping_) return;
                // Bytes of a next request, taken in with the last one.
                for (auto& [s, c] : conns_)
                    if (c.state == State::Waiting && c.fresh) {
                        c.fresh = false;
                        examineLocked(s, c, ready);
                    }
                if (!timers_.empty()) {
                    // Rounded up: 0.4 ms left gives 1, where a truncated 0 would spin the loop
                    // until the deadline. A deadline already past gives 0.
                    auto left = std::chrono::ceil<std::chrono::milliseconds>(timers_.top().at - Clock::now());
                    timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
                }
                // Requests found in leftover bytes must not wait for traffic on some other socket.
                if (!ready.empty()) timeout = 0;
                fds.clear();
                fds.push_back(WSAPOLLFD{wake_, POLLRDNORM, 0});
                // A busy socket with unread body bytes would end every poll at once, and the loop
                // would take bytes that the worker is about to read.
                for (const auto& [s, c] : conns_)
                    if (c.state != State::Busy) fds.push_back(WSAPOLLFD{s, POLLRDNORM, 0});
            }
            int n = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout);
            if (n > 0) {
                if (fds[0].revents) {
                    char sink[64];
                    while (::recv(wake_, sink, sizeof(sink), 0) > 0) {
                    }
                }
                for (size_t i = 1; i < fds.size(); ++i)
                    if (fds[i].revents) onReadable(fds[i].fd, ready);
            }
            // Runs after the reads, so a head completed in this turn is already Busy and gets no
            // 408.
            expire();
            for (auto& d : ready) hand(std::move(d));
        }
    }

    void onReadable(SOCKET s, std::vector<Dispatch>& ready) {
        std::lock_guard lock(mu_);
        auto it = conns_.find(s);
        if (it == conns_.end()) return;
        Conn& c = it->second;
        if (c.state == State::Busy) return;
        // Readable: data, or the peer's end; one recv does not block.
        u_long available = 0;
        ::ioctlsocket(s, FIONREAD, &available);
        // At least one byte, since a closed peer reports 0 available and recv must still be asked.
        // With a head cap of 1024, 5000 waiting bytes are read 1025 at a time.
        std::vector<char> bytes(std::clamp<size_t>(available, 1, limits_.maxHeadBytes + 1));
        int r = ::recv(s, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (r <= 0) return closeLocked(s);
        if (c.state == State::Draining) return;
        c.buffer.append(bytes.data(), static_cast<size_t>(r));
        examineLocked(s, c, ready);
    }

    // Runs after each new piece. An unfinished head just returns and keeps its first deadline, so
    // sending slowly does not buy more time.
    void examineLocked(SOCKET s, Conn& c, std::vector<Dispatch>& ready) {
        std::string_view seen(c.buffer);
        if (!startsLikeARequest(seen)) return refuseLocked(s, c, "400 Bad Request", true);
        size_t end = seen.find("\r\n\r\n");
        // With a cap of 1024, a head ending by byte 1025 is handed on, while 1025 bytes without an
        // end are answered with 431.
        if (end == std::string_view::npos || end + 4 > limits_.maxHeadBytes + 1) {
            if (seen.size() > limits_.maxHeadBytes) refuseLocked(s, c, "431 Request Header Fields Too Large", true);
            return;
        }
        c.state = State::Busy;
        ++c.served;
        // served already includes this request: with a limit of 5, the fifth is the last.
        ready.push_back(Dispatch{s, end + 4, c.ip, c.port, c.served >= limits_.maxRequestsPerConnection});
    }

    void expire() {
        std::lock_guard lock(mu_);
        auto now = Clock::now();
        while (!timers_.empty() && timers_.top().at <= now) {
            Timer t = timers_.top();
            timers_.pop();
            auto it = conns_.find(t.s);
            // Skips timers of closed connections and of earlier watches. A busy connection's timer
            // may still match, but neither branch below acts on that state.
            if (it == conns_.end() || it->second.gen != t.gen) continue;
            if (it->second.state == State::Waiting) refuseLocked(t.s, it->second, "408 Request Timeout", true);
            else if (it->second.state == State::Draining) closeLocked(t.s);
        }
    }

    void hand(Dispatch d) {
        workers_->enqueue([this, d] { server_.serveOne(d.s, d.headBytes, d.ip, d.port, d.last); });
    }

    HttpServer& server_;
    ConnectionLimits limits_;
    std::function<httplib::TaskQueue*()> makeWorkers_;
    std::unique_ptr<httplib::TaskQueue> workers_;

    mutable std::mutex mu_;
    std::unordered_map<SOCKET, Conn> conns_;
    std::unordered_map<std::string, size_t> perAddress_;
    size_t counted_ = 0;
    size_t draining_ = 0;
    // One counter for the whole gate: the system can reuse a closed socket's handle, and a count
    // restarting per connection could let an old timer hit the new one.
    uint32_t nextGen_ = 0;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
    SOCKET wake_ = INVALID_SOCKET;
    sockaddr_in wakeAddr_{};
    bool stopping_ = false;
    std::thread thread_;
};

// Runs on a worker thread. finished() has to come last, because the loop may use or close the
// socket from then on.
bool HttpServer::serveOne(socket_t sock, size_t headBytes, const std::string& peerIp, int peerPort, bool last) {
    (void)headBytes;  // the head is the start of what the gate took in
    // This file made the gate (makeConnectionGate below).
    auto& gate = static_cast<Gate&>(*gate_);
    SocketStream stream(sock, gate.takeBuffered(sock), peerIp, peerPort, toMillis(read_timeout_sec_, read_timeout_usec_),
                        toMillis(write_timeout_sec_, write_timeout_usec_));
    bool closed = false;
    bool ok = process_request(stream, last, closed, nullptr);
    bool again = ok && !closed && !last;
    gate.finished(sock, again, stream.unread());
    return again;
}

// The gate comes back not started, and admit() closes sockets until start() has run. The workers
// function is kept and called by each start.
std::unique_ptr<HttpServer::ConnectionGate> makeConnectionGate(HttpServer& server, ConnectionLimits limits,
                                                               std::function<httplib::TaskQueue*()> workers) {
    return std::make_unique<HttpServer::Gate>(server, limits, std::move(workers));
}

}  // namespace platform
