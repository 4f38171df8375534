#pragma once
// The backend's one outgoing HTTP client (TLS, redirects, cancellation).
//
// There is no overall time limit: every call takes a CancelToken, and time
// limits come from the caller's token deadline. Cancelling the token aborts
// the transfer at once (the blocking wait itself is woken), and the call then
// fails with the token's error text ("context canceled" / "context deadline
// exceeded") wrapped with the request context.
//
// Thread-safety: one HttpClient is shared by every task; calls may run
// concurrently.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/cancel.h"
#include "core/error.h"

namespace core {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    // Asks for a gzip-compressed answer, which the client decodes: the body
    // the caller sees is the resource itself. For bodies read whole (text
    // that compresses well); ignored on a request with a Range header.
    bool acceptGzip = false;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;  // of the final response after redirects
    std::string body;
    // Case-insensitive header lookup; empty when absent.
    std::string header(std::string_view name) const;
};

// Receives a streamed body. Returning false from a callback aborts the
// transfer; the call then fails with the sink's `abortError()`.
class HttpSink {
public:
    virtual ~HttpSink() = default;
    // Called once when the final response's headers are in, before any data.
    // `contentLength` is -1 when the server does not announce it.
    virtual bool onResponse(int status, const HttpHeaders& headers, int64_t contentLength) = 0;
    virtual bool onData(const char* data, size_t size) = 0;
    virtual Error abortError() const { return Error("transfer aborted"); }
};

struct HttpStreamResult {
    int status = 0;
    int64_t received = 0;  // body bytes handed to the sink
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Whole-body exchange. Any HTTP status is a success of the call.
    virtual Result<HttpResponse> send(const HttpRequest& request, const CancelToken& token) = 0;
    // Streams the body to `sink`. A connection that ends before the announced
    // length is an error.
    virtual Result<HttpStreamResult> stream(const HttpRequest& request, const CancelToken& token, HttpSink& sink) = 0;
    // Caps the body bytes per second that the running transfers receive
    // together (shared evenly among them); 0 or less lifts the cap. Running
    // transfers follow a change within a fraction of a second.
    virtual void setReceiveLimit(int64_t bytesPerSecond) { (void)bytesPerSecond; }
};

// The platform's client: libcurl on Linux, WinHTTP on Windows.
std::unique_ptr<HttpClient> makeHttpClient();

struct HttpClientOptions {
    // PEM certificates trusted as issuers besides the system's own (an
    // operator's private CA, a test's throw-away one); empty: none. Never a
    // way around verification: servers are still checked against a chain.
    std::filesystem::path extraCaFile;
};
// makeHttpClient() with `options`. Fails when the extra CA file cannot be
// read or holds no certificate, and on Windows for any extra CA file (the
// system's certificate store is where one goes there).
Result<std::unique_ptr<HttpClient>> makeHttpClient(const HttpClientOptions& options);

}  // namespace core
