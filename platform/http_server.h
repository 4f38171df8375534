#pragma once
// cpp-httplib's server with connections held the cheap way. A connection
// waits for its request head in one event loop, without a thread; only a
// connection whose whole head has arrived is handed to a worker, and after
// its answer it goes back to waiting. So idle or slow clients cannot take
// the workers away from everyone else:
//
//   - past ConnectionLimits' caps (all addresses, one address) a new
//     connection is answered 503 and closed;
//   - bytes that cannot start a request ("GET ", "POST "...) are answered
//     400 and closed at once;
//   - a head not complete within headTimeout, however slowly its bytes come,
//     is answered 408 and closed; one longer than maxHeadBytes 431;
//   - (POSIX) a body declared longer than the payload limit is answered 413
//     at once; a body is gathered while the connection waits (up to
//     gatherBodyBytes) and must be in whole within requestTimeout, else 408
//     and closed.
//
// Routing, handlers and every other httplib setting work as usual, except
// new_task_queue, which this class owns: `workers` is used instead. Once a
// request is with a worker it may run as long as it needs (an event stream).
// stop() closes the waiting connections and then waits for the workers.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <httplib.h>

#include "platform/connection_limits.h"

namespace platform {

class HttpServer : public httplib::Server {
public:
    // `workers` makes the queue that serves connections with a whole head.
    HttpServer(ConnectionLimits limits, std::function<httplib::TaskQueue*()> workers);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // After bind: lets the listening socket queue as many pending connections
    // as the system allows (httplib listens with a backlog of 5).
    void widenBacklog();
    // Connections open now (waiting for a head or being answered).
    size_t openConnections() const;
    // Serves one request given whole as bytes (head and body) in the calling
    // thread, without a socket: the same parsing, routing, handlers and
    // answer a connection from `peerIp` gets, then the connection would
    // close. Answers the response's bytes. For in-process harnesses, which
    // need neither bind() nor listen.
    std::string serveBytes(std::string request, const std::string& peerIp);

    class Gate;

    // The waiting room, one implementation per platform.
    class ConnectionGate {
    public:
        virtual ~ConnectionGate() = default;
        // Starts the loop and the workers; again after a stop.
        virtual void start() = 0;
        // Closes the waiting connections, then waits for the requests being
        // served.
        virtual void stop() = 0;
        // A new connection from the accept loop; never blocks.
        virtual void admit(socket_t sock) = 0;
        virtual size_t open() const = 0;
    };

private:
    bool process_and_close_socket(socket_t sock) override;
    // Serves the request whose `headBytes`-long head is waiting on `sock`;
    // true when the connection may carry another request.
    bool serveOne(socket_t sock, size_t headBytes, const std::string& peerIp, int peerPort, bool last);
    // The same for a request whose first bytes the gate has taken from the
    // socket already: `taken` holds the head and some or all of the body
    // (empty: the head is still in the socket). The rest of the body must
    // come by `readBy`.
    bool serveTaken(socket_t sock, std::string taken, size_t headBytes, const std::string& peerIp, int peerPort,
                    bool last, std::chrono::steady_clock::time_point readBy);
    friend class Gate;

    std::unique_ptr<ConnectionGate> gate_;
};

// The status code of response bytes ("HTTP/1.1 200 OK..."); 0 when they
// hold no status line.
int answerStatus(std::string_view answer);
// The body of response bytes: what follows the head (empty without one).
std::string_view answerBody(std::string_view answer);

}  // namespace platform
