#pragma once
// Which IP addresses a server-side fetch may reach: public unicast only,
// unless private ones are explicitly allowed. Pure; thread-safe.
#include <string>

namespace media {

// True for a numeric IPv4 or IPv6 address (zone index allowed) that is not
// loopback, private, link-local, shared, multicast, reserved, unspecified or
// documentation space; IPv4-mapped IPv6 addresses are judged as IPv4.
// Anything that does not parse is not public.
bool isPublicAddress(const std::string& ip);

}  // namespace media
