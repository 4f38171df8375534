#pragma once
// Numeric IP addresses as text: parsing, ranges (CIDR) and one canonical
// spelling. Pure; thread-safe.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace portal {

// Dotted-quad IPv4 ("192.0.2.7"), exactly four decimal parts.
std::optional<uint32_t> parseV4(std::string_view s);
// IPv6 in any RFC 4291 text form, with an optional embedded IPv4 tail and
// zone index (dropped).
std::optional<std::array<uint8_t, 16>> parseV6(std::string s);

// An IPv4 or IPv6 address as 16 bytes; IPv4 as its IPv4-mapped IPv6 form, so
// "192.0.2.7" and "::ffff:192.0.2.7" are the same address.
using IpBytes = std::array<uint8_t, 16>;
std::optional<IpBytes> parseIp(const std::string& text);
// "192.0.2.7" for IPv4 (and IPv4-mapped), lower-case compressed IPv6 else.
std::string formatIp(const IpBytes& ip);

// An address range such as "10.0.0.0/8", "2001:db8::/32" or one address
// ("127.0.0.1" = "/32", "::1" = "/128").
class IpRange {
public:
    static std::optional<IpRange> parse(const std::string& cidr);
    bool contains(const IpBytes& ip) const;

private:
    IpBytes net_{};
    int bits_ = 0;  // of the 128
};

}  // namespace portal
