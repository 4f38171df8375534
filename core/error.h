#pragma once
// Errors travel as values. An Error is a message plus an optional cause; the
// full text of a wrapped error is "<context>: <cause text>", so callers that
// only show text still see the root cause, and code can still inspect it.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace core {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    // Wraps `cause` with extra context; text() becomes "context: cause".
    Error(std::string context, Error cause)
        : message_(std::move(context)), cause_(std::make_shared<Error>(std::move(cause))) {}

    // The whole chain as one text, like Go's "%w" formatting.
    std::string text() const {
        if (!cause_) return message_;
        if (message_.empty()) return cause_->text();
        return message_ + ": " + cause_->text();
    }
    const std::string& message() const { return message_; }
    const Error* cause() const { return cause_.get(); }
    // True when any error in the chain has exactly this message.
    bool has(const std::string& message) const {
        for (const Error* e = this; e; e = e->cause())
            if (e->message_ == message) return true;
        return false;
    }

private:
    std::string message_;
    std::shared_ptr<Error> cause_;
};

// Either a value or an Error. Minimal on purpose: the project targets C++20.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// For operations that return nothing but may fail.
using Status = std::optional<Error>;

}  // namespace core
