#pragma once
// An update host that serves named files, whole or by byte ranges (one range
// as a single 206, several as multipart/byteranges), with one scripted fault
// applied to every Range request. Requests without Range are always served
// whole and well, so a launcher that falls back to the whole file gets it.
// It counts what it was asked and the body bytes it sent per file.
#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "integration/testing/socket_server.h"

namespace integration::testing {

enum class RangeFault {
    None,            // 206 answers as a web server gives them
    ResetMidRange,   // the 206 head and half its body, then a TCP reset
    TruncatedRange,  // the 206 head and half its body, then a clean close
    WholeFile,       // 200 with the whole file instead of 206
};

class RangeHost {
public:
    RangeHost(RangeFault fault, std::map<std::string, std::string> files) : fault_(fault), files_(std::move(files)) {}

    std::string url(const std::string& path = "/") const { return server_.url(path); }

    struct Counts {
        int rangeRequests = 0;
        int wholeRequests = 0;
        int64_t rangeBodyBytes = 0;  // body bytes sent in answers to Range requests
        int64_t wholeBodyBytes = 0;  // and in whole-file answers
    };
    Counts counts(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = counts_.find(path);
        return it == counts_.end() ? Counts{} : it->second;
    }

private:
    // "bytes=a-b,c-d" as the launcher sends it: [first, last] pairs.
    static std::vector<std::pair<size_t, size_t>> parseRanges(const std::string& value, size_t size) {
        std::vector<std::pair<size_t, size_t>> out;
        size_t at = value.find('=') + 1;
        while (at < value.size()) {
            size_t comma = value.find(',', at);
            std::string spec = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            size_t dash = spec.find('-');
            size_t first = std::stoull(spec.substr(0, dash));
            size_t last = dash + 1 < spec.size() ? std::stoull(spec.substr(dash + 1)) : size - 1;
            out.emplace_back(first, std::min(last, size - 1));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        return out;
    }

    void send(int fd, const std::string& path, bool forRange, const std::string& head, const std::string& body,
              bool cut) {
        SocketServer::sendAll(fd, head);
        std::string_view sent = cut ? std::string_view(body).substr(0, body.size() / 2) : std::string_view(body);
        // Counted before sending: what the client can have received at most.
        {
            std::lock_guard<std::mutex> lock(mu_);
            (forRange ? counts_[path].rangeBodyBytes : counts_[path].wholeBodyBytes) += static_cast<int64_t>(sent.size());
        }
        SocketServer::sendAll(fd, sent);
    }

    void answer(int fd, const std::string& head) {
        size_t sp = head.find(' ');
        std::string path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
        path = path.substr(0, path.find('?'));
        auto file = files_.find(path);
        if (file == files_.end()) {
            SocketServer::sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            return;
        }
        const std::string& content = file->second;
        const std::string range = SocketServer::headerValue(head, "Range");
        {
            std::lock_guard<std::mutex> lock(mu_);
            ++(range.empty() ? counts_[path].wholeRequests : counts_[path].rangeRequests);
        }
        const std::string common = "Connection: close\r\nAccept-Ranges: bytes\r\n";
        if (range.empty() || fault_ == RangeFault::WholeFile) {
            send(fd, path, !range.empty(),
                 "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + common +
                     "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n",
                 content, false);
            return;
        }
        auto ranges = parseRanges(range, content.size());
        auto contentRange = [&](std::pair<size_t, size_t> r) {
            return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.second) + "/" + std::to_string(content.size());
        };
        std::string responseHead = "HTTP/1.1 206 Partial Content\r\n" + common;
        std::string body;
        if (ranges.size() == 1) {
            responseHead += "Content-Type: application/octet-stream\r\nContent-Range: " + contentRange(ranges[0]) + "\r\n";
            body = content.substr(ranges[0].first, ranges[0].second - ranges[0].first + 1);
        } else {
            const std::string boundary = "3d6b6a416f9b5";
            responseHead += "Content-Type: multipart/byteranges; boundary=" + boundary + "\r\n";
            for (auto r : ranges)
                body += "\r\n--" + boundary + "\r\nContent-Type: application/octet-stream\r\nContent-Range: " +
                        contentRange(r) + "\r\n\r\n" + content.substr(r.first, r.second - r.first + 1);
            body += "\r\n--" + boundary + "--\r\n";
        }
        responseHead += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        const bool cut = fault_ == RangeFault::ResetMidRange || fault_ == RangeFault::TruncatedRange;
        send(fd, path, true, responseHead, body, cut);
        if (fault_ == RangeFault::ResetMidRange) SocketServer::resetSoon(fd);
        if (fault_ == RangeFault::TruncatedRange) ::shutdown(fd, SHUT_WR);
    }

    const RangeFault fault_;
    const std::map<std::string, std::string> files_;
    mutable std::mutex mu_;
    std::map<std::string, Counts> counts_;
    // Last: its threads stop before the members above go.
    SocketServer server_{[this](int fd, const std::string& h) { answer(fd, h); }};
};

}  // namespace integration::testing
