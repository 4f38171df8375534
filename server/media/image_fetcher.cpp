/*
 * Downloads a size-limited body over http or https, following redirects by hand. fetchImageBytes
 * sets one deadline for the whole chain, and for each hop parses the link and passes it to
 * fetchOnce, which resolves the host, picks a permitted address and makes a single request. The
 * client's own redirect following is off, so a new location goes through the same scheme and
 * address checks as the first link.
 */
#include "server/media/image_fetcher.h"

#include <httplib.h>

#include <charconv>
#include <chrono>

#include "core/text.h"
#include "core/url.h"
#include "server/media/address_filter.h"

namespace media {

namespace {

// The answer of one hop. A redirect or an error status is still a value here, and fetchImageBytes
// judges it; `body` is filled only for 2xx.
struct Attempt {
    int status = 0;
    std::string location;
    std::string body;
};

core::Result<Attempt> fetchOnce(const core::Url& u, const FetchLimits& limits,
                                 std::chrono::steady_clock::time_point deadline) {
    std::string host = u.host;
    // The resolver takes an IPv6 literal without its URL brackets: "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    std::vector<std::string> addrs;
    httplib::hosted_at(host, addrs);
    if (addrs.empty()) return core::Error("Không phân giải được địa chỉ ảnh");
    std::string chosen;
    // The first permitted address wins, so a host with both private and public addresses is
    // fetched through a public one.
    for (const auto& a : addrs)
        if (limits.allowPrivate || isPublicAddress(a)) {
            chosen = a;
            break;
        }
    if (chosen.empty()) return core::Error("Địa chỉ ảnh trỏ tới mạng nội bộ, không được phép tải");

    std::string origin = u.scheme + "://" + u.host + (u.port.empty() ? "" : ":" + u.port);
    httplib::Client cli(origin);
    if (!cli.is_valid()) return core::Error("Link ảnh không hợp lệ");
    // Without this the client would resolve the name again when connecting and could reach an
    // address that was not checked.
    cli.set_hostname_addr_map({{host, chosen}});
    cli.set_connection_timeout(limits.timeoutSeconds, 0);
    cli.set_read_timeout(limits.timeoutSeconds, 0);
    cli.set_write_timeout(limits.timeoutSeconds, 0);
    cli.set_follow_location(false);
    cli.set_keep_alive(false);

    Attempt out;
    bool tooBig = false, tooSlow = false;
    std::string target = (u.path.empty() ? "/" : u.path) + (u.hasQuery ? "?" + u.query : "");
    auto res = cli.Get(
        target.c_str(), httplib::Headers{{"User-Agent", "tavrin-portal image fetch"}, {"Accept", "image/*"}},
        [&](const httplib::Response& r) {
            // Runs before any body data, so the body callback can rely on the status. Returning
            // false cancels the request. A missing or unreadable Content-Length is let through,
            // since the body is counted as it arrives.
            out.status = r.status;
            out.location = r.get_header_value("Location");
            auto len = r.get_header_value("Content-Length");
            unsigned long long declared = 0;
            auto [end, ec] = std::from_chars(len.data(), len.data() + len.size(), declared);
            if (!len.empty() && ec == std::errc() && declared > limits.maxBytes) tooBig = true;
            return !tooBig;
        },
        [&](const char* data, size_t n) {
            if (std::chrono::steady_clock::now() > deadline) tooSlow = true;
            // Tested before the append, so the kept body can reach maxBytes but not pass it.
            if (out.body.size() + n > limits.maxBytes) tooBig = true;
            if (tooBig || tooSlow) return false;
            if (out.status >= 200 && out.status < 300) out.body.append(data, n);
            return true;
        });
    // A callback that returned false also leaves `res` as an error, so the flags are tested first
    // to report the real reason.
    if (tooBig) return core::Error("Ảnh vượt quá dung lượng cho phép");
    if (tooSlow) return core::Error("Tải ảnh quá thời gian cho phép");
    if (!res) return core::Error("Không tải được ảnh từ link (" + httplib::to_string(res.error()) + ")");
    return out;
}

}  // namespace

core::Result<std::string> fetchImageBytes(const std::string& url, const FetchLimits& limits) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.timeoutSeconds);
    std::string current = core::trim(url);
    // Hop 0 is the link itself and hops 1 to 3 are redirects; a fourth redirect leaves the loop
    // and gives the error at the end.
    for (int hop = 0; hop <= 3; ++hop) {
        auto u = core::parseUrl(current);
        if (!u || (u->scheme != "http" && u->scheme != "https") || u->host.empty() || !u->userinfo.empty())
            return core::Error("Chỉ hỗ trợ link ảnh http hoặc https");
        auto a = fetchOnce(*u, limits, deadline);
        if (!a) return a.error();
        // A 3xx answer without a Location is not followed and falls to the status error below.
        if (a->status >= 300 && a->status < 400 && !a->location.empty()) {
            std::string loc = a->location;
            // "//host/a" takes the current scheme, and "/a" takes the current scheme and
            // authority; other text goes to the parser as it stands.
            if (core::startsWith(loc, "//")) loc = u->scheme + ":" + loc;
            else if (core::startsWith(loc, "/")) loc = u->scheme + "://" + u->authority() + loc;
            current = loc;
            continue;
        }
        if (a->status < 200 || a->status >= 300)
            return core::Error("Máy chủ ảnh trả về lỗi HTTP " + std::to_string(a->status));
        return std::move(a->body);
    }
    return core::Error("Link ảnh chuyển hướng quá nhiều lần");
}

}  // namespace media
