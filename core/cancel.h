#pragma once
// Cancellation tokens, passed down to every blocking step.
//
// A token is cancelled explicitly (cancel()), by its parent, or by its
// deadline. Blocking code either polls cancelled() or registers a callback
// with onCancel() that interrupts the blocking call itself (wakes a poll,
// kills a child process). All members are thread-safe.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/error.h"

namespace core {

// Texts of a cancelled step's error, as every layer reports them.
inline constexpr const char* kCanceledText = "context canceled";
inline constexpr const char* kDeadlineText = "context deadline exceeded";

class CancelToken {
public:
    using Clock = std::chrono::steady_clock;

    // A fresh root token that is never cancelled unless cancel() is called.
    CancelToken();
    // A child: cancelled when the parent is, or when cancel() is called on it.
    static CancelToken childOf(const CancelToken& parent);
    // A child that also cancels itself `timeout` from now.
    static CancelToken withTimeout(const CancelToken& parent, Clock::duration timeout);
    // A token that is never cancelled (for callers that cannot be stopped).
    static CancelToken background();

    void cancel() const;
    bool cancelled() const;
    // "context canceled" or "context deadline exceeded"; std::nullopt while live.
    Status err() const;
    // The deadline, if this token or an ancestor has one.
    std::optional<Clock::time_point> deadline() const;

    // Runs `fn` once when the token is cancelled (at once if it already is).
    // The returned object unregisters on destruction; keep it alive for as
    // long as `fn` may run. `fn` may run on any thread and must not block.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept = default;
        Registration& operator=(Registration&&) noexcept;
        ~Registration();

    private:
        friend class CancelToken;
        std::shared_ptr<struct CancelState> state_;
        uint64_t id_ = 0;
    };
    [[nodiscard]] Registration onCancel(std::function<void()> fn) const;

    // A function that cancels this token; what the App's slot stores.
    std::function<void()> canceller() const;

private:
    explicit CancelToken(std::shared_ptr<struct CancelState> s) : state_(std::move(s)) {}
    std::shared_ptr<struct CancelState> state_;
};

}  // namespace core
