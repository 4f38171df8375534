/*
 * Decides whether a numeric address is public by testing it against fixed blocks of the address
 * space. Text is tried as IPv4 first and, if it holds a colon, as IPv6. IPv6 forms that carry an
 * IPv4 address in their last four bytes go back through the IPv4 test.
 */
#include "server/media/address_filter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/http/ip_address.h"

namespace media {

using portal::parseV4;
using portal::parseV6;

namespace {

bool publicV4(uint32_t a) {
    auto in = [a](uint32_t net, int bits) { return bits == 0 || (a >> (32 - bits)) == (net >> (32 - bits)); };
    return !(in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0x7F000000, 8) ||
             in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0000000, 24) || in(0xC0000200, 24) ||
             in(0xC0A80000, 16) || in(0xC6120000, 15) || in(0xC6336400, 24) || in(0xCB007100, 24) ||
             in(0xE0000000, 4) || in(0xF0000000, 4));
}

bool publicV6(const std::array<uint8_t, 16>& a) {
    bool zeroHead = true;
    for (int k = 0; k < 10; ++k) zeroHead = zeroHead && a[k] == 0;
    uint32_t low = (uint32_t(a[12]) << 24) | (uint32_t(a[13]) << 16) | (uint32_t(a[14]) << 8) | a[15];
    if (zeroHead && a[10] == 0xFF && a[11] == 0xFF) return publicV4(low);  // IPv4-mapped
    if (zeroHead && a[10] == 0 && a[11] == 0) return false;               // ::, ::1, IPv4-compatible
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xFF && a[3] == 0x9B) return publicV4(low);  // NAT64
    // The mask drops the lowest bit, so first bytes 0xFC and 0xFD both match.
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
