// WinHTTP implementation of HttpClient.
//
// One session in asynchronous mode serves every call, so WinHTTP keeps
// connections open between requests and reuses them; the session handle may
// be used from any thread. A call drives its request one step at a time
// (send, receive the head, read a piece of the body): it starts the step and
// waits until WinHTTP's callback reports the step done or the token is
// cancelled. Cancelling wakes the wait at once; the call then closes the
// request handle, which aborts the step still under way, and returns without
// waiting for it. What that step may still write to (the read buffer, the
// request body) belongs to the handle until WinHTTP reports it closed.
#include <windows.h>
// windows.h first: winhttp.h relies on its types.
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/http_client.h"
#include "core/http_wire.h"
#include "core/text.h"
#include "platform/windows/wide_text.h"

namespace core {

namespace {

using platform::win::narrow;
using platform::win::widen;

// Big enough that a fast download does not turn into many small reads.
constexpr DWORD kReadBufferSize = 256 * 1024;
// How long one wait may last before the call looks at the token again;
// cancellation itself wakes the wait at once.
constexpr auto kPoll = std::chrono::milliseconds(250);
constexpr DWORD kMaxRedirects = 10;
// No limit on a silent peer (the caller's token decides), but a connection
// attempt gives up as libcurl's does by default.
constexpr int kConnectTimeoutMillis = 300'000;
constexpr DWORD kResponseHeadWaitMillis = 24 * 3600 * 1000;

// Texts for the WinHTTP errors a transfer meets, for systems whose
// winhttp.dll carries no message table.
const char* knownErrorText(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT: return "The operation timed out";
        case ERROR_WINHTTP_INVALID_URL: return "The URL is invalid";
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "The URL scheme is not supported";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "The server name could not be resolved";
        case ERROR_WINHTTP_OPERATION_CANCELLED: return "The operation was cancelled";
        case ERROR_WINHTTP_CANNOT_CONNECT: return "A connection with the server could not be established";
        case ERROR_WINHTTP_CONNECTION_ERROR: return "The connection with the server was reset or ended abnormally";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "The server returned an invalid response";
        case ERROR_WINHTTP_REDIRECT_FAILED: return "The redirect failed";
        case ERROR_WINHTTP_SECURE_FAILURE: return "The server's certificate or the secure connection failed";
        case ERROR_WINHTTP_SECURE_INVALID_CA: return "The server's certificate is not from a trusted authority";
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return "The server's certificate names another host";
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return "The server's certificate has expired or is not yet valid";
        default: return nullptr;
    }
}

// "<message> (WinHTTP error N)": the system's text from winhttp.dll's
// message table when it has one, else a known text.
Error winHttpError(DWORD code) {
    std::string text;
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                 FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                             nullptr);
    if (n > 0 && buffer) text = trim(narrow(std::wstring_view(buffer, n)));
    if (buffer) LocalFree(buffer);
    while (!text.empty() && text.back() == '.') text.pop_back();
    if (text.empty())
        if (const char* known = knownErrorText(code)) text = known;
    if (text.empty()) text = "request failed";
    return Error(text + " (WinHTTP error " + std::to_string(code) + ")");
}

Error lastWinHttpError() { return winHttpError(GetLastError()); }

struct HandleCloser {
    void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// What one call shares with WinHTTP's callbacks. The call holds one
// reference; the request handle holds another (its context value) and drops
// it when WinHTTP reports the handle closed, which is its last callback.
struct Exchange {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;    // the step under way has completed
    DWORD completion = 0;  // its callback status
    DWORD bytes = 0;       // bytes available or read, for a completed query or read
    DWORD error = 0;       // the error, for a failed step
    bool woken = false;    // the token was cancelled

    std::string body;  // the request body, read by WinHTTP while sending
    std::vector<char> buffer = std::vector<char>(kReadBufferSize);

