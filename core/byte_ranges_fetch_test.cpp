// fetchRanges against real loopback hosts: one that serves ranges as
// cpp-httplib does (single and multipart), and hosts that refuse, coalesce,
// serve only the first range or break the connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/byte_ranges.h"
#include "core/testing/loopback_server.h"

namespace {

using core::ByteRange;
using testing_support::LoopbackServer;
using namespace std::chrono_literals;

// The fixed seed gives the same bytes in each run, so a failure at some byte offset can be
// reproduced. Random content also makes a piece stored at the wrong offset show up as a mismatch.
std::string randomBytes(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// A copy of the file being assembled from the fetched bytes.
struct Assembly {
    // Offsets index both vectors directly, so size must reach past the highest offset the callback
    // can be handed. A count of 0 in seen means the byte never arrived, and 2 means it came twice.
    explicit Assembly(size_t size) : image(size, '\0'), seen(size, 0) {}
    core::RangeBytesCallback callback() {
        // The lambda holds a pointer to this object, so the Assembly must stay in place and
        // outlive the fetch that uses the callback.
        return [this](int64_t offset, std::string_view bytes) -> core::Status {
            for (size_t i = 0; i < bytes.size(); ++i) {
                image[static_cast<size_t>(offset) + i] = bytes[i];
                ++seen[static_cast<size_t>(offset) + i];
            }
            // An empty Status means success and lets the transfer go on.
            return std::nullopt;
        };
    }
    // Every byte of `ranges` arrived once, with the file's content; no other.
    void expectExactly(const std::string& file, const std::vector<ByteRange>& ranges) const {
        // want is set to 1 rather than counted up, so adjacent or overlapping input ranges still
        // demand a single arrival per byte. Comparing it with seen catches gaps, repeats and bytes
        // nobody asked for in one pass.
        std::vector<int> want(file.size(), 0);
        for (const ByteRange& r : ranges)
            for (int64_t i = r.offset; i < r.end(); ++i) want[static_cast<size_t>(i)] = 1;
        for (size_t i = 0; i < file.size(); ++i) {
            // ASSERT leaves this function at the first wrong byte, which keeps one shifted block
            // from printing thousands of failures.
            ASSERT_EQ(seen[i], want[i]) << "byte " << i;
            if (want[i]) {
                ASSERT_EQ(image[i], file[i]) << "byte " << i;
            }
        }
    }
    std::string image;
    std::vector<int> seen;
};

// One range per block of 1000 bytes: every third block, plus a run of
// adjacent ones that must go as one range.
std::vector<ByteRange> scattered(size_t fileSize) {
    // For 300000 bytes the loop yields 100 blocks, at 0, 3000 and so on up to 297000. The two
    // entries appended out of order touch block 0 and merge with it into 0-2499, while the gap
    // 2500-2999 keeps that apart from the block at 3000. That leaves 100 ranges holding 101500
    // bytes.
    std::vector<ByteRange> out;
    for (int64_t off = 0; off + 1000 <= static_cast<int64_t>(fileSize); off += 3000) out.push_back({off, 1000});
    out.push_back({1000, 1000});
    out.push_back({2000, 500});
    return out;
}

// Parses "bytes=a-b" of a single-range request.
bool singleRange(const std::string& header, size_t& first, size_t& last) {
    // A comma means a list, which is reported as false with first and last left untouched. Both
    // ends must be present as numbers: "bytes=100-149" has its dash at 9, so the substrings are
    // "100" and "149".
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) return false;
    size_t dash = header.find('-');
    first = std::stoull(header.substr(6, dash - 6));
    last = std::stoull(header.substr(dash + 1));
    return true;
}

// cpp-httplib applies a request's Range header to whatever a handler answers;
// the hosts below answer ranges their own way, so the parsed ranges go.
void answerRangesByHand(LoopbackServer& srv) {
    srv.server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        const_cast<httplib::Request&>(req).ranges.clear();  // the server's own, non-const request
        // Unhandled lets routing go on to the test's own handler. The Range header itself is still
        // in the request, so that handler can read it.
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

// Both ends are inclusive, as in Content-Range, hence the + 1 when cutting: 100 to 149 of a
// 40000-byte file sends 50 bytes under "bytes 100-149/40000".
void serveSingle(httplib::Response& res, const std::string& file, size_t first, size_t last) {
    res.status = 206;
    res.set_header("Content-Range",
                   "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(file.size()));
    res.set_content(file.substr(first, last - first + 1), "application/octet-stream");
}

TEST(FetchRanges, ManyRangesPerRequestFromARangeServingHost) {
    const std::string file = randomBytes(300000);
    LoopbackServer srv;
    std::atomic<int> requests{0};
    // The handler runs on the server's threads while the test body reads the list from its own, so
    // both sides take this lock.
    std::mutex mu;
    std::vector<std::string> rangeHeaders;
    srv.server.Get("/data.bin", [&](const httplib::Request& req, httplib::Response& res) {
        ++requests;
        std::lock_guard<std::mutex> lock(mu);
        rangeHeaders.push_back(req.get_header_value("Range"));
        res.set_content(file, "application/octet-stream");
    });

    const auto ranges = scattered(file.size());  // 100 blocks, the first three merged into one range
    Assembly got(file.size());
    size_t travelled = 0;
    core::RangeFetchOptions options;
    // With the size given, a Content-Range whose total is not 300000 would fail the fetch, so the
    // totals are checked here as well.
    options.fileSize = static_cast<int64_t>(file.size());
    options.onBodyBytes = [&](size_t n) { travelled += n; };
    auto http = core::makeHttpClient();
    auto st = core::fetchRanges(*http, srv.url("/data.bin"), ranges, got.callback(), core::CancelToken(), options);
    ASSERT_FALSE(st) << st->text();
    got.expectExactly(file, ranges);
    EXPECT_EQ(requests.load(), 2);  // 98 ranges after merging: 64 + 34
    std::lock_guard<std::mutex> lock(mu);
    ASSERT_EQ(rangeHeaders.size(), 2u);
    EXPECT_EQ(rangeHeaders[0].rfind("bytes=0-2499,3000-3999,", 0), 0u) << rangeHeaders[0];
    // The asked ranges alone are 101500 bytes. The upper bound leaves 18500 for framing, about 185
    // bytes for each of the 100 parts.
    EXPECT_GT(travelled, size_t{98000});   // the asked bytes and the framing
    EXPECT_LT(travelled, size_t{120000});  // but nothing like the whole file
}

TEST(FetchRanges, HeaderSizeBoundSplitsRequests) {
    const std::string file = randomBytes(300000);
    LoopbackServer srv;
    std::atomic<int> requests{0};
    srv.server.Get("/data.bin", [&](const httplib::Request& req, httplib::Response& res) {
        ++requests;
        EXPECT_LE(req.get_header_value("Range").size(), 200u);
        res.set_content(file, "application/octet-stream");
    });
    const auto ranges = scattered(file.size());
    Assembly got(file.size());
    core::RangeFetchOptions options;
    options.maxHeaderBytes = 200;
    auto http = core::makeHttpClient();
    auto st = core::fetchRanges(*http, srv.url("/data.bin"), ranges, got.callback(), core::CancelToken(), options);
    ASSERT_FALSE(st) << st->text();
    got.expectExactly(file, ranges);
    // Written out with commas, the 100 ranges take about 1320 characters, and a 200-byte header
    // has 194 left after "bytes=". At least seven requests are therefore needed, where the default
    // bounds would need two.
    EXPECT_GT(requests.load(), 5);
}

// Hosts that do not do multi-range requests, each in its own way; all serve
// a single range. The fetch goes on one range per request and gets it all.
TEST(FetchRanges, HostsWithoutMultiRangeGetOneRangePerRequest) {
    const std::string file = randomBytes(40000);
    enum class Kind { WholeFileAs200, WholeFileAs206, FirstRangeOnly };
    for (Kind kind : {Kind::WholeFileAs200, Kind::WholeFileAs206, Kind::FirstRangeOnly}) {
        SCOPED_TRACE(static_cast<int>(kind));
        LoopbackServer srv;
        answerRangesByHand(srv);
        std::atomic<int> requests{0};
        srv.server.Get("/data.bin", [&](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            std::string range = req.get_header_value("Range");
            size_t first = 0, last = 0;
            if (singleRange(range, first, last)) return serveSingle(res, file, first, last);
            if (kind == Kind::WholeFileAs200) return res.set_content(file, "application/octet-stream");
            if (kind == Kind::WholeFileAs206) return serveSingle(res, file, 0, file.size() - 1);
            // Cutting the list at its first comma leaves "bytes=100-149", which singleRange can
            // parse, so this host answers the list with its first range alone.
            singleRange(range.substr(0, range.find(',')), first, last);
            serveSingle(res, file, first, last);
        });
        // The ranges are far enough apart that none merge, so four remain. They add up to 50 +
        // 1000 + 1 + 1000 = 2051 bytes, and the last one ends exactly at the end of the file.
        const std::vector<ByteRange> ranges = {{100, 50}, {5000, 1000}, {20000, 1}, {39000, 1000}};
        Assembly got(file.size());
        size_t travelled = 0;
        core::RangeFetchOptions options;
        options.onBodyBytes = [&](size_t n) { travelled += n; };
        auto http = core::makeHttpClient();
        auto st = core::fetchRanges(*http, srv.url("/data.bin"), ranges, got.callback(), core::CancelToken(), options);
        ASSERT_FALSE(st) << st->text();
        got.expectExactly(file, ranges);
        if (kind == Kind::FirstRangeOnly) {
            // One list request brought 100-149, and three single requests bring the rest. Asking
            // for the first range again would make five requests and deliver its bytes twice.
            EXPECT_EQ(requests.load(), 4);  // the refused list served the first range
            EXPECT_EQ(travelled, size_t{2051});
        } else {
            // The refused list costs one request and delivers nothing, so all four ranges follow
            // singly.
            EXPECT_EQ(requests.load(), 5);
            EXPECT_EQ(travelled, size_t{2051});  // the whole file was refused before its body
        }
    }
}

TEST(FetchRanges, HostWithoutRangesFailsClearly) {
    // The provider below reads this string by reference while the server sends, so it is declared
    // before the server and destroyed after it.
    const std::string file = randomBytes(4 << 20);
    LoopbackServer srv;
    answerRangesByHand(srv);
    std::atomic<int> requests{0};
    srv.server.Get("/data.bin", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content_provider(file.size(), "application/octet-stream",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Writing at most 64 KiB per call spreads the 4 MiB body over
                                     // many calls, so the answer can be abandoned while most of it
                                     // is still unsent.
                                     sink.write(file.data() + offset, std::min<size_t>(length, 65536));
                                     return true;
                                 });
    });
    Assembly got(file.size());
    size_t travelled = 0;
    core::RangeFetchOptions options;
    options.onBodyBytes = [&](size_t n) { travelled += n; };
    auto http = core::makeHttpClient();
    auto st = core::fetchRanges(*http, srv.url("/data.bin"), {{0, 10}, {100, 10}}, got.callback(),
                                core::CancelToken(), options);
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->has(core::kRangesNotServed)) << st->text();
    // The full text is compared to pin the order of the chain: method and URL first, then the
    // kind, then the detail.
    EXPECT_EQ(st->text(), "GET " + srv.url("/data.bin") + ": host does not serve byte ranges: HTTP 200 instead of 206");
    EXPECT_EQ(requests.load(), 2);  // the list, then one range
    // The status alone settles the refusal, so no body byte gets as far as the counter in either
    // request.
    EXPECT_EQ(travelled, 0u);
}

