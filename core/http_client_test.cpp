#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "core/http_client.h"
#include "core/testing/gzip_sample.h"
#include "core/testing/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackServer;

// Records what the client hands to a sink, in order.
class RecordingSink : public core::HttpSink {
public:
    bool onResponse(int status, const core::HttpHeaders& headers, int64_t contentLength) override {
        std::lock_guard<std::mutex> lock(mu);
        events.push_back("response");
        this->status = status;
        this->headers = headers;
        this->contentLength = contentLength;
        return true;
    }
    bool onData(const char* data, size_t size) override {
        std::lock_guard<std::mutex> lock(mu);
        if (events.empty() || events.back() != "data") events.push_back("data");
        body.append(data, size);
        firstData.store(true);
        return !abortOnData;
    }
    core::Error abortError() const override { return core::Error("sink refused the data"); }

    std::mutex mu;
    std::vector<std::string> events;
    int status = 0;
    core::HttpHeaders headers;
    int64_t contentLength = -2;
    std::string body;
    std::atomic<bool> firstData{false};
    bool abortOnData = false;
};

// Announces `total` bytes, sends `first` of them and then holds the rest back
// until the server's gate opens (teardown), so the body stays incomplete.
void serveStalledBody(LoopbackServer& srv, const std::string& path, size_t total, size_t first) {
    srv.server.Get(path, [&srv, total, first](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(total, "application/octet-stream",
                                 [&srv, first](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) {
                                         std::string chunk(first, 'x');
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                     }
                                     srv.gate().waitFor(60s);
                                     return false;  // cut the connection
                                 });
    });
}

bool waitUntil(const std::atomic<bool>& flag) {
    for (int i = 0; i < 30000 && !flag.load(); ++i) std::this_thread::sleep_for(1ms);
    return flag.load();
}

}  // namespace

TEST(HttpClient, SendsRequestAndReturnsStatusHeadersAndBody) {
    LoopbackServer srv;
    srv.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_header("X-Reply", "yes");
        res.set_content(req.get_header_value("Authorization") + "|" + req.body, "text/plain");
    });
    auto client = core::makeHttpClient();
    core::HttpRequest req{"POST", srv.url("/echo"), {{"Authorization", "Bearer abc"}}, "payload"};
    auto r = client->send(req, core::CancelToken());
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->body, "Bearer abc|payload");
    EXPECT_EQ(r->header("x-reply"), "yes");
    EXPECT_EQ(r->header("Content-Length"), "18");

    auto missing = client->send({"GET", srv.url("/nothing"), {}, {}}, core::CancelToken());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST(HttpClient, ReusesOneConnectionForRequestsOneAfterAnother) {
    LoopbackServer srv;
    std::mutex mu;
    std::vector<int> ports;  // the client's end of each request's connection
    srv.server.Get("/small", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        ports.push_back(req.remote_port);
        res.set_content("x", "application/octet-stream");
    });
    auto client = core::makeHttpClient();
    for (int i = 0; i < 3; ++i) {
        auto r = client->send({"GET", srv.url("/small"), {}, {}}, core::CancelToken());
        ASSERT_TRUE(r) << r.error().text();
    }
    std::lock_guard lock(mu);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[1], ports[0]);
    EXPECT_EQ(ports[2], ports[0]);
}

TEST(HttpClient, FollowsRedirectsAndReportsTheFinalResponse) {
    LoopbackServer srv;
    srv.server.Get("/old", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Hop", "first");
        res.set_content("this redirect's own body is not the answer", "text/plain");
        res.set_redirect("/middle", 301);
    });
    srv.server.Get("/middle", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new", 302); });
    srv.server.Get("/new", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Final", "1");
        res.set_content("arrived", "text/plain");
    });
    RecordingSink sink;
    auto r = core::makeHttpClient()->stream({"GET", srv.url("/old"), {}, {}}, core::CancelToken(), sink);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->received, 7);
    EXPECT_EQ(sink.body, "arrived");
    EXPECT_EQ(sink.events, (std::vector<std::string>{"response", "data"}));
    EXPECT_EQ(sink.contentLength, 7);
    core::HttpResponse final{200, sink.headers, {}};
    EXPECT_EQ(final.header("X-Final"), "1");
    EXPECT_EQ(final.header("X-Hop"), "");
    EXPECT_EQ(final.header("Location"), "");
}

