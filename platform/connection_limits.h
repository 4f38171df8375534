#pragma once
// How many connections an HTTP server keeps, and how long a connection may
// take to send its request head (see platform/http_server.h).
#include <chrono>
#include <cstddef>

namespace platform {

struct ConnectionLimits {
    // Connections open at once, from all addresses and from one; past either
    // cap a new connection is answered 503 and closed.
    size_t maxConnections = 1024;
    size_t maxPerAddress = 256;
    // From the accept (or the end of the previous answer on a kept-alive
    // connection) to the last byte of the request head, however slowly the
    // bytes come; past it the connection is answered 408 and closed.
    std::chrono::milliseconds headTimeout{10000};
    // From the same start to the last byte of the request body: a body that
    // has not all come by then is answered 408 and the connection closed.
    // Counted against the caps above all the while.
    std::chrono::milliseconds requestTimeout{60000};
    // A body up to this long is gathered while the connection waits and the
    // request goes to a worker whole; of a longer one, this much, and the
    // worker reads the rest before requestTimeout. A declared length over the
    // server's payload limit is answered 413 before any of it is read.
    size_t gatherBodyBytes = 1024 * 1024;
    // Body bytes gathered at once over all waiting connections; a body that
    // would pass it is answered 503.
    size_t gatherTotalBytes = 128 * 1024 * 1024;
    // A longer request head is answered 431 and closed.
    size_t maxHeadBytes = 64 * 1024;
    // Requests served on one connection before it is closed.
    size_t maxRequestsPerConnection = 100;
};

}  // namespace platform