TEST(FetchRanges, RangeBeyondTheFileIsNotSatisfiable) {
    const std::string file = randomBytes(1000);
    LoopbackServer srv;
    // answerRangesByHand is not used here, so the library applies the Range header itself and
    // turns 2000-2009 of a 1000-byte file into a 416.
    srv.server.Get("/data.bin", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(file, "application/octet-stream");
    });
    Assembly got(5000);
    auto http = core::makeHttpClient();
    auto st = core::fetchRanges(*http, srv.url("/data.bin"), {{2000, 10}}, got.callback(), core::CancelToken());
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->has(core::kRangeNotSatisfiable)) << st->text();
}

TEST(FetchRanges, ConnectionCutMidRangeIsTruncated) {
    LoopbackServer srv;
    answerRangesByHand(srv);
    srv.server.Get("/data.bin", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 206;
        // The header matches the asked range exactly, which leaves the early end of the body as
        // the one thing that can fail.
        res.set_header("Content-Range", "bytes 0-99999/200000");
        LoopbackServer::serveCut(res, 100000, 30000);
    });
    Assembly got(200000);
    auto http = core::makeHttpClient();
    auto st = core::fetchRanges(*http, srv.url("/data.bin"), {{0, 100000}}, got.callback(), core::CancelToken());
    ASSERT_TRUE(st);
    // A broken connection must come out as the truncation kind, so callers can test for it the
    // same way as for an answer that ends early but cleanly.
    EXPECT_TRUE(st->has(core::kRangeAnswerTruncated)) << st->text();
}

