// libcurl implementation of HttpClient.
//
// Each call runs one easy handle on a multi handle of its own, so the wait for
// network activity (curl_multi_poll) can be woken from another thread with
// curl_multi_wakeup: that is how a cancelled token, or one whose deadline has
// passed, stops a transfer that is blocked on a silent peer. The pair of
// handles goes back to a small pool when the call ends and serves a later
// call, reset to default options: a run of many small downloads does not
// build and tear down handles (and the multi's wake-up sockets) per file.
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/http_client.h"
#include "core/http_wire.h"
#include "core/text.h"

namespace core {

namespace {

// Big enough that a fast download does not turn into many small writes.
constexpr long kReceiveBufferSize = 512 * 1024;
// How long one wait for network activity may last before the loop looks at
// the token again; cancellation itself wakes the wait at once.
constexpr int kPollMillis = 250;
constexpr long kMaxRedirects = 10;

// curl_global_init is not thread-safe; a function-local static runs it once.
CURLcode globalInit() {
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    return rc;
}

// Wakes a multi handle's wait from any thread, and stops doing so once the
// transfer is over (a cancel callback may still run after it unregistered).
class Waker {
public:
    explicit Waker(CURLM* multi) : multi_(multi) {}
    void wake() {
        std::lock_guard<std::mutex> lock(mu_);
        if (multi_) curl_multi_wakeup(multi_);
    }
    void disarm() {
        std::lock_guard<std::mutex> lock(mu_);
        multi_ = nullptr;
    }

private:
    std::mutex mu_;
    CURLM* multi_;
};

// What the callbacks of one transfer share with the call that runs it.
struct Transfer {
    HttpSink& sink;
    bool headRequest = false;
    bool decoding = false;  // libcurl decodes a gzip answer (the headers stay as sent)
    int status = 0;
    HttpHeaders headers;  // of the response whose headers are being read
    bool reported = false;
    bool bodyless = false;
    int64_t contentLength = -1;
    int64_t received = 0;
    bool sinkAborted = false;

    explicit Transfer(HttpSink& s) : sink(s) {}

    bool hasHeader(std::string_view name) const {
        for (const auto& h : headers)
            if (iequals(h.first, name)) return true;
        return false;
    }

    // Called once the final response's header block is complete.
    bool report() {
        reported = true;
        bodyless = responseHasNoBody(headRequest, status);
        contentLength = bodyless ? 0 : announcedLength(headers);
        if (decoding) contentLength = decodedLength(headers, contentLength);
        if (!sink.onResponse(status, headers, contentLength)) {
            sinkAborted = true;
            return false;
        }
        return true;
    }
};

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->reported) return n;  // trailers of a chunked body
    std::string_view line(data, n);

    if (startsWith(line, "HTTP/")) {
        // A new response begins: an interim one, a redirect, or the final one.
        t->headers.clear();
        t->status = 0;
        size_t sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::string_view code = line.substr(sp + 1, 3);
            (void)std::from_chars(code.data(), code.data() + code.size(), t->status);
        }
        return n;
    }
    if (line == "\r\n" || line == "\n") {
        bool interim = t->status >= 100 && t->status < 200;
        // libcurl follows every 3xx answer that names a Location.
        bool redirect = t->status >= 300 && t->status < 400 && t->hasHeader("Location");
        if (interim || redirect) return n;
        return t->report() ? n : 0;
    }
    appendHeaderLine(t->headers, line);
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->reported && !t->report()) return 0;
    if (n == 0) return 0;
    if (!t->sink.onData(data, n)) {
        t->sinkAborted = true;
        return 0;
    }
    t->received += static_cast<int64_t>(n);
    return n;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

