#pragma once
// An update host for resumed downloads: serves named files with a strong
// ETag and honours "Range: bytes=N-" with If-Range as a web server does (206
// when the validator still names the file, else 200 with the whole file).
// Faults are scripted per answer and every request is logged.
#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "integration/testing/socket_server.h"

namespace integration::testing {

class ResumeHost {
public:
    struct Request {
        std::string path;
        std::string range;    // the Range header, "" when none
        std::string ifRange;  // the If-Range header
        int status = 0;
        int64_t sent = 0;     // body bytes sent
    };

    explicit ResumeHost(std::map<std::string, std::string> files) {
        for (auto& [path, body] : files) put(path, std::move(body));
    }

    std::string url(const std::string& path = "/") const { return server_.url(path); }

    // Replaces a file; its ETag changes with it.
    void put(const std::string& path, std::string body) {
        std::lock_guard<std::mutex> lock(mu_);
        files_[path] = File{std::move(body), "\"v" + std::to_string(++versions_) + "\""};
    }
    // The next answers send this many body bytes each, then reset the
    // connection (one entry per answer, in order).
    void cutNext(std::vector<int64_t> sizes) {
        std::lock_guard<std::mutex> lock(mu_);
        cuts_.insert(cuts_.end(), sizes.begin(), sizes.end());
    }
    // Range requests get the whole file with 200, as from a host that does
    // not serve ranges.
    void ignoreRanges(bool on) { ignoreRanges_ = on; }
    // 206 answers name a total length other than the file's.
    void misstateLength(bool on) { misstateLength_ = on; }
    // Bodies go out in small pieces with pauses, until the client leaves.
    void trickle(bool on) { trickle_ = on; }
    // The ETag header is left out (the file cannot be resumed).
    void withoutValidator(bool on) { withoutValidator_ = on; }

    std::vector<Request> log() const {
        std::lock_guard<std::mutex> lock(mu_);
        return log_;
    }
    // The most answers that were being sent at one time.
    int maxConcurrent() const { return maxActive_; }
    int64_t bodyBytesSent() const {
        int64_t n = 0;
        for (const auto& r : log()) n += r.sent;
        return n;
    }

private:
    struct File {
        std::string body;
        std::string etag;
    };

    void answer(int fd, const std::string& head) {
        const int active = ++active_;
        for (int seen = maxActive_; active > seen && !maxActive_.compare_exchange_weak(seen, active);) {
        }
        serve(fd, head);
    }

    void serve(int fd, const std::string& head) {
        size_t sp = head.find(' ');
        std::string path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
        path = path.substr(0, path.find('?'));
        Request req{path, SocketServer::headerValue(head, "Range"), SocketServer::headerValue(head, "If-Range")};
        std::optional<File> file;
        std::optional<int64_t> cut;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (auto it = files_.find(path); it != files_.end()) file = it->second;
            if (!cuts_.empty()) {
                cut = cuts_.front();
                cuts_.pop_front();
            }
        }
        if (!file) {
            req.status = 404;
            record(req);
            --active_;
            SocketServer::sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            return;
        }
        const int64_t size = static_cast<int64_t>(file->body.size());
        int64_t first = 0;
        if (!req.range.empty() && !ignoreRanges_ && req.ifRange == file->etag) {
            first = std::stoll(req.range.substr(req.range.find('=') + 1));
        }
        std::string out;
        if (first > 0 && first < size) {
            req.status = 206;
            const int64_t stated = misstateLength_ ? size + 1 : size;
            out = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
                  std::to_string(size - 1) + "/" + std::to_string(stated) + "\r\n";
        } else {
            first = 0;
            req.status = 200;
            out = "HTTP/1.1 200 OK\r\n";
        }
        if (!withoutValidator_) out += "ETag: " + file->etag + "\r\n";
        out += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\nConnection: close\r\nContent-Length: " +
               std::to_string(size - first) + "\r\n\r\n";
        // Logged before anything is sent, and each piece counted before it
        // goes: the log never lags behind what the client saw.
        const size_t entry = record(req);
        std::string_view body = std::string_view(file->body).substr(static_cast<size_t>(first));
        if (cut) body = body.substr(0, static_cast<size_t>(*cut));
        // An answer stops counting as running just before its last bytes
        // go: the client cannot ask again before it has them.
        bool running = true;
        auto lastBytes = [&] {
            if (running) --active_;
            running = false;
        };
        if (body.empty()) lastBytes();
        SocketServer::sendAll(fd, out);
        const size_t piece = trickle_ ? 4096 : body.size();
        for (size_t at = 0; at < body.size() && !server_.stopping(); at += piece) {
            if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::string_view part = body.substr(at, piece);
            {
                std::lock_guard<std::mutex> lock(mu_);
                log_[entry].sent += static_cast<int64_t>(part.size());
            }
            if (at + piece >= body.size()) lastBytes();
            if (!SocketServer::sendAll(fd, part)) break;
        }
        lastBytes();
        if (cut) SocketServer::resetSoon(fd);
    }

    size_t record(const Request& r) {
        std::lock_guard<std::mutex> lock(mu_);
        log_.push_back(r);
        return log_.size() - 1;
    }

    mutable std::mutex mu_;
    std::map<std::string, File> files_;
    int versions_ = 0;
    std::deque<int64_t> cuts_;
    std::vector<Request> log_;
    std::atomic<int> active_{0}, maxActive_{0};
    std::atomic<bool> ignoreRanges_{false}, misstateLength_{false}, trickle_{false}, withoutValidator_{false};
    // Last: its threads stop before the members above go.
    SocketServer server_{[this](int fd, const std::string& h) { answer(fd, h); }};
};

}  // namespace integration::testing
