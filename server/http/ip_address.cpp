/*
 * Turns address text into 16 bytes and back, and tests whether an address lies in a range. parseIp
 * tries the dotted form first and puts it behind the IPv4-mapped prefix, so both families share
 * one layout and IpRange needs a single comparison. formatIp recognises that prefix and prints the
 * dotted form again. Nothing here keeps state between calls.
 */
#include "server/http/ip_address.h"

#include <algorithm>
#include <vector>

#include "core/text.h"

namespace portal {

std::optional<uint32_t> parseV4(std::string_view s) {
    auto parts = core::split(s, '.');
    if (parts.size() != 4) return std::nullopt;
    uint32_t v = 0;
    for (const auto& p : parts) {
        // Three digits at most keep n at 999 or less, so it cannot overflow before the check
        // against 255.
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

std::optional<std::array<uint8_t, 16>> parseV6(std::string s) {
    if (auto pct = s.find('%'); pct != std::string::npos) s = s.substr(0, pct);
    // head takes the groups before "::" and tail those after it. "2001:db8::1" gives two in head
    // and one in tail, leaving five zero groups to fill in between.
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
            // An embedded IPv4 address is accepted only as the last part; it stands for two
            // groups.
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
            // A second "::" is refused, since the lengths of the two zero runs could not be told
            // apart.
            if (gap) return std::nullopt;
            gap = true;
            ++i;
        }
    }
    size_t groups = head.size() + tail.size() + (v4 ? 2 : 0);
    // Without "::" all eight groups must be written out. The limit of eight also keeps the
    // unsigned subtraction in the resize below from wrapping and the resize from cutting head
    // short.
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

namespace {
constexpr IpBytes kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

bool isMapped(const IpBytes& a) {
    for (size_t k = 0; k < 12; ++k)
        if (a[k] != kMappedPrefix[k]) return false;
    return true;
}
}  // namespace

std::optional<IpBytes> parseIp(const std::string& text) {
    if (auto v4 = parseV4(text)) {
        IpBytes out = kMappedPrefix;
        for (int k = 0; k < 4; ++k) out[12 + k] = static_cast<uint8_t>(*v4 >> (24 - 8 * k));
        return out;
    }
    if (text.find(':') == std::string::npos) return std::nullopt;
    return parseV6(text);
}

std::string formatIp(const IpBytes& a) {
    if (isMapped(a))
        return std::to_string(a[12]) + "." + std::to_string(a[13]) + "." + std::to_string(a[14]) + "." +
               std::to_string(a[15]);
    uint16_t g[8];
    for (int k = 0; k < 8; ++k) g[k] = static_cast<uint16_t>((a[2 * k] << 8) | a[2 * k + 1]);
    // The longest run of two or more zero groups becomes "::" (the first such run on a tie).
    int bestAt = -1, bestLen = 1;
    for (int k = 0; k < 8;) {
        int n = 0;
        while (k + n < 8 && g[k + n] == 0) ++n;
        if (n > bestLen) bestAt = k, bestLen = n;
        k += n ? n : 1;
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int k = 0; k < 8; ++k) {
        if (k == bestAt) {
            out += "::";
            // Together with the loop's own increment this skips the whole run. For
            // 2001:db8:0:0:0:0:0:1 the run starts at 2 with length 5, so k becomes 6, then 7, and
            // "1" follows the "::" directly.
            k += bestLen - 1;
            continue;
        }
        if (!out.empty() && out.back() != ':') out += ':';
        std::string h;
        // Digits are put in from the lowest up, without leading zeros; the h.empty() test makes a
        // zero group still print "0".
        for (uint16_t v = g[k]; v || h.empty(); v >>= 4) h.insert(h.begin(), hex[v & 0xF]);
        out += h;
    }
    return out;
}

std::optional<IpRange> IpRange::parse(const std::string& cidr) {
    std::string text = core::trim(cidr);
    auto slash = text.find('/');
    auto ip = parseIp(text.substr(0, slash));
    if (!ip) return std::nullopt;
    bool v4 = isMapped(*ip) && text.find(':') == std::string::npos;
    int max = v4 ? 32 : 128;
    int bits = max;
    if (slash != std::string::npos) {
        std::string n = text.substr(slash + 1);
        // At most three digits reach std::stoi, so it cannot throw.
        if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        bits = std::stoi(n);
        if (bits > max) return std::nullopt;
    }
    IpRange r;
    r.bits_ = v4 ? bits + 96 : bits;
    r.net_ = *ip;
    for (int k = 0; k < 16; ++k) {
        int keep = std::clamp(r.bits_ - 8 * k, 0, 8);
        r.net_[k] &= static_cast<uint8_t>(0xFF00 >> keep);
    }
    return r;
}

bool IpRange::contains(const IpBytes& ip) const {
    for (int k = 0; k < 16; ++k) {
        int keep = std::clamp(bits_ - 8 * k, 0, 8);
        // The prefix is used up and all bytes before this one matched.
        if (keep == 0) return true;
        if ((ip[k] & static_cast<uint8_t>(0xFF00 >> keep)) != net_[k]) return false;
    }
    return true;
}

}  // namespace portal
