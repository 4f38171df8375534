#pragma once
// A loopback host (a process of its own) serving one large file whose bytes
// are computed from their offset, so no disk holds it: "/big.bin" with a
// fixed ETag, byte ranges served by the HTTP library. With drop offsets, the
// first answer that reaches each offset stops there and closes the
// connection (each offset drops once).
#include <httplib.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <set>

#include "bench/loopback_host.h"

namespace bench {

inline char patternByte(uint64_t offset) {
    uint64_t x = offset / 8 * 0x9E3779B97F4A7C15ull + 7;
    x ^= x >> 29;
    return static_cast<char>(x >> (8 * (offset % 8)));
}

// The host mode: serves `size` bytes, dropping once at each of `drops`.
inline int servePattern(uint64_t size, std::vector<uint64_t> drops, const std::string& portFile) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    auto pending = std::make_shared<std::set<uint64_t>>(drops.begin(), drops.end());
    auto mu = std::make_shared<std::mutex>();
    server.Get("/big.bin", [=](const httplib::Request&, httplib::Response& res) {
        res.set_header("ETag", "\"pattern-1\"");
        res.set_content_provider(size, "application/octet-stream",
                                 [=](size_t offset, size_t length, httplib::DataSink& sink) {
                                     uint64_t end = offset + std::min<uint64_t>(length, 256 * 1024);
                                     bool drop = false;
                                     {
                                         std::lock_guard<std::mutex> lock(*mu);
                                         auto it = pending->upper_bound(offset);
                                         if (it != pending->end() && *it < end) {
                                             end = *it;
                                             pending->erase(it);
                                             drop = true;
                                         }
                                     }
                                     std::string piece(end - offset, '\0');
                                     for (uint64_t i = 0; i < piece.size(); ++i) piece[i] = patternByte(offset + i);
                                     if (!piece.empty()) sink.write(piece.data(), piece.size());
                                     return !drop;  // false closes the connection mid-body
                                 });
    });
    return listenUntilQuit(server, portFile);
}

// Whether `file` holds exactly the pattern's first `size` bytes.
inline bool holdsPattern(const fs::path& file, uint64_t size) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buf(1 << 20);
    uint64_t at = 0;
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        for (std::streamsize i = 0; i < in.gcount(); ++i, ++at)
            if (buf[size_t(i)] != patternByte(at)) return false;
    }
    return at == size;
}

}  // namespace bench
