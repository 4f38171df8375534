#pragma once
// The rules of the HTTP server's waiting room (platform/http_server.h) that
// do not depend on how a system waits for sockets. Pure; thread-safe.
#include <chrono>
#include <cstddef>
#include <cstdint>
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

// What a request head says about the body that follows it.
struct BodyPlan {
    enum class Kind { None, Length, Chunked, Bad };
    Kind kind = Kind::None;
    uint64_t length = 0;  // Kind::Length: the declared Content-Length
    // Where the "Expect: 100-continue" line lies in the head (its CRLF
    // included); expectLength 0 when there is none.
    size_t expectAt = 0;
    size_t expectLength = 0;
};

inline bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

inline std::string_view trimBlanks(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

// Reads the framing headers of `head` (request line and header lines, each
// ending in CRLF, up to the blank line). A Transfer-Encoding wins over a
// Content-Length; a Content-Length that is not one decimal number, or two
// that differ, is Bad.
inline BodyPlan bodyPlanOf(std::string_view head) {
    BodyPlan plan;
    bool chunked = false, haveLength = false;
    size_t pos = head.find("\r\n");
    while (pos != std::string_view::npos && pos + 2 < head.size()) {
        size_t start = pos + 2;
        size_t end = head.find("\r\n", start);
        if (end == std::string_view::npos || end == start) break;
        std::string_view line = head.substr(start, end - start);
        pos = end;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon), value = trimBlanks(line.substr(colon + 1));
        if (sameLetters(name, "transfer-encoding")) {
            chunked = true;
        } else if (sameLetters(name, "content-length")) {
            uint64_t n = 0;
            bool digits = !value.empty() && value.size() <= 19;
            for (char ch : value) {
                digits = digits && ch >= '0' && ch <= '9';
                if (digits) n = n * 10 + static_cast<uint64_t>(ch - '0');
            }
            if (!digits || (haveLength && n != plan.length)) {
                plan.kind = BodyPlan::Kind::Bad;
                return plan;
            }
            haveLength = true;
            plan.length = n;
        } else if (sameLetters(name, "expect") && sameLetters(value, "100-continue")) {
            plan.expectAt = start;
            plan.expectLength = end + 2 - start;
        }
    }
    plan.kind = chunked ? BodyPlan::Kind::Chunked
                : haveLength && plan.length > 0 ? BodyPlan::Kind::Length
                                                : BodyPlan::Kind::None;
    return plan;
}

}  // namespace platform::gate
