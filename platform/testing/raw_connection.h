#pragma once
// A plain TCP connection to a local server, for tests that must misbehave
// the way no HTTP client library lets them: half a request, a trickle of
// header lines, bytes that are not HTTP, or nothing at all.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace platform::testing {

class RawConnection {
public:
    // Connects to 127.0.0.1:`port`.
    static core::Result<std::unique_ptr<RawConnection>> open(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False when the server has closed or reset the connection.
    bool send(std::string_view bytes);
    // What the server sends until it closes the connection or `patience`
    // passes; `closed` tells which.
    std::string readUntilClosed(std::chrono::milliseconds patience, bool* closed = nullptr);

private:
    // A file descriptor, or a SOCKET on Windows.
    explicit RawConnection(std::intptr_t fd) : fd_(fd) {}
    std::intptr_t fd_;
};

}  // namespace platform::testing
