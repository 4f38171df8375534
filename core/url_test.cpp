/*
 * Checks URL parsing through a table of accepted and refused inputs, then the round trip through
 * toString() and the percent-encoding helpers. The refused inputs cover a bad port, a relative
 * path, a missing "//", a blank in the host and a control character.
 */
#include "core/url.h"

#include <gtest/gtest.h>

TEST(Url, ParsesComponents) {
    struct Case { const char* in; bool ok; const char* scheme; const char* host; const char* port; const char* path; const char* query; };
    for (const Case& c : std::initializer_list<Case>{
             {"HTTP://Example.com:8080/a/b?x=1#f", true, "http", "Example.com", "8080", "/a/b", "x=1"},
             {"https://[::1]:443/api", true, "https", "[::1]", "443", "/api", ""},
             {"https://drive.google.com", true, "https", "drive.google.com", "", "", ""},
             {"http://host:80x/", false, "", "", "", "", ""},
             {"/relative/path", false, "", "", "", "", ""},
             {"mailto:a@b", false, "", "", "", "", ""},
             {"http://a b/", false, "", "", "", "", ""},
             {"http://x/\n", false, "", "", "", "", ""},
         }) {
        auto u = core::parseUrl(c.in);
        ASSERT_EQ(u.has_value(), c.ok) << c.in;
        // A refused input has no parts to compare, so its empty table fields are never read.
        if (!u) continue;
        EXPECT_EQ(u->scheme, c.scheme) << c.in;
        EXPECT_EQ(u->host, c.host) << c.in;
        EXPECT_EQ(u->port, c.port) << c.in;
        EXPECT_EQ(u->path, c.path) << c.in;
        EXPECT_EQ(u->query, c.query) << c.in;
    }
}

TEST(Url, RoundTripsAndEncodes) {
    auto u = core::parseUrl("https://h.example/a%20b?q=1&r#frag");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->toString(), "https://h.example/a%20b?q=1&r#frag");
    // "ư" is two bytes in UTF-8 and each gets its own escape, while "/" stays because it is in
    // `keep`.
    EXPECT_EQ(core::percentEncode("a b/ư", "/"), "a%20b/%C6%B0");
    EXPECT_EQ(core::percentDecode("a%20b%C6%B0"), std::optional<std::string>("a b\xC6\xB0"));
    EXPECT_FALSE(core::percentDecode("bad%2"));
    EXPECT_FALSE(core::percentDecode("bad%zz"));
    // Shows both conversions in one value: "%2F" becomes "/" and "+" a blank.
    EXPECT_EQ(core::queryValue("id=abc&x=%2F+y", "x"), std::optional<std::string>("/ y"));
    EXPECT_FALSE(core::queryValue("id=abc", "x"));
}
