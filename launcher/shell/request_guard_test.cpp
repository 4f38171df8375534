/*
 * Exercises the header checks of the request guard, first the helpers for secrets and cookies,
 * then the guard itself. The guard tests use port 4711 and tables of header lists, each with the
 * expected verdict.
 */
#include "launcher/shell/request_guard.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Only the headers are filled in, because the guard looks at nothing else in a request.
Request withHeaders(Headers h) {
    Request r;
    r.headers = std::move(h);
    return r;
}

TEST(RequestGuard, SecretsCompareWholeText) {
    EXPECT_TRUE(secretsEqual("abc123", "abc123"));
    // A shorter, a longer and an equally long but different text must each fail, so neither a
    // common prefix nor an equal length is enough.
    EXPECT_FALSE(secretsEqual("abc12", "abc123"));
    EXPECT_FALSE(secretsEqual("abc1234", "abc123"));
    EXPECT_FALSE(secretsEqual("abc124", "abc123"));
    EXPECT_FALSE(secretsEqual("", "abc123"));
    EXPECT_FALSE(secretsEqual("", ""));
}

TEST(RequestGuard, CookieValueFindsTheNamedCookie) {
    EXPECT_EQ(cookieValue("a=1; tavrin_secret=xyz; b=2", "tavrin_secret"), "xyz");
    EXPECT_EQ(cookieValue("tavrin_secret=\"q\"", "tavrin_secret"), "q");
    // The wanted name is only the tail of this cookie's name, so a plain text search would wrongly
    // find it.
    EXPECT_EQ(cookieValue("my_tavrin_secret=no", "tavrin_secret"), std::nullopt);
    EXPECT_EQ(cookieValue("", "tavrin_secret"), std::nullopt);
}

TEST(RequestGuard, UsableSecretsTravelUnchanged) {
    EXPECT_TRUE(isUsableSecret("0123456789abcdefABCDEF-._~"));
    EXPECT_FALSE(isUsableSecret(""));
    EXPECT_FALSE(isUsableSecret("has space"));
    EXPECT_FALSE(isUsableSecret("semi;colon"));
    EXPECT_FALSE(isUsableSecret("amp&rest"));
    // One character past the limit of 256.
    EXPECT_FALSE(isUsableSecret(std::string(257, 'a')));
}

// The refused cases each break one rule: no Host at all, no port, a wrong port, a foreign name, a
// name with an extra leading character, a second Host after a good one, and four Origins that are
// foreign, "null", of another scheme or of another port.
TEST(RequestGuard, OwnSiteNeedsOwnHostAndNoForeignOrigin) {
    RequestGuard guard(4711, "s3cret");
    struct Case {
        Headers headers;
        bool own;
    } cases[] = {
        {{{"Host", "127.0.0.1:4711"}}, true},
        {{{"Host", "localhost:4711"}}, true},
        {{{"host", "LOCALHOST:4711"}}, true},
        {{{"Host", "127.0.0.1:4711"}, {"Origin", "http://127.0.0.1:4711"}}, true},
        {{{"Host", "127.0.0.1:4711"}, {"Origin", "http://localhost:4711"}}, true},
        {{}, false},
        {{{"Host", "127.0.0.1"}}, false},
        {{{"Host", "127.0.0.1:4712"}}, false},
        {{{"Host", "evil.example:4711"}}, false},
        {{{"Host", "x127.0.0.1:4711"}}, false},
        {{{"Host", "127.0.0.1:4711"}, {"Host", "evil.example:4711"}}, false},
        {{{"Host", "127.0.0.1:4711"}, {"Origin", "http://evil.example"}}, false},
        {{{"Host", "127.0.0.1:4711"}, {"Origin", "null"}}, false},
        {{{"Host", "127.0.0.1:4711"}, {"Origin", "https://127.0.0.1:4711"}}, false},
        {{{"Host", "127.0.0.1:4711"}, {"Origin", "http://127.0.0.1:4712"}}, false},
    };
    for (const auto& c : cases) {
        Request r = withHeaders(c.headers);
        // The last header's value labels a failure. The empty list needs its own branch, because
        // back() on an empty vector is undefined.
        EXPECT_EQ(guard.fromOwnSite(r), c.own) << (c.headers.empty() ? "" : c.headers.back().second);
    }
}

// Two Cookie headers show that the search goes on past one without the secret. The right value
// under another cookie name does not count.
TEST(RequestGuard, SecretComesFromHeaderOrCookie) {
    RequestGuard guard(4711, "s3cret");
    struct Case {
        Headers headers;
        bool presents;
    } cases[] = {
        {{{"X-Tavrin-Secret", "s3cret"}}, true},
        {{{"x-tavrin-secret", "s3cret"}}, true},
        {{{"Cookie", "a=b; tavrin_secret=s3cret"}}, true},
        {{{"Cookie", "a=b"}, {"Cookie", "tavrin_secret=s3cret"}}, true},
        {{}, false},
        {{{"X-Tavrin-Secret", "wrong"}}, false},
        {{{"Cookie", "tavrin_secret=wrong"}}, false},
        {{{"Cookie", "other=s3cret"}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(guard.presentsSecret(withHeaders(c.headers)), c.presents);
}

}  // namespace
}  // namespace shell
