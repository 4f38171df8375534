// What an operator watches: GET /healthz and the counters at GET /metrics.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "server/test/portal_fixture.h"

namespace portal::test {
namespace {

// The value of the one sample line `series` ("name{labels}"), or -1.
double sample(const std::string& exposition, const std::string& series) {
    // The space after the name keeps a longer name from matching, and the line-start test skips
    // the HELP and TYPE lines, where the name follows "# TYPE ". The counters read here do not go
    // below zero, so -1 means the series is absent.
    size_t at = 0;
    while ((at = exposition.find(series + " ", at)) != std::string::npos) {
        if (at == 0 || exposition[at - 1] == '\n') return std::stod(exposition.substr(at + series.size() + 1));
        at += series.size();
    }
    return -1;
}

// Requests counted outside the metrics family.
double answeredOutsideMetrics(const std::string& exposition) {
    double n = 0;
    size_t at = 0;
    // The leading newline ties the match to a line start. No sample is lost by it, since the
    // exposition opens with a HELP line.
    const std::string prefix = "\ntavrin_portal_requests_total{";
    while ((at = exposition.find(prefix, at)) != std::string::npos) {
        size_t end = exposition.find('\n', at + 1);
        std::string line = exposition.substr(at + 1, end - at - 1);
        // The polls for /metrics are themselves counted, so including them would let the total
        // reach the target too early.
        if (line.find("family=\"metrics\"") == std::string::npos) n += std::stod(line.substr(line.rfind(' ') + 1));
        // Continues at the newline that ends this line, not after it, because the same newline
        // begins the match for the next line.
        at = end;
    }
    return n;
}

class ServiceTest : public PortalFixture {
protected:
    // /metrics once the `requests` answered before it are counted: a request
    // is counted after its last byte went out, so its client may ask first.
    httplib::Result metricsAfter(double requests) {
        // Polls for about five seconds at most. After that the latest answer is returned as it is,
        // so the caller's own checks show which count is short.
        for (int i = 0; i < 500; ++i) {
            auto r = get("/metrics");
            if (!r || answeredOutsideMetrics(r->body) >= requests) return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return get("/metrics");
    }
};

TEST_F(ServiceTest, MetricsCountRequestsRefusalsAndRegistrations) {
    EXPECT_EQ(send("POST", "/api/auth/login", {{"account", "demo"}, {"password", "sai-mat-khau"}})->status, 401);
    EXPECT_EQ(send("POST", "/api/admin/login", {{"username", "admin"}, {"password", "sai-mat-khau"}})->status, 401);
    EXPECT_EQ(send("POST", "/api/auth/register", {{"account", "nguoimoi"}, {"password", "matkhau-moi"}, {"email", "nguoimoi@vidu.vn"}})->status, 200);
    EXPECT_EQ(get("/api/news/latest")->status, 200);
    EXPECT_EQ(get("/api/khong-co")->status, 404);

    // Five is the number of requests sent above; change both together.
    auto r = metricsAfter(5);
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::string& m = r->body;
    EXPECT_EQ(sample(m, R"(tavrin_portal_requests_total{family="auth",status="401"})"), 1) << m;
    EXPECT_EQ(sample(m, R"(tavrin_portal_requests_total{family="auth",status="200"})"), 1);
    EXPECT_EQ(sample(m, R"(tavrin_portal_requests_total{family="admin",status="401"})"), 1);
    EXPECT_EQ(sample(m, R"(tavrin_portal_requests_total{family="news",status="200"})"), 1);
    EXPECT_EQ(sample(m, R"(tavrin_portal_requests_total{family="api_other",status="404"})"), 1);
    // One refusal from the player sign-in and one from the console: both feed the same reason.
    EXPECT_EQ(sample(m, R"(tavrin_portal_sign_in_refusals_total{reason="wrong_password"})"), 2);
    EXPECT_EQ(sample(m, R"(tavrin_portal_sign_in_refusals_total{reason="throttled"})"), 0);
    EXPECT_EQ(sample(m, "tavrin_portal_registrations_total"), 1);
    EXPECT_EQ(sample(m, "tavrin_portal_payments_credited_total"), 0);
    // This request's own connection is open.
    EXPECT_GE(sample(m, "tavrin_portal_open_connections"), 1);
    // Buckets are cumulative and end at the count.
    double last = 0;
    // The bound is formatted as the server formats it, or the label would not be found. A missing
    // bucket reads as -1 and fails the first comparison, as last starts at 0.
    for (double le : Metrics::kBuckets) {
        char bound[32];
        std::snprintf(bound, sizeof bound, "%.6g", le);
        double n = sample(m, std::string(R"(tavrin_portal_request_duration_seconds_bucket{family="auth",le=")") +
                                 bound + "\"}");
        EXPECT_GE(n, last) << bound;
        last = n;
    }
    // The failed login and the registration both belong to "auth"; latency is kept by family, not
    // by status.
    EXPECT_EQ(sample(m, R"(tavrin_portal_request_duration_seconds_bucket{family="auth",le="+Inf"})"), 2);
    EXPECT_EQ(sample(m, R"(tavrin_portal_request_duration_seconds_count{family="auth"})"), 2);
    EXPECT_LE(last, 2);
    // Every sample line is "name{labels} value" or "name value" after its TYPE.
    std::regex line(R"(^(# (HELP|TYPE) .*|[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [0-9.e+-]+)$)");
    size_t start = 0;
    while (start < m.size()) {
        size_t end = m.find('\n', start);
        // Has to stop the test here: with npos, end + 1 wraps to 0 and the loop would start over
        // without end.
        ASSERT_NE(end, std::string::npos) << "the exposition ends with a newline";
        std::string l = m.substr(start, end - start);
        EXPECT_TRUE(std::regex_match(l, line)) << l;
        start = end + 1;
    }
}

TEST_F(ServiceTest, HealthzNamesTheFailingCheck) {
    auto r = get("/healthz");
    ASSERT_EQ(r->status, 200);
    auto ok = body(r);
    EXPECT_EQ(ok["status"], "ok");
    EXPECT_EQ(ok["checks"]["database"], "ok");
    EXPECT_EQ(ok["checks"]["dataFolder"], "ok");
    // Nothing left behind by the write check.
    for (const auto& e : std::filesystem::directory_iterator(dataDir))
        EXPECT_NE(e.path().filename().string().rfind(".healthz", 0), 0u) << e.path();

    // The data folder gone (a lost mount, say): the open database still answers.
    auto moved = dataDir.string() + "-moved";
    // The check creates its file by path, so it fails once the folder has another name.
    std::filesystem::rename(dataDir, moved);
    auto bad = get("/healthz");
    // Moved back before the first assertion that can leave the test, so that later steps find the
    // folder in its place.
    std::filesystem::rename(moved, dataDir);
    ASSERT_EQ(bad->status, 503);
    auto j = body(bad);
    EXPECT_EQ(j["status"], "failing");
    EXPECT_EQ(j["checks"]["database"], "ok");
    EXPECT_EQ(j["checks"]["dataFolder"], "cannot write a file in " + dataDir.string());
}

class SeparateMetricsTest : public PortalFixture {
    // Port 0 takes any free port; metricsPort() tells which one after bind().
    void configure(PortalOptions& o) override { o.metricsListen = std::pair<std::string, int>{"127.0.0.1", 0}; }
};

TEST_F(SeparateMetricsTest, MetricsOnlyOnTheirOwnAddress) {
    // The path still falls in the "metrics" family, so this refusal is the request looked for
    // below.
    EXPECT_EQ(get("/metrics")->status, 404);
    ASSERT_GT(server->metricsPort(), 0);
    httplib::Client metrics("127.0.0.1", server->metricsPort());
    // The newlines at both ends make this a whole-line match, so a count of 10 or 12 would not
    // pass for 1. Reads from the separate listener do not disturb it: only the API server has the
    // logger that counts requests.
    const std::string counted = "\ntavrin_portal_requests_total{family=\"metrics\",status=\"404\"} 1\n";
    std::string body;
    // The 404 is counted after its answer went out, so the first read may come too early; the wait
    // is skipped only before that first try.
    for (int i = 0; i < 500 && body.find(counted) == std::string::npos; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto r = metrics.Get("/metrics");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
        body = r->body;
    }
    EXPECT_NE(body.find(counted), std::string::npos) << body;
}

}  // namespace
}  // namespace portal::test
