#include "launcher/app.h"

namespace launcher {

App::App(std::unique_ptr<core::HttpClient> client) : client_(std::move(client)) {}

AppConfig App::currentConfig() const {
    std::lock_guard<std::mutex> lock(mu_);
    return config_;
}

void App::setConfig(const AppConfig& config) {
    std::lock_guard<std::mutex> lock(mu_);
    config_ = config;
}

void App::beginOperation() { (void)beginOperationContext(); }

core::CancelToken App::beginOperationContext() {
    core::CancelToken fresh;
    std::lock_guard<std::mutex> lock(mu_);
    if (cancel_) cancel_();
    cancel_ = fresh.canceller();
    return fresh;
}

App::StepToken::StepToken(App& app) {
    std::lock_guard<std::mutex> lock(app.mu_);
    app.cancel_ = token_.canceller();
}

void App::cancelCurrent() {
    std::lock_guard<std::mutex> lock(mu_);
    if (cancel_) cancel_();
}

void App::setSelfUpdateLocked(bool locked) {
    std::lock_guard<std::mutex> lock(mu_);
    selfUpdateLocked_ = locked;
}

bool App::selfUpdateLocked() const {
    std::lock_guard<std::mutex> lock(mu_);
    return selfUpdateLocked_;
}

void App::emitProgress(const core::Json& record) const {
    if (auto* ctx = ctx_.load()) ctx->emitEvent("game:progress", record);
}

}  // namespace launcher
