// A request answered from its bytes, without a connection, gets what the
// same request over a connection gets: parsing, routing, sign-in checks,
// handlers and error answers are the server's own.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/http_server.h"
#include "server/testing/portal_fixture.h"

namespace portal::test {
namespace {

using ServeBytesTest = PortalFixture;

struct Case {
    const char* method;
    const char* target;
    const char* body;  // sent as JSON unless null
    bool signedIn;
};

TEST_F(ServeBytesTest, AnswersAsAConnectionDoes) {
    const std::string player = loginPlayer();
    // Each case is answered twice by the same server, first over a connection and then from bytes,
    // so a case must not change what the second answer says. They cover plain reads, an unknown
    // route, a missing and a present sign-in, broken JSON, an array in place of an object, and a
    // field of the wrong type.
    const Case cases[] = {
        {"GET", "/api/app-config", nullptr, false},
        {"GET", "/api/news/latest?page=2&limit=1", nullptr, false},
        {"GET", "/api/no-such-route", nullptr, false},
        {"GET", "/api/user/profile", nullptr, false},
        {"GET", "/api/user/profile", nullptr, true},
        {"POST", "/api/auth/login", "{\"account\":", false},
        {"POST", "/api/auth/login", "[1,2]", false},
        {"PATCH", "/api/user/profile", "{\"email\":7}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        httplib::Headers headers;
        // The head is written by hand and stays open here: the optional lines follow, and the
        // blank line added below ends it.
        std::string request = std::string(c.method) + " " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (c.signedIn) {
            headers = auth(player);
            request += "Authorization: Bearer " + player + "\r\n";
        }
        auto http = client();
        // The length must match the body's bytes exactly; the unfinished "{\"account\":" is sent
        // as 11, so it is the JSON that is incomplete, not the request.
        if (c.body) {
            request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(std::strlen(c.body)) +
                       "\r\n\r\n" + c.body;
        } else {
            request += "\r\n";
        }
        auto overConnection = !c.body ? http.Get(c.target, headers)
                              : std::string(c.method) == "POST" ? http.Post(c.target, headers, c.body, "application/json")
                                                                : http.Patch(c.target, headers, c.body, "application/json");
        ASSERT_TRUE(overConnection);
        const std::string answer = server->serveBytes(request);
        // Status and body must agree; headers are not compared.
        EXPECT_EQ(platform::answerStatus(answer), overConnection->status) << answer;
        EXPECT_EQ(platform::answerBody(answer), overConnection->body);
    }
}

TEST_F(ServeBytesTest, BytesThatAreNoRequestGetAnError) {
    // In turn: nothing at all, control bytes, a request line without a target, a head cut off
    // inside a header, and a body of 2 bytes where 50 were announced.
    for (const char* bytes : {"", "\x16\x03\x01", "GET\r\n\r\n", "GET /api/app-config HTTP/1.1\r\nHost",
                              "POST /api/auth/login HTTP/1.1\r\nContent-Length: 50\r\n\r\n{}"}) {
        const std::string answer = server->serveBytes(bytes);
        // Either no answer or a 400 is accepted, but no other status.
        EXPECT_TRUE(answer.empty() || platform::answerStatus(answer) == 400) << answer;
    }
}

}  // namespace
}  // namespace portal::test
