/*
 * Passes every call on to the wrapped client and adds to one atomic counter on the way. send()
 * adds the body's size once the response is back, while stream() puts its own sink in front of the
 * caller's and adds piece by piece. The wrapped client is held by reference, so it must outlive
 * this object.
 */
#pragma once
// An HttpClient that forwards to another and counts the response body bytes
// that arrive: what a transfer really moved, for tests and benchmarks.
#include <atomic>
#include <cstdint>

#include "core/http_client.h"

namespace testing_support {

class CountingHttpClient : public core::HttpClient {
public:
    explicit CountingHttpClient(core::HttpClient& inner) : inner_(inner) {}

    core::Result<core::HttpResponse> send(const core::HttpRequest& request, const core::CancelToken& token) override {
        auto r = inner_.send(request, token);
        // A failed send adds nothing, as there is no body to measure.
        if (r) received_ += int64_t(r->body.size());
        return r;
    }
    core::Result<core::HttpStreamResult> stream(const core::HttpRequest& request, const core::CancelToken& token,
                                                core::HttpSink& sink) override {
        // Lives on this stack frame, so it is valid only until the inner stream() returns.
        CountingSink counting(sink, received_);
        return inner_.stream(request, token, counting);
    }
    void setReceiveLimit(int64_t bytesPerSecond) override { inner_.setReceiveLimit(bytesPerSecond); }
    int64_t received() const { return received_; }
    void reset() { received_ = 0; }

private:
    class CountingSink : public core::HttpSink {
    public:
        CountingSink(core::HttpSink& inner, std::atomic<int64_t>& count) : inner_(inner), count_(count) {}
        bool onResponse(int status, const core::HttpHeaders& headers, int64_t length) override {
            return inner_.onResponse(status, headers, length);
        }
        bool onData(const char* data, size_t size) override {
            // Counted before forwarding, so the piece counts whatever the caller's sink answers.
            count_ += int64_t(size);
            return inner_.onData(data, size);
        }
        core::Error abortError() const override { return inner_.abortError(); }

    private:
        core::HttpSink& inner_;
        std::atomic<int64_t>& count_;
    };

    core::HttpClient& inner_;
    std::atomic<int64_t> received_{0};
};

}  // namespace testing_support