TEST(HttpClient, StreamsABodyWithoutContentLength) {
    LoopbackServer srv;
    srv.server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 3000) {
                sink.done();
                return true;
            }
            std::string part(1000, static_cast<char>('a' + offset / 1000));
            sink.write(part.data(), part.size());
            return true;
        });
    });
    RecordingSink sink;
    auto r = core::makeHttpClient()->stream({"GET", srv.url("/chunked"), {}, {}}, core::CancelToken(), sink);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(sink.contentLength, -1);
    EXPECT_EQ(r->received, 3000);
    EXPECT_EQ(sink.body, std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c'));
    EXPECT_EQ(sink.events.front(), "response");
}

TEST(HttpClient, ConnectionCutBeforeTheAnnouncedLengthFails) {
    LoopbackServer srv;
    srv.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;
            std::string part(100, 'z');
            sink.write(part.data(), part.size());
            return true;
        });
    });
    RecordingSink sink;
    auto r = core::makeHttpClient()->stream({"GET", srv.url("/cut"), {}, {}}, core::CancelToken(), sink);
    ASSERT_FALSE(r);
    EXPECT_EQ(sink.contentLength, 1000);
    EXPECT_EQ(sink.events.front(), "response");
    EXPECT_LT(sink.body.size(), 1000u);
    EXPECT_NE(r.error().text().find(srv.url("/cut")), std::string::npos) << r.error().text();
}

TEST(HttpClient, CancellingTheTokenAbortsABlockedTransfer) {
    LoopbackServer srv;
    serveStalledBody(srv, "/slow", 1 << 20, 10);
    RecordingSink sink;
    core::CancelToken token;
    auto client = core::makeHttpClient();
    auto pending = std::async(std::launch::async, [&] {
        return client->stream({"GET", srv.url("/slow"), {}, {}}, token, sink);
    });
    ASSERT_TRUE(waitUntil(sink.firstData));
    token.cancel();
    auto r = pending.get();
    ASSERT_FALSE(r);
    // The server holds the body for a minute; only the cancellation ends it now.
    EXPECT_EQ(r.error().text(), "GET " + srv.url("/slow") + ": context canceled");
    EXPECT_EQ(sink.body, std::string(10, 'x'));
}

TEST(HttpClient, TokenDeadlineEndsATransfer) {
    LoopbackServer srv;
    serveStalledBody(srv, "/slow", 1 << 20, 10);
    srv.server.Get("/silent", [&srv](const httplib::Request&, httplib::Response& res) {
        srv.gate().waitFor(60s);
        res.set_content("late", "text/plain");
    });
    auto client = core::makeHttpClient();
    for (const char* path : {"/slow", "/silent"}) {
        auto token = core::CancelToken::withTimeout(core::CancelToken(), 300ms);
        auto r = client->send({"GET", srv.url(path), {}, {}}, token);
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.error().text(), "GET " + srv.url(path) + ": context deadline exceeded");
    }
}

TEST(HttpClient, CancelledTokenFailsBeforeConnecting) {
    core::CancelToken token;
    token.cancel();
    auto r = core::makeHttpClient()->send({"GET", "http://127.0.0.1:9/", {}, {}}, token);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "GET http://127.0.0.1:9/: context canceled");
}

TEST(HttpClient, SinkAbortEndsTheTransferWithTheSinkError) {
    LoopbackServer srv;
    srv.server.Get("/data", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(5000, 'd'), "application/octet-stream");
    });
    RecordingSink sink;
    sink.abortOnData = true;
    auto r = core::makeHttpClient()->stream({"GET", srv.url("/data"), {}, {}}, core::CancelToken(), sink);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().text().find("sink refused the data"), std::string::npos) << r.error().text();
}

TEST(HttpClient, UnreachableServerIsAnError) {
    auto r = core::makeHttpClient()->send({"GET", testing_support::deadLoopbackBase() + "/x", {}, {}},
                                          core::CancelToken());
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().text().empty());
}

