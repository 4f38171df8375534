/*
 * Gives tests a bare TCP connection to a port on the local machine, with no protocol on top.
 * Opening starts Winsock, connects over IPv4 loopback and wraps the socket in an object that
 * closes it when destroyed. Sending and reading then work on that one socket and block the caller.
 */
#include "platform/testing/raw_connection.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace platform::testing {

namespace {

std::string socketError(const char* what) { return std::string(what) + ": WSA error " + std::to_string(WSAGetLastError()); }

bool startWinsock() {
    // The static runs the startup once per process, even with several threads arriving together,
    // and later calls get the remembered outcome.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET handleOf(std::intptr_t fd) { return static_cast<SOCKET>(fd); }

}  // namespace

core::Result<std::unique_ptr<RawConnection>> RawConnection::open(int port) {
    if (!startWinsock()) return core::Error(socketError("WSAStartup"));
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return core::Error(socketError("socket"));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // The text is built before the socket is closed, because closing can replace the last
        // error code.
        auto error = socketError("connect");
        ::closesocket(s);
        return core::Error(error);
    }
    return std::unique_ptr<RawConnection>(new RawConnection(static_cast<std::intptr_t>(s)));
}

RawConnection::~RawConnection() { ::closesocket(handleOf(fd_)); }

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        int n = ::send(handleOf(fd_), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (n <= 0) return false;
        // The system may take fewer bytes than offered: if 4 of 10 are accepted, the next pass
        // sends the remaining 6.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string RawConnection::readUntilClosed(std::chrono::milliseconds patience, bool* closed) {
    std::string out;
    // One deadline covers the whole read, so arriving data does not extend it. With a patience of
    // 500 ms and 200 ms used, the next poll waits at most 300 ms.
    auto deadline = std::chrono::steady_clock::now() + patience;
    if (closed) *closed = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return out;
        WSAPOLLFD p{handleOf(fd_), POLLRDNORM, 0};
        int r = ::WSAPoll(&p, 1, static_cast<int>(left.count()));
        // On a timeout or a failed poll the caller gets what has arrived so far, with closed still
        // false.
        if (r <= 0) return out;
        char buf[4096];
        int n = ::recv(handleOf(fd_), buf, sizeof(buf), 0);
        if (n <= 0) {
            // A reset is a close too.
            if (closed) *closed = true;
            return out;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace platform::testing
