#include "core/http_wire.h"

#include <gtest/gtest.h>

TEST(HttpWire, HeaderLinesWithFoldingAndWithoutColons) {
    core::HttpHeaders headers;
    for (const char* line : {"Content-Type:  text/plain \r\n", "X-Long: first\r\n", "\t second part\r\n",
                             "no colon here\r\n", "X-Empty:\r\n", "", " orphan continuation"})
        core::appendHeaderLine(headers, line);
    EXPECT_EQ(headers, (core::HttpHeaders{{"Content-Type", "text/plain"},
                                          {"X-Long", "first second part"},
                                          {"X-Empty", " orphan continuation"}}));
}

TEST(HttpWire, AnnouncedLength) {
    struct Case {
        core::HttpHeaders headers;
        int64_t want;
    };
    const Case cases[] = {
        {{{"Content-Length", "1000"}}, 1000},
        {{{"content-length", " 0 "}}, 0},
        {{{"Content-Length", "5"}, {"Content-Length", "7"}}, 7},
        {{{"Content-Length", "12"}, {"Transfer-Encoding", "chunked"}}, -1},
        {{{"Content-Length", "-3"}}, -1},
        {{{"Content-Length", "12abc"}}, -1},
        {{{"Content-Length", ""}}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(core::announcedLength(c.headers), c.want);
    EXPECT_TRUE(core::responseHasNoBody(true, 200));
    for (int status : {100, 204, 304}) EXPECT_TRUE(core::responseHasNoBody(false, status)) << status;
    for (int status : {200, 206, 301, 404}) EXPECT_FALSE(core::responseHasNoBody(false, status)) << status;
}

TEST(HttpWire, RequestHeadersThatCannotBeSent) {
    EXPECT_FALSE(core::checkRequestHeaders({{"Authorization", "Bearer x"}, {"X-Empty", ""}}));
    for (const core::HttpHeaders& bad : {core::HttpHeaders{{"X-A", "1"}, {"Bad:Name", "v"}},
                                         core::HttpHeaders{{"Bad\nName", "v"}},
                                         core::HttpHeaders{{"X-A", "a\rb"}}}) {
        auto err = core::checkRequestHeaders(bad);
        ASSERT_TRUE(err);
        EXPECT_EQ(err->text(), "invalid request header " + bad.back().first);
    }
}
