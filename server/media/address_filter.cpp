#include "server/media/address_filter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace media {

namespace {

std::optional<uint32_t> parseV4(std::string_view s) {
    auto parts = core::split(s, '.');
    if (parts.size() != 4) return std::nullopt;
    uint32_t v = 0;
    for (const auto& p : parts) {
        if (p.empty() || p.size() > 3) return std::nullopt;
        uint32_t n = 0;
        for (char c : p) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + static_cast<uint32_t>(c - '0');
        }
        if (n > 255) return std::nullopt;
        v = (v << 8) | n;
    }
    return v;
}

bool publicV4(uint32_t a) {
    auto in = [a](uint32_t net, int bits) { return bits == 0 || (a >> (32 - bits)) == (net >> (32 - bits)); };
    return !(in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0x7F000000, 8) ||
             in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0000000, 24) || in(0xC0000200, 24) ||
             in(0xC0A80000, 16) || in(0xC6120000, 15) || in(0xC6336400, 24) || in(0xCB007100, 24) ||
             in(0xE0000000, 4) || in(0xF0000000, 4));
}

std::optional<std::array<uint8_t, 16>> parseV6(std::string s) {
    if (auto pct = s.find('%'); pct != std::string::npos) s = s.substr(0, pct);
    std::vector<uint16_t> head, tail;
    bool gap = false;
    std::optional<uint32_t> v4;
    size_t i = 0;
    if (core::startsWith(s, "::")) {
        gap = true;
        i = 2;
    }
    while (i < s.size()) {
        size_t end = s.find(':', i);
        std::string group = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (group.find('.') != std::string::npos) {
            if (end != std::string::npos) return std::nullopt;
            v4 = parseV4(group);
            if (!v4) return std::nullopt;
            break;
        }
        if (group.empty() || group.size() > 4) return std::nullopt;
        uint16_t g = 0;
        for (char c : group) {
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            g = static_cast<uint16_t>(g * 16 + d);
        }
        (gap ? tail : head).push_back(g);
        if (end == std::string::npos) break;
        i = end + 1;
        if (i < s.size() && s[i] == ':') {
            if (gap) return std::nullopt;
            gap = true;
            ++i;
        }
    }
    size_t groups = head.size() + tail.size() + (v4 ? 2 : 0);
    if (groups > 8 || (!gap && groups != 8)) return std::nullopt;
    std::vector<uint16_t> all = head;
    all.resize(8 - tail.size() - (v4 ? 2 : 0), 0);
    all.insert(all.end(), tail.begin(), tail.end());
    if (v4) {
        all.push_back(static_cast<uint16_t>(*v4 >> 16));
        all.push_back(static_cast<uint16_t>(*v4 & 0xFFFF));
    }
    std::array<uint8_t, 16> out{};
    for (size_t k = 0; k < 8; ++k) {
        out[2 * k] = static_cast<uint8_t>(all[k] >> 8);
        out[2 * k + 1] = static_cast<uint8_t>(all[k] & 0xFF);
    }
    return out;
}

bool publicV6(const std::array<uint8_t, 16>& a) {
    bool zeroHead = true;
    for (int k = 0; k < 10; ++k) zeroHead = zeroHead && a[k] == 0;
    uint32_t low = (uint32_t(a[12]) << 24) | (uint32_t(a[13]) << 16) | (uint32_t(a[14]) << 8) | a[15];
    if (zeroHead && a[10] == 0xFF && a[11] == 0xFF) return publicV4(low);  // IPv4-mapped
    if (zeroHead && a[10] == 0 && a[11] == 0) return false;               // ::, ::1, IPv4-compatible
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xFF && a[3] == 0x9B) return publicV4(low);  // NAT64
    if ((a[0] & 0xFE) == 0xFC) return false;                      // unique local
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) return false;      // link-local
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0xC0) return false;      // site-local
    if (a[0] == 0xFF) return false;                               // multicast
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0D && a[3] == 0xB8) return false;  // documentation
    return true;
}

}  // namespace

bool isPublicAddress(const std::string& ip) {
    if (auto v4 = parseV4(ip)) return publicV4(*v4);
    if (ip.find(':') != std::string::npos)
        if (auto v6 = parseV6(ip)) return publicV6(*v6);
    return false;
}

}  // namespace media
