#include "launcher/config/api_base.h"

#include <gtest/gtest.h>

TEST(ApiBase, IsHttpUrlNeedsHttpSchemeAndHost) {
    for (const char* ok : {"http://127.0.0.1:8080/api", "HTTPS://Portal.Example.com", "  https://h/ "})
        EXPECT_TRUE(launcher::isHTTPURL(ok)) << ok;
    for (const char* bad : {"", "ftp://h/", "https://", "http:///api", "127.0.0.1:8080/api", "https//h", "http://a b/"})
        EXPECT_FALSE(launcher::isHTTPURL(bad)) << bad;
}

TEST(ApiBase, UniqueStringsKeepsTheFirstSpellingOfEachCandidate) {
    auto out = launcher::uniqueStrings({" https://A.example/api/ ", "", "https://a.example/API", "  /  ",
                                        "http://b/api", "https://a.example/api///", "http://B/api"});
    EXPECT_EQ(out, (std::vector<std::string>{"https://A.example/api", "http://b/api"}));
}
