#pragma once
// Who a request comes from when the server may sit behind reverse proxies.
//
// Only a connection from a trusted proxy may name the client: then the
// client is the right-most X-Forwarded-For entry that is not itself a trusted
// proxy (each proxy appends the address it saw, so entries left of an
// untrusted one are the client's own words), else X-Real-IP. From any other
// peer both headers are ignored and the client is the peer. An unparsable
// entry ends the walk: the client is then the hop that reported it.
//
// Addresses come back in one spelling (formatIp), so "::ffff:10.0.0.1" and
// "10.0.0.1" count as one client. Immutable after parse; thread-safe.
#include <string>
#include <vector>

#include "core/error.h"
#include "server/http/ip_address.h"

namespace httplib {
struct Request;
}

namespace portal {

class TrustedProxies {
public:
    TrustedProxies() = default;
    // Each entry a CIDR range or one address; an Error names the first bad one.
    static core::Result<TrustedProxies> parse(const std::vector<std::string>& ranges);

    bool empty() const { return ranges_.empty(); }
    bool trusts(const std::string& ip) const;

    // The client address of a request from `peer` carrying these headers
    // (empty when absent).
    std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                              const std::string& realIp) const;
    std::string clientAddress(const httplib::Request& req) const;
    // True when a trusted proxy says the client reached it over https.
    bool forwardedHttps(const httplib::Request& req) const;

private:
    bool trusts(const IpBytes& ip) const;
    std::vector<IpRange> ranges_;
};

// "a, b" for the command line and environment: the comma-separated list
// split and trimmed, empty parts dropped.
std::vector<std::string> splitRangeList(const std::string& list);

}  // namespace portal