class CurlHttpClient : public HttpClient {
public:
    // `caBundle`: PEM certificates verified against instead of libcurl's
    // default file; empty: the default.
    explicit CurlHttpClient(std::string caBundle = {}) : caBundle_(std::move(caBundle)) {
        if (globalInit() != CURLE_OK) return;
        share_ = curl_share_init();
        if (!share_) return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlHttpClient::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlHttpClient::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        // Connections stay open between requests: a run of many small
        // downloads from one host reuses them instead of reconnecting.
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    ~CurlHttpClient() override {
        idle_.clear();  // the handles use the share
        if (share_) curl_share_cleanup(share_);
    }

    Result<HttpResponse> send(const HttpRequest& request, const CancelToken& token) override {
        return sendBuffered(*this, request, token);
    }

    Result<HttpStreamResult> stream(const HttpRequest& request, const CancelToken& token, HttpSink& sink) override {
        const std::string context = request.method + " " + request.url;
        if (auto e = token.err()) return Error(context, *e);
        if (globalInit() != CURLE_OK) return Error(context, Error("libcurl initialisation failed"));

        // Declared before the handles that point at them, so they outlive
        // them: the lease resets the handles before these go.
        Transfer transfer(sink);
        std::array<char, CURL_ERROR_SIZE> errorText{};
        std::unique_ptr<curl_slist, ListDeleter> headerList;
        Lease lease(*this);
        CURL* const easy = lease.handles.easy.get();
        CURLM* const multi = lease.handles.multi.get();
        if (!easy || !multi) return Error(context, Error("libcurl handle allocation failed"));
        if (auto e = configure(easy, request, transfer, errorText.data(), headerList)) return Error(context, *e);

        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            return Error(context, Error("libcurl could not start the transfer"));

        auto waker = std::make_shared<Waker>(multi);
        std::optional<Error> failure;
        bool finished = false;
        {
            auto registration = token.onCancel([waker] { waker->wake(); });
            ActiveTransfer active(*this);
            curl_off_t applied = 0;
            for (;;) {
                if (token.cancelled()) break;
                // The cap is read again on every turn, so a change reaches a
                // running transfer (and its share follows the number running).
                if (curl_off_t share = limitShare(); share != applied) {
                    curl_easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE, share);
                    applied = share;
                }
                int running = 0;
                CURLMcode mc = curl_multi_perform(multi, &running);
                if (mc != CURLM_OK) {
                    failure = Error(curl_multi_strerror(mc));
                    break;
                }
                if (running == 0) {
                    finished = true;
                    break;
                }
                mc = curl_multi_poll(multi, nullptr, 0, kPollMillis, nullptr);
                if (mc != CURLM_OK) {
                    failure = Error(curl_multi_strerror(mc));
                    break;
                }
            }
        }
        waker->disarm();

        CURLcode result = CURLE_OK;
        if (finished) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
        }
        curl_multi_remove_handle(multi, easy);

        if (!finished && !failure) {
            auto e = token.err();
            return Error(context, e ? *e : Error(kCanceledText));
        }
        if (failure) return Error(context, *failure);
        if (transfer.sinkAborted) return Error(context, sink.abortError());
        if (result != CURLE_OK) {
            std::string text = errorText[0] ? std::string(errorText.data()) : curl_easy_strerror(result);
            return Error(context, Error(trim(text)));
        }
        if (!transfer.reported && !transfer.report()) return Error(context, sink.abortError());
        if (!transfer.bodyless && transfer.contentLength >= 0 && transfer.received != transfer.contentLength)
            return Error(context, shortBodyError(transfer.received, transfer.contentLength));
        return HttpStreamResult{transfer.status, transfer.received};
    }

    void setReceiveLimit(int64_t bytesPerSecond) override { limit_ = std::max<int64_t>(0, bytesPerSecond); }

