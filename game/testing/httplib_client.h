#pragma once
// A core::HttpClient over cpp-httplib's client, for tests that run before the
// launcher's own client is linked in. Plain HTTP only; cancellation shuts the
// socket down, which wakes a blocked read at once.
#include <httplib.h>

#include <memory>
#include <string>

#include "core/http_client.h"
#include "core/text.h"
#include "core/url.h"

namespace game::testing {

class HttplibClient : public core::HttpClient {
public:
    core::Result<core::HttpResponse> send(const core::HttpRequest& request, const core::CancelToken& token) override {
        struct Collect : core::HttpSink {
            core::HttpResponse response;
            bool onResponse(int status, const core::HttpHeaders& headers, int64_t) override {
                response.status = status;
                response.headers = headers;
                return true;
            }
            bool onData(const char* data, size_t size) override {
                response.body.append(data, size);
                return true;
            }
        } sink;
        auto r = stream(request, token, sink);
        if (!r) return r.error();
        return std::move(sink.response);
    }

    core::Result<core::HttpStreamResult> stream(const core::HttpRequest& request, const core::CancelToken& token,
                                                core::HttpSink& sink) override {
        std::string context = request.method + " " + request.url;
        auto url = core::parseUrl(request.url);
        if (!url || url->scheme != "http") return core::Error(context, core::Error("unsupported URL"));
        httplib::Client cli(url->scheme + "://" + url->authority());
        cli.set_follow_location(true);
        cli.set_url_encode(false);  // the URL goes out exactly as given
        cli.set_read_timeout(60, 0);
        httplib::Headers headers;
        for (const auto& [k, v] : request.headers) headers.emplace(k, v);
        std::string target = url->path.empty() ? "/" : url->path;
        if (url->hasQuery) target += "?" + url->query;

        core::HttpStreamResult result;
        bool sinkStopped = false;
        auto stop = token.onCancel([&cli] { cli.stop(); });
        auto res = cli.Get(
            target, headers,
            [&](const httplib::Response& r) {
                result.status = r.status;
                core::HttpHeaders hs;
                for (const auto& [k, v] : r.headers) hs.emplace_back(k, v);
                int64_t length = r.has_header("Content-Length") ? std::stoll(r.get_header_value("Content-Length")) : -1;
                if (!sink.onResponse(r.status, hs, length)) return !(sinkStopped = true);
                return true;
            },
            [&](const char* data, size_t size) {
                result.received += static_cast<int64_t>(size);
                if (!sink.onData(data, size)) return !(sinkStopped = true);
                return true;
            });
        stop = core::CancelToken::Registration();
        if (auto err = token.err()) return core::Error(context, *err);
        if (sinkStopped) return sink.abortError();
        if (!res) return core::Error(context, core::Error(httplib::to_string(res.error())));
        return result;
    }
};

}  // namespace game::testing
