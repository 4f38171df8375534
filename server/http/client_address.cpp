/*
 * Works out which address a request counts against, and whether it came over https, from the peer
 * and its proxy headers. TrustedProxies::parse builds the list of ranges; the trusts overloads
 * test an address against it, and both clientAddress and forwardedHttps consult them before
 * believing a header.
 */
#include "server/http/client_address.h"

#include <httplib.h>

#include "core/text.h"

namespace portal {

namespace {

// "192.0.2.7", "192.0.2.7:5678", "[2001:db8::1]" or "[2001:db8::1]:443".
std::optional<IpBytes> parseHop(std::string hop) {
    hop = core::trim(hop);
    if (!hop.empty() && hop.front() == '[') {
        // Whatever follows the closing bracket, such as ":443", is ignored.
        auto close = hop.find(']');
        if (close == std::string::npos) return std::nullopt;
        return parseIp(hop.substr(1, close - 1));
    }
    // Exactly one colon means IPv4 with a port. Two or more mean a bare IPv6 address, where
    // cutting at the first would destroy it.
    if (auto colon = hop.find(':'); colon != std::string::npos && hop.find(':', colon + 1) == std::string::npos)
        hop = hop.substr(0, colon);
    return parseIp(hop);
}

}  // namespace

core::Result<TrustedProxies> TrustedProxies::parse(const std::vector<std::string>& ranges) {
    TrustedProxies out;
    for (const auto& r : ranges) {
        auto range = IpRange::parse(r);
        if (!range) return core::Error("not an address or CIDR range: \"" + r + "\"");
        out.ranges_.push_back(*range);
    }
    return out;
}

bool TrustedProxies::trusts(const IpBytes& ip) const {
    for (const auto& r : ranges_)
        if (r.contains(ip)) return true;
    return false;
}

bool TrustedProxies::trusts(const std::string& ip) const {
    auto parsed = parseIp(ip);
    return parsed && trusts(*parsed);
}

std::string TrustedProxies::clientAddress(const std::string& peer, const std::string& forwardedFor,
                                          const std::string& realIp) const {
    auto peerIp = parseIp(peer);
    // A peer that isn't an IP address can't match a range, so it is returned as it stands and the
    // headers are ignored.
    if (!peerIp) return peer;
    IpBytes client = *peerIp;
    if (!trusts(client)) return formatIp(client);
    if (!core::isBlank(forwardedFor)) {
        auto hops = core::split(forwardedFor, ',');
        for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
            auto ip = parseHop(*hop);
            if (!ip) break;
            client = *ip;
            if (!trusts(client)) break;
        }
        return formatIp(client);
    }
    // Reached only when X-Forwarded-For is blank; an unparsable X-Real-IP falls back to the peer.
    if (auto ip = parseHop(realIp)) return formatIp(*ip);
    return formatIp(client);
}

std::string TrustedProxies::clientAddress(const httplib::Request& req) const {
    if (ranges_.empty()) return req.remote_addr;
    return clientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"),
                         req.get_header_value("X-Real-IP"));
}

bool TrustedProxies::forwardedHttps(const httplib::Request& req) const {
    // Any other peer could simply claim https, so its header isn't read.
    if (!trusts(req.remote_addr)) return false;
    // A chain of proxies lists one scheme per hop; the first is the client's.
    auto schemes = core::split(req.get_header_value("X-Forwarded-Proto"), ',');
    return !schemes.empty() && core::iequals(core::trim(schemes.front()), "https");
}

std::vector<std::string> splitRangeList(const std::string& list) {
    std::vector<std::string> out;
    for (const auto& part : core::split(list, ','))
        if (auto t = core::trim(part); !t.empty()) out.push_back(t);
    return out;
}

}  // namespace portal