TEST(HttpClient, AnswersWithoutABodyReportLengthZero) {
    LoopbackServer srv;
    srv.server.Get("/data", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(300, 'd'), "application/octet-stream");
    });
    srv.server.Get("/none", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    auto client = core::makeHttpClient();
    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    for (const Case& c : {Case{"HEAD", "/data", 200}, Case{"GET", "/none", 204}}) {
        RecordingSink sink;
        auto r = client->stream({c.method, srv.url(c.path), {}, {}}, core::CancelToken(), sink);
        ASSERT_TRUE(r) << c.method << " " << c.path << ": " << r.error().text();
        EXPECT_EQ(r->status, c.status) << c.path;
        EXPECT_EQ(r->received, 0) << c.path;
        EXPECT_EQ(sink.contentLength, 0) << c.path;
        EXPECT_EQ(sink.body, "") << c.path;
    }
}

TEST(HttpClient, CallsFromManyThreadsShareOneClient) {
    LoopbackServer srv;
    srv.server.Get(R"(/item/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("item " + req.matches[1].str(), "text/plain");
    });
    auto client = core::makeHttpClient();
    std::vector<std::future<std::string>> workers;
    for (int t = 0; t < 4; ++t)
        workers.push_back(std::async(std::launch::async, [&, t] {
            std::string faults;
            for (int i = 0; i < 10; ++i) {
                std::string n = std::to_string(t * 100 + i);
                auto r = client->send({"GET", srv.url("/item/" + n), {}, {}}, core::CancelToken());
                if (!r) faults += r.error().text() + "\n";
                else if (r->body != "item " + n) faults += "item " + n + " answered " + r->body + "\n";
            }
            return faults;
        }));
    for (auto& w : workers) EXPECT_EQ(w.get(), "");
}

TEST(HttpClient, PercentEncodedPathAndQueryArriveAsWritten) {
    LoopbackServer srv;
    std::string seen;
    srv.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req.path + "|" + req.get_param_value("v") + "|" + req.get_param_value("name");
        res.set_content("ok", "text/plain");
    });
    auto r = core::makeHttpClient()->send(
        {"GET", srv.url("/t%E1%BA%A3i/Luu%20Van%2Bx.pak?v=2&name=L%C6%B0u%20V%C3%A2n#part"), {}, {}},
        core::CancelToken());
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(seen, "/tải/Luu Van+x.pak|2|Lưu Vân");
}

// A host that compresses text when the client accepts it: a request marked
// acceptGzip asks for gzip and reads the text itself, whole or streamed; one
// not marked, or with a Range, asks for nothing and gets the stored bytes.
TEST(HttpClient, AsksForGzipOnlyWhereTheRequestSaysSoAndDecodesIt) {
    LoopbackServer srv;
    std::mutex mu;
    std::vector<std::string> accepted;  // Accept-Encoding of each request, in order
    srv.server.Get("/list.pak", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(mu);
            accepted.push_back(req.get_header_value("Accept-Encoding"));
        }
        testing_support::answerGzipWhenAccepted(req, res);
    });
    auto client = core::makeHttpClient();
    const std::string plain = testing_support::gzipSamplePlain();
    struct Case {
        core::HttpHeaders headers;
        bool acceptGzip;
        bool askedForGzip;
    };
    const Case cases[] = {
        {{}, true, true},
        {{}, false, false},
        {{{"Range", "bytes=0-"}}, true, false},
    };
    for (const auto& c : cases) {
        core::HttpRequest request{"GET", srv.url("/list.pak"), c.headers, {}, c.acceptGzip};
        auto whole = client->send(request, core::CancelToken());
        ASSERT_TRUE(whole) << whole.error().text();
        EXPECT_EQ(whole->body, plain);

        RecordingSink sink;
        auto streamed = client->stream(request, core::CancelToken(), sink);
        ASSERT_TRUE(streamed) << streamed.error().text();
        EXPECT_EQ(sink.body, plain);
        EXPECT_EQ(streamed->received, static_cast<int64_t>(plain.size()));
        std::lock_guard<std::mutex> lock(mu);
        ASSERT_EQ(accepted.size(), 2u);
        bool asked = c.askedForGzip;
#ifdef _WIN32
        // WinHTTP asks only where the system decodes (Windows 8.1 on; Wine's
        // WinHTTP does not): elsewhere the plain answer arrives, as above.
        asked = asked && accepted[0].find("gzip") != std::string::npos;
#endif
        for (const auto& value : accepted) EXPECT_EQ(value.find("gzip") != std::string::npos, asked) << value;
        accepted.clear();
        // The announced length counts the compressed bytes: not the body's.
        EXPECT_EQ(sink.contentLength, asked ? -1 : static_cast<int64_t>(plain.size()));
    }
}