TEST(FetchRanges, CancelStopsABlockedRead) {
    LoopbackServer srv;
    answerRangesByHand(srv);
    srv.server.Get("/data.bin", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 206;
        res.set_header("Content-Range", "bytes 0-9999999/10000000");
        srv.serveSlowly(res, 10000000);
    });
    Assembly got(10000000);
    core::CancelToken token;
    // Set by the fetch and polled by the cancelling thread, hence atomic.
    std::atomic<bool> started{false};
    auto http = core::makeHttpClient();
    std::thread canceller([&] {
        while (!started) std::this_thread::sleep_for(1ms);
        token.cancel();
    });
    // The first delivery releases the canceller, so the cancel lands while the body is being read
    // and not before the request is sent.
    auto onBytes = [&, inner = got.callback()](int64_t offset, std::string_view bytes) {
        started = true;
        return inner(offset, bytes);
    };
    auto st = core::fetchRanges(*http, srv.url("/data.bin"), {{0, 10000000}}, onBytes, token);
    // The join comes before the assertions because a failed ASSERT returns at once, and destroying
    // a thread that is still joinable ends the process.
    canceller.join();
    ASSERT_TRUE(st);
    EXPECT_NE(st->text().find("context canceled"), std::string::npos) << st->text();
}

TEST(FetchRanges, NothingToFetchSendsNoRequest) {
    LoopbackServer srv;
    std::atomic<int> requests{0};
    srv.server.Get("/data.bin", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content("x", "text/plain");
    });
    auto http = core::makeHttpClient();
    // The zero-length range is dropped by normalising, which leaves an empty list. That counts as
    // success without contacting the host.
    auto st = core::fetchRanges(*http, srv.url("/data.bin"), {{5, 0}}, [](int64_t, std::string_view) {
        return core::Status{};
    }, core::CancelToken());
    EXPECT_FALSE(st);
    EXPECT_EQ(requests.load(), 0);
}

}  // namespace
