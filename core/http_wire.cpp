#include "core/http_wire.h"

#include <charconv>
#include <string>

#include "core/text.h"

namespace core {

Status checkRequestHeaders(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers)
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            return Error("invalid request header " + name);
    return std::nullopt;
}

void appendHeaderLine(HttpHeaders& headers, std::string_view line) {
    if (line.empty()) return;
    if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) {
        std::string& value = headers.back().second;  // folded continuation line
        value += ' ';
        value += trim(line);
        return;
    }
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
}

bool responseHasNoBody(bool headRequest, int status) {
    return headRequest || status == 204 || status == 304 || (status >= 100 && status < 200);
}

int64_t announcedLength(const HttpHeaders& headers) {
    std::string text;
    for (const auto& [name, value] : headers) {
        if (iequals(name, "Transfer-Encoding")) return -1;
        if (iequals(name, "Content-Length")) text = trim(value);  // the last one counts
    }
    int64_t n = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty() && n >= 0) return n;
    return -1;
}

bool asksForGzip(const HttpRequest& request) {
    if (!request.acceptGzip) return false;
    for (const auto& [name, value] : request.headers)
        if (iequals(name, "Range")) return false;
    return true;
}

int64_t decodedLength(const HttpHeaders& headers, int64_t announced) {
    for (const auto& [name, value] : headers)
        if (iequals(name, "Content-Encoding") && !iequals(trim(value), "identity")) return -1;
    return announced;
}

namespace {

class BufferSink : public HttpSink {
public:
    bool onResponse(int status, const HttpHeaders& headers, int64_t contentLength) override {
        response.status = status;
        response.headers = headers;
        if (contentLength > 0 && contentLength < (int64_t{64} << 20)) response.body.reserve(static_cast<size_t>(contentLength));
        return true;
    }
    bool onData(const char* data, size_t size) override {
        response.body.append(data, size);
        return true;
    }
    HttpResponse response;
};

}  // namespace

Result<HttpResponse> sendBuffered(HttpClient& client, const HttpRequest& request, const CancelToken& token) {
    BufferSink sink;
    auto r = client.stream(request, token, sink);
    if (!r) return r.error();
    return std::move(sink.response);
}

Error shortBodyError(int64_t received, int64_t announced) {
    return Error("connection closed after " + std::to_string(received) + " of " + std::to_string(announced) +
                 " bytes");
}

}  // namespace core
