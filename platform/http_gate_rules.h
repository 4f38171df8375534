#pragma once
// The rules of the HTTP server's waiting room (platform/http_server.h) that
// do not depend on how a system waits for sockets. Pure; thread-safe.
#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace platform::gate {

// Refused connections whose answer is still being delivered; past this many
// they are closed outright.
inline constexpr size_t kMaxDraining = 1024;
// How long a refused connection may take to read its answer.
inline constexpr std::chrono::seconds kDrainTime{2};
// Longest method name looked at when telling a request from other bytes.
inline constexpr size_t kMaxMethodBytes = 16;

inline int toMillis(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// Whether the bytes so far can begin a request line: a method of capital
// letters, then a space.
inline bool startsLikeARequest(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size() && i <= kMaxMethodBytes; ++i) {
        char ch = bytes[i];
        if (ch == ' ') return i > 0;
        if (ch < 'A' || ch > 'Z') return false;
    }
    return bytes.size() <= kMaxMethodBytes;
}

// The whole answer sent to a connection refused with `status`.
inline std::string shortAnswer(const char* status) {
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace platform::gate