private:
    // Counts the transfers that share the cap.
    struct ActiveTransfer {
        explicit ActiveTransfer(CurlHttpClient& c) : client(c) { ++client.active_; }
        ~ActiveTransfer() { --client.active_; }
        CurlHttpClient& client;
    };

    // This transfer's part of the cap: 0 when there is none.
    curl_off_t limitShare() const {
        const int64_t limit = limit_;
        if (limit <= 0) return 0;
        return static_cast<curl_off_t>(std::max<int64_t>(1, limit / std::max(1, active_.load())));
    }

    struct Handles {
        std::unique_ptr<CURL, EasyDeleter> easy;
        std::unique_ptr<CURLM, MultiDeleter> multi;
    };

    // A pair of handles for one call, from the pool or new; back to the pool,
    // reset, when the call ends.
    struct Lease {
        explicit Lease(CurlHttpClient& c) : client(c), handles(c.takeHandles()) {}
        ~Lease() { client.returnHandles(std::move(handles)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        CurlHttpClient& client;
        Handles handles;
    };

    Handles takeHandles() {
        {
            std::lock_guard<std::mutex> lock(idleMu_);
            if (!idle_.empty()) {
                Handles h = std::move(idle_.back());
                idle_.pop_back();
                return h;
            }
        }
        return Handles{std::unique_ptr<CURL, EasyDeleter>(curl_easy_init()),
                       std::unique_ptr<CURLM, MultiDeleter>(curl_multi_init())};
    }

    void returnHandles(Handles h) {
        if (!h.easy || !h.multi) return;
        // Options point into the finished call (error buffer, header list,
        // callbacks' data); reset drops them and keeps the connection cache.
        curl_easy_reset(h.easy.get());
        std::lock_guard<std::mutex> lock(idleMu_);
        if (idle_.size() < kIdleHandles) idle_.push_back(std::move(h));
    }

    Status configure(CURL* h, const HttpRequest& request, Transfer& transfer, char* errorText,
                     std::unique_ptr<curl_slist, ListDeleter>& headerList) {
        curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Tavrin");
        curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeaderLine);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        if (share_) curl_easy_setopt(h, CURLOPT_SHARE, share_);
        if (asksForGzip(request)) {
            curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
            transfer.decoding = true;
        }
        if (!caBundle_.empty()) {
            curl_blob bundle{const_cast<char*>(caBundle_.data()), caBundle_.size(), CURL_BLOB_NOCOPY};
            curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &bundle);
        }

        const std::string method = toUpper(request.method.empty() ? "GET" : request.method);
        if (method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
            transfer.headRequest = true;
        } else if (method == "POST") {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        } else {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (!request.body.empty()) {
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
            }
        }

        // The list belongs to `headerList` from its first line on, so that
        // every early return below frees it.
        headerList.reset();
        auto append = [&](const std::string& line) -> bool {
            curl_slist* next = curl_slist_append(headerList.get(), line.c_str());
            if (!next) return false;
            (void)headerList.release();  // `next` heads the same list
            headerList.reset(next);
            return true;
        };
        if (auto err = checkRequestHeaders(request.headers)) return err;
        bool ok = append("Expect:");  // no 100-continue round trip before a body
        for (const auto& [name, value] : request.headers) {
            // libcurl's form for sending a header with an empty value.
            ok = ok && append(value.empty() ? name + ";" : name + ": " + value);
        }
        if (!ok) return Error("out of memory building request headers");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
        return std::nullopt;
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<CurlHttpClient*>(user)->locks_[index(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<CurlHttpClient*>(user)->locks_[index(data)].unlock();
    }
    static size_t index(curl_lock_data data) {
        auto i = static_cast<size_t>(data);
        return i < kLockCount ? i : 0;
    }

    // Idle handle pairs kept: enough for the calls that run at once.
    static constexpr size_t kIdleHandles = 8;
    static constexpr size_t kLockCount = CURL_LOCK_DATA_LAST;
    std::array<std::mutex, kLockCount> locks_;
    CURLSH* share_ = nullptr;
    const std::string caBundle_;
    std::mutex idleMu_;
    std::vector<Handles> idle_;  // guarded by idleMu_
    std::atomic<int64_t> limit_{0};
    std::atomic<int> active_{0};
};

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient() { return std::make_unique<CurlHttpClient>(); }

Result<std::unique_ptr<HttpClient>> makeHttpClient(const HttpClientOptions& options) {
    if (options.extraCaFile.empty()) return makeHttpClient();
    const std::string context = "extra CA file " + options.extraCaFile.string();
    auto extra = readWhole(options.extraCaFile);
    if (!extra) return Error(context, Error("cannot be read"));
    if (extra->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
        return Error(context, Error("holds no PEM certificate"));
    if (globalInit() != CURLE_OK) return Error("libcurl initialisation failed");
    // A CA given to libcurl replaces its default bundle: the bundle it would
    // have used comes first, the extra certificates after it.
    std::string bundle;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && info->cainfo) {
        auto system = readWhole(info->cainfo);
        if (!system) return Error("system CA bundle " + std::string(info->cainfo), Error("cannot be read"));
        bundle = std::move(*system);
        if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
    }
    bundle += *extra;
    return std::unique_ptr<HttpClient>(std::make_unique<CurlHttpClient>(std::move(bundle)));
}

}  // namespace core
