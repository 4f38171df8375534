// Whom a request is counted against, from its peer and forwarding headers.
#include "server/http/client_address.h"

#include <gtest/gtest.h>

namespace portal {
namespace {

// One row of the table below: the peer and both headers go in, `client` is the address expected
// out, and `name` labels a failure.
struct AddressCase {
    const char* name;
    const char* peer;
    const char* forwardedFor;
    const char* realIp;
    const char* client;
};

TEST(ClientAddress, FromPeerAndHeaders) {
    // One single address, one IPv4 range and one IPv6 range, so the rows can cover each kind of
    // trusted peer. The assertion stops the test before a failed result is dereferenced.
    auto proxies = TrustedProxies::parse({"127.0.0.1", "10.0.0.0/8", "fd00::/8"});
    ASSERT_TRUE(proxies.ok()) << proxies.error().text();
    const AddressCase cases[] = {
        {"untrusted peer: headers ignored", "203.0.113.9", "198.51.100.1", "198.51.100.2", "203.0.113.9"},
        {"trusted peer: right-most entry", "127.0.0.1", "198.51.100.1", "", "198.51.100.1"},
        {"forged left entries skipped", "127.0.0.1", "1.1.1.1, 2.2.2.2, 198.51.100.1", "", "198.51.100.1"},
        {"trusted hops skipped", "127.0.0.1", "198.51.100.1, 10.1.2.3, 10.9.9.9", "", "198.51.100.1"},
        {"every hop trusted: the left-most", "127.0.0.1", "10.1.1.1, 10.2.2.2", "", "10.1.1.1"},
        {"X-Real-IP without X-Forwarded-For", "127.0.0.1", "", "198.51.100.7", "198.51.100.7"},
        {"X-Forwarded-For wins over X-Real-IP", "127.0.0.1", "198.51.100.1", "198.51.100.7", "198.51.100.1"},
        {"garbage ends the walk at its reporter", "127.0.0.1", "198.51.100.1, bogus, 10.0.0.5", "", "10.0.0.5"},
        {"garbage right-most: the peer", "127.0.0.1", "198.51.100.1, bogus", "", "127.0.0.1"},
        {"bad X-Real-IP: the peer", "127.0.0.1", "", "not-an-ip", "127.0.0.1"},
        {"ports and brackets dropped", "127.0.0.1", "[2001:db8::5]:443, 198.51.100.1:5000", "", "198.51.100.1"},
        {"IPv6 in canonical spelling", "127.0.0.1", "2001:DB8:0:0:0:0:0:5", "", "2001:db8::5"},
        {"IPv4-mapped peer is the IPv4 peer", "::ffff:10.0.0.1", "198.51.100.1", "", "198.51.100.1"},
        {"IPv6 proxy range", "fd12::1", "198.51.100.3", "", "198.51.100.3"},
        {"IPv6 peer outside the range", "2001:db8::1", "198.51.100.3", "", "2001:db8::1"},
        {"trusted peer without headers", "10.0.0.1", "", "", "10.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proxies->clientAddress(c.peer, c.forwardedFor, c.realIp), c.client) << c.name;
}

// A default-constructed object has no ranges, so even loopback isn't trusted and both headers are
// ignored.
TEST(ClientAddress, NoTrustedProxiesBelievesNoHeader) {
    TrustedProxies none;
    EXPECT_EQ(none.clientAddress("127.0.0.1", "198.51.100.1", "198.51.100.2"), "127.0.0.1");
}

TEST(ClientAddress, RangesParseOrNameTheBadOne) {
    struct RangeCase {
        const char* range;
        const char* inside;
        const char* outside;
    };
    const RangeCase good[] = {
        {"192.168.4.0/22", "192.168.7.255", "192.168.8.0"},
        {"0.0.0.0/0", "203.0.113.1", "::1"},
        {"127.0.0.1", "::ffff:127.0.0.1", "127.0.0.2"},
        {"2001:db8::/32", "2001:db8:ffff::1", "2001:db9::1"},
        {"::1", "::1", "::2"},
        {"10.1.2.3/8", "10.200.0.1", "11.0.0.1"},
    };
    for (const auto& c : good) {
        auto p = TrustedProxies::parse({c.range});
        ASSERT_TRUE(p.ok()) << c.range;
        EXPECT_TRUE(p->trusts(c.inside)) << c.range << " " << c.inside;
        EXPECT_FALSE(p->trusts(c.outside)) << c.range << " " << c.outside;
    }
    // Prefixes too long for their family, a missing or negative prefix, a short address, a host
    // name and an empty entry must all be refused.
    for (const char* bad : {"10.0.0.0/33", "::/129", "10.0.0/8", "host.example", "10.0.0.0/", "10.0.0.0/-1", ""}) {
        // A good entry comes first, so the test also proves that the message quotes the entry that
        // failed and not just the first one.
        auto p = TrustedProxies::parse({"127.0.0.1", bad});
        ASSERT_FALSE(p.ok()) << bad;
        EXPECT_EQ(p.error().text(), std::string("not an address or CIDR range: \"") + bad + "\"");
    }
}

TEST(ClientAddress, RangeListSplitsOnCommas) {
    // Covers blanks around entries, a blank entry between commas and a trailing comma; only the
    // two real ranges survive, in their order.
    EXPECT_EQ(splitRangeList(" 10.0.0.0/8, ,::1,"), (std::vector<std::string>{"10.0.0.0/8", "::1"}));
}

}  // namespace
}  // namespace portal
