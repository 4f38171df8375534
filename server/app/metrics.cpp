/*
 * Turns finished requests and account events into counters, and the counters into Prometheus text.
 * requestServed() reduces the path to a family with familyOf() before anything is stored, so raw
 * paths never become map keys. The other recorders each add to plain totals. Recorders and
 * render() take the same mutex, so a scrape sees every counter at one moment. Histogram buckets
 * are stored separately and summed only while rendering.
 */
#include "server/app/metrics.h"

#include <cstdio>

namespace portal {

namespace {

// A match must end at a segment boundary: "/api/news/latest" and "/api/news?page=2" are under
// "/api/news", "/api/newsletter" is not. A path shorter than the prefix fails the first
// comparison, so the index below stays in range.
bool under(std::string_view path, std::string_view prefix) {
    if (path.substr(0, prefix.size()) != prefix) return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/' || path[prefix.size()] == '?';
}

// Six significant digits keep the bucket bounds short ("0.005", "2.5", "10"), but round a large
// sum: 1234567.8 becomes "1.23457e+06".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

}  // namespace

std::string_view Metrics::familyOf(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kFamilies[] = {
        {"/api/auth", "auth"},
        {"/api/admin", "admin"},
        {"/api/news", "news"},
        {"/api/payment", "payment"},
        {"/api/payments", "payment"},
        {"/api/client-update", "update"},
        {"/api/web-setting", "settings"},
        {"/api/app-config", "settings"},
        {"/api/user", "user"},
        {"/uploads", "uploads"},
        {"/healthz", "health"},
        {"/metrics", "metrics"},
    };
    // The first match wins, yet order does not matter here, as no listed prefix lies under
    // another. "/api" would cover most of them, so it is tried only after the table.
    for (const auto& [prefix, family] : kFamilies)
        if (under(path, prefix)) return family;
    return under(path, "/api") ? "api_other" : "other";
}

void Metrics::requestServed(std::string_view path, int status, std::optional<double> seconds) {
    std::string family(familyOf(path));
    std::lock_guard lock(mu_);
    ++requests_[{family, status}];
    // A request without a known start is counted by status but left out of the histogram, whose
    // count can therefore be lower than the request total.
    if (!seconds) return;
    Histogram& h = latency_[family];
    ++h.count;
    h.sum += *seconds;
    // Only the first bucket that holds the value grows: 0.03 s goes to the 0.05 bucket. Above 10 s
    // none does, and the answer shows only in count and sum.
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (*seconds <= kBuckets[i]) {
            ++h.in[i];
            break;
        }
}

void Metrics::signInRefused(Refusal why) {
    std::lock_guard lock(mu_);
    ++refusals_[static_cast<size_t>(why)];
}

void Metrics::registered() {
    std::lock_guard lock(mu_);
    ++registrations_;
}

void Metrics::paymentCredited(int64_t amount) {
    std::lock_guard lock(mu_);
    ++paymentsCredited_;
    amountCredited_ += amount;
}

std::string Metrics::render(size_t openConnections) const {
    std::lock_guard lock(mu_);
    std::string out;
    header(out, "tavrin_portal_requests_total", "counter", "Requests answered, by route family and status.");
    for (const auto& [key, n] : requests_)
        out += "tavrin_portal_requests_total{family=\"" + key.first + "\",status=\"" + std::to_string(key.second) +
               "\"} " + std::to_string(n) + "\n";

    header(out, "tavrin_portal_request_duration_seconds", "histogram",
           "Time from a request's head to its answer's last byte, by route family.");
    for (const auto& [family, h] : latency_) {
        std::string label = "family=\"" + family + "\"";
        // Prometheus wants cumulative buckets: stored counts 2, 0, 1 are written as 2, 2, 3.
        uint64_t below = 0;
        for (size_t i = 0; i < kBuckets.size(); ++i) {
            below += h.in[i];
            out += "tavrin_portal_request_duration_seconds_bucket{" + label + ",le=\"" + number(kBuckets[i]) + "\"} " +
                   std::to_string(below) + "\n";
        }
        // Taken from count, not from the running sum, which lacks the answers slower than the last
        // bound.
        out += "tavrin_portal_request_duration_seconds_bucket{" + label + ",le=\"+Inf\"} " + std::to_string(h.count) + "\n";
        out += "tavrin_portal_request_duration_seconds_sum{" + label + "} " + number(h.sum) + "\n";
        out += "tavrin_portal_request_duration_seconds_count{" + label + "} " + std::to_string(h.count) + "\n";
    }

    header(out, "tavrin_portal_sign_in_refusals_total", "counter",
           "Player and console sign-ins refused, by reason.");
    // Indexed by the value of Refusal, so the order must follow the enum, and a new reason needs a
    // name here and a larger refusals_.
    static constexpr const char* kReasons[] = {"wrong_password", "throttled", "locked"};
    for (size_t i = 0; i < refusals_.size(); ++i)
        out += std::string("tavrin_portal_sign_in_refusals_total{reason=\"") + kReasons[i] + "\"} " +
               std::to_string(refusals_[i]) + "\n";

    header(out, "tavrin_portal_registrations_total", "counter", "Player accounts registered.");
    out += "tavrin_portal_registrations_total " + std::to_string(registrations_) + "\n";
    header(out, "tavrin_portal_payments_credited_total", "counter", "Bank payments credited to an account.");
    out += "tavrin_portal_payments_credited_total " + std::to_string(paymentsCredited_) + "\n";
    header(out, "tavrin_portal_payments_credited_amount_total", "counter", "Sum of the credited payments (VND).");
    out += "tavrin_portal_payments_credited_amount_total " + std::to_string(amountCredited_) + "\n";
    header(out, "tavrin_portal_open_connections", "gauge", "Client connections open now.");
    out += "tavrin_portal_open_connections " + std::to_string(openConnections) + "\n";
    return out;
}

}  // namespace portal
