#pragma once
// The application object: exactly one per process, shared by every bound
// operation, lifecycle hook and background task.
//
// Thread-safety: `mu_` guards the configuration record (copied in and out
// whole), the cancellation slot and the self-update lock. It is held only for
// those short reads and writes and while the slot's cancel function runs,
// never across file or network work.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/cancel.h"
#include "core/http_client.h"
#include "core/json.h"
#include "launcher/app_config.h"
#include "launcher/shell/shell.h"

namespace launcher {

class App {
public:
    explicit App(std::unique_ptr<core::HttpClient> client);
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    AppConfig currentConfig() const;
    void setConfig(const AppConfig& config);

    // The shell context, set once by the start-up hook before any background
    // task starts; null until then.
    void setContext(shell::Context* ctx) { ctx_.store(ctx); }
    shell::Context* context() const { return ctx_.load(); }

    // Cancels whatever runs now, then puts a fresh token's cancel function in
    // the slot. The fresh token is not handed out.
    void beginOperation();
    // The same, and returns the fresh token.
    core::CancelToken beginOperationContext();
    // A fresh token for one step (a download, an extraction): its cancel
    // function goes into the slot without calling the one there. The step
    // ends it by cancelling the token (StepToken does so on destruction).
    class StepToken {
    public:
        explicit StepToken(App& app);
        ~StepToken() { token_.cancel(); }
        StepToken(const StepToken&) = delete;
        StepToken& operator=(const StepToken&) = delete;
        const core::CancelToken& token() const { return token_; }

    private:
        core::CancelToken token_;
    };
    // Calls the slot's cancel function, if any, and leaves it there.
    void cancelCurrent();

    void setSelfUpdateLocked(bool locked);
    bool selfUpdateLocked() const;

    // The one outgoing HTTP client; no overall time limit of its own.
    core::HttpClient& http() { return *client_; }

    // Emits "game:progress" with `record` when the shell context exists.
    void emitProgress(const core::Json& record) const;

private:
    mutable std::mutex mu_;
    std::function<void()> cancel_;
    AppConfig config_;
    bool selfUpdateLocked_ = false;
    std::atomic<shell::Context*> ctx_{nullptr};
    std::unique_ptr<core::HttpClient> client_;
};

}  // namespace launcher