    void complete(DWORD status, DWORD count, DWORD failure) {
        {
            std::lock_guard lock(mu);
            completion = status;
            bytes = count;
            error = failure;
            done = true;
        }
        cv.notify_all();
    }
    void wake() {
        {
            std::lock_guard lock(mu);
            woken = true;
        }
        cv.notify_all();
    }
};
using ExchangeRef = std::shared_ptr<Exchange>;

void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    if (!context) return;  // the connection handles carry no exchange
    auto* ref = reinterpret_cast<ExchangeRef*>(context);
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            delete ref;
            return;
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            (*ref)->complete(status, 0, 0);
            return;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            (*ref)->complete(status, info ? *static_cast<DWORD*>(info) : 0, 0);
            return;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            (*ref)->complete(status, length, 0);
            return;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            auto* result = static_cast<WINHTTP_ASYNC_RESULT*>(info);
            (*ref)->complete(status, 0, result ? result->dwError : ERROR_WINHTTP_INTERNAL_ERROR);
            return;
        }
        default:
            return;
    }
}

// The parts of a URL WinHTTP needs to open a request.
struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring object;  // path and query
    bool secure = false;
};

Result<Target> crackUrl(const std::string& url) {
    std::wstring wide = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
        if (GetLastError() == ERROR_WINHTTP_UNRECOGNIZED_SCHEME) {
            std::string scheme = url.substr(0, url.find(':'));
            return Error("Protocol \"" + scheme + "\" not supported");
        }
        return lastWinHttpError();
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return Error("Protocol \"" + narrow(std::wstring_view(parts.lpszScheme, parts.dwSchemeLength)) +
                     "\" not supported");
    Target t;
    t.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    t.port = parts.nPort;
    t.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    t.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    std::wstring extra(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
    if (size_t hash = extra.find(L'#'); hash != std::wstring::npos) extra.resize(hash);  // never sent
    t.object += extra;
    if (t.object.empty()) t.object = L"/";
    if (t.host.empty()) return Error("URL has no host");
    return t;
}

// The final response's head, read once WinHTTP has it.
struct Head {
    int status = 0;
    HttpHeaders headers;
};

Result<Head> readHead(HINTERNET request) {
    Head head;
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return lastWinHttpError();
    head.status = static_cast<int>(status);

    size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return lastWinHttpError();
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return lastWinHttpError();
    raw.resize(size / sizeof(wchar_t));
    std::string text = narrow(raw);
    bool statusLine = true;
    for (const auto& line : split(text, '\n')) {
        if (statusLine) {
            statusLine = false;  // "HTTP/1.1 200 OK"
            continue;
        }
        appendHeaderLine(head.headers, trimRight(line, '\r'));
    }
    return head;
}

// How one step of a call ended.
enum class StepEnd { Completed, Failed, Cancelled };

class WinHttpClient : public HttpClient {
public:
    WinHttpClient() {
        // The system's proxy settings where the system offers them to
        // WinHTTP (Windows 8.1 on), else WinHTTP's own configuration.
        HINTERNET s = WinHttpOpen(L"Tavrin", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
        if (!s)
            s = WinHttpOpen(L"Tavrin", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
        if (!s) {
            sessionError_ = Error("WinHTTP session", lastWinHttpError());
            return;
        }
        session_.reset(s);
        WinHttpSetTimeouts(s, 0, kConnectTimeoutMillis, 0, 0);  // 0: no limit
        const DWORD notifications = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
        if (WinHttpSetStatusCallback(s, &onStatus, notifications, 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
            sessionError_ = Error("WinHTTP status callback", lastWinHttpError());
            session_.reset();
        }
    }

    Result<HttpResponse> send(const HttpRequest& request, const CancelToken& token) override {
        return sendBuffered(*this, request, token);
    }

    Result<HttpStreamResult> stream(const HttpRequest& request, const CancelToken& token, HttpSink& sink) override {
        const std::string context = request.method + " " + request.url;
        if (auto e = token.err()) return Error(context, *e);
        if (auto e = checkRequestHeaders(request.headers)) return Error(context, *e);
        if (!session_) return Error(context, sessionError_);
        auto r = run(request, token, sink);
        if (!r) return Error(context, r.error());
        return r;
    }

    void setReceiveLimit(int64_t bytesPerSecond) override { limit_ = std::max<int64_t>(0, bytesPerSecond); }

private:
    // Counts the transfers that share the cap.
    struct ActiveTransfer {
        explicit ActiveTransfer(WinHttpClient& c) : client(c) { ++client.active_; }
        ~ActiveTransfer() { --client.active_; }
        WinHttpClient& client;
    };

    // This transfer's part of the cap: 0 when there is none.
    int64_t limitShare() const {
        const int64_t limit = limit_;
        if (limit <= 0) return 0;
        return std::max<int64_t>(1, limit / std::max(1, active_.load()));
    }

    Result<HttpStreamResult> run(const HttpRequest& request, const CancelToken& token, HttpSink& sink) {
        auto target = crackUrl(request.url);
        if (!target) return target.error();
        Handle connection(WinHttpConnect(session_.get(), target->host.c_str(), target->port, 0));
        if (!connection) return lastWinHttpError();

        const std::string method = toUpper(request.method.empty() ? "GET" : request.method);
        const bool headRequest = method == "HEAD";
        Handle handle(WinHttpOpenRequest(connection.get(), widen(method).c_str(), target->object.c_str(), nullptr,
                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         target->secure ? WINHTTP_FLAG_SECURE : 0));
        if (!handle) return lastWinHttpError();
        HINTERNET req = handle.get();

        auto exchange = std::make_shared<Exchange>();
        exchange->body = request.body;
        auto* handleRef = new ExchangeRef(exchange);
        auto contextValue = reinterpret_cast<DWORD_PTR>(handleRef);
        if (!WinHttpSetOption(req, WINHTTP_OPTION_CONTEXT_VALUE, &contextValue, sizeof contextValue)) {
            delete handleRef;  // the handle never held it
            return lastWinHttpError();
        }
        if (auto e = configure(req)) return *e;
        // WinHTTP asks for gzip and decodes it; a system without the option
        // sends the plain request and gets the plain answer.
        DWORD gzip = WINHTTP_DECOMPRESSION_FLAG_GZIP;
        const bool decoding =
            asksForGzip(request) && WinHttpSetOption(req, WINHTTP_OPTION_DECOMPRESSION, &gzip, sizeof gzip);

        // The token's callback only wakes the wait; the waiting call closes
        // the handle (at scope end), which aborts the step under way.
        auto registration = token.onCancel([exchange] { exchange->wake(); });

        std::optional<Error> failure;
        auto step = [&](auto&& start) -> StepEnd {
            {
                std::lock_guard lock(exchange->mu);
                exchange->done = false;
            }
            if (token.cancelled()) return StepEnd::Cancelled;
            if (!start()) {
                failure = lastWinHttpError();
                return StepEnd::Failed;
            }
            std::unique_lock lock(exchange->mu);
            for (;;) {
                exchange->cv.wait_for(lock, kPoll, [&] { return exchange->done || exchange->woken; });
                if (token.cancelled()) return StepEnd::Cancelled;
                if (exchange->done) break;
            }
            if (exchange->completion == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
                failure = winHttpError(exchange->error);
                return StepEnd::Failed;
            }
            return StepEnd::Completed;
        };
        auto cancelled = [&]() -> Error {
            auto e = token.err();
            return e ? *e : Error(kCanceledText);
        };

        const DWORD bodySize = static_cast<DWORD>(exchange->body.size());
        void* bodyData = bodySize ? exchange->body.data() : WINHTTP_NO_REQUEST_DATA;
        const std::wstring headers = requestHeaders(request.headers);
        StepEnd end = step([&] {
            return WinHttpSendRequest(req, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                      static_cast<DWORD>(headers.size()), bodyData, bodySize, bodySize,
                                      contextValue);
        });
        if (end == StepEnd::Completed) end = step([&] { return WinHttpReceiveResponse(req, nullptr); });
        if (end == StepEnd::Cancelled) return cancelled();
        if (end == StepEnd::Failed) return *failure;

        auto head = readHead(req);
        if (!head) return head.error();
        const bool bodyless = responseHasNoBody(headRequest, head->status);
        // A decoded answer may have lost its Content-Encoding header but kept
        // the encoded length: with decoding on, the length is the body's end.
        const int64_t contentLength = bodyless ? 0 : decoding ? -1 : announcedLength(head->headers);
        if (!sink.onResponse(head->status, head->headers, contentLength)) return sink.abortError();

        // Each piece: wait until some data is in, then read what is there.
        // A read asked for more than is in waits to fill its whole buffer,
        // which would hold back the first bytes of a slow body.
        int64_t received = 0;
        // WinHTTP has no rate limit of its own: under a cap, each piece waits
        // until the bytes since the cap (or its last change) are due.
        ActiveTransfer active(*this);
        int64_t paceRate = 0, paced = 0;
        auto paceStart = std::chrono::steady_clock::now();
        while (!bodyless) {
            end = step([&] { return WinHttpQueryDataAvailable(req, nullptr); });
            DWORD n = exchange->bytes;
            if (end == StepEnd::Completed && n > 0) {
                n = std::min<DWORD>(n, static_cast<DWORD>(exchange->buffer.size()));
                end = step([&] { return WinHttpReadData(req, exchange->buffer.data(), n, nullptr); });
                n = exchange->bytes;
            }
            if (end == StepEnd::Cancelled) return cancelled();
            if (end == StepEnd::Failed) {
                // A connection cut inside an announced body reads as such.
                if (contentLength >= 0 && received < contentLength) return shortBodyError(received, contentLength);
                return *failure;
            }
            if (n == 0) break;
            if (!sink.onData(exchange->buffer.data(), n)) return sink.abortError();
            received += n;
            const int64_t share = limitShare();
            if (share != paceRate) {
                paceRate = share;
                paced = 0;
                paceStart = std::chrono::steady_clock::now();
            }
            if (share > 0) {
                paced += n;
                const auto due = paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(double(paced) / double(share)));
                std::unique_lock lock(exchange->mu);
                exchange->cv.wait_until(lock, due, [&] { return exchange->woken; });
                if (token.cancelled()) return cancelled();
            }
        }
        if (!bodyless && contentLength >= 0 && received != contentLength)
            return shortBodyError(received, contentLength);
        return HttpStreamResult{head->status, received};
    }

    static Status configure(HINTERNET req) {
        // Like the libcurl client: follow up to 10 redirects between http and
        // https either way, keep no cookies, decode only what was asked for.
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
        DWORD redirects = kMaxRedirects;
        DWORD noCookies = WINHTTP_DISABLE_COOKIES;
        if (!WinHttpSetOption(req, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy) ||
            !WinHttpSetOption(req, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects) ||
            !WinHttpSetOption(req, WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies))
            return lastWinHttpError();
        // WinHTTP gives up on a response head after 90 s by default; here
        // the token decides. A system without the option keeps its default,
        // which only shortens a wait the token would otherwise end.
        DWORD headWait = kResponseHeadWaitMillis;
        (void)WinHttpSetOption(req, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headWait, sizeof headWait);
        return std::nullopt;
    }

    // "Name: value\r\n" lines; checked beforehand to hold no line breaks.
    static std::wstring requestHeaders(const HttpHeaders& headers) {
        std::string lines;
        for (const auto& [name, value] : headers) lines += name + ": " + value + "\r\n";
        return widen(lines);
    }

    Handle session_;
    Error sessionError_;
    std::atomic<int64_t> limit_{0};
    std::atomic<int> active_{0};
};

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient() { return std::make_unique<WinHttpClient>(); }

Result<std::unique_ptr<HttpClient>> makeHttpClient(const HttpClientOptions& options) {
    if (!options.extraCaFile.empty())
        return Error("extra CA file " + options.extraCaFile.string(),
                     Error("not supported here: add the CA to the Windows certificate store"));
    return makeHttpClient();
}

}  // namespace core
