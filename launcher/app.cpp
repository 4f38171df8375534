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

core::CancelToken App::beginOperationContext() { return slot_.beginOperation(); }

void App::cancelCurrent() { slot_.cancelCurrent(); }

void App::endFirstResolution() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        firstResolutionEnded_ = true;
    }
    firstResolution_.notify_all();
}

bool App::waitForFirstResolution(std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mu_);
    return firstResolution_.wait_for(lock, limit, [this] { return firstResolutionEnded_; });
}

void App::setSelfUpdateLocked(bool locked) {
    std::lock_guard<std::mutex> lock(mu_);
    selfUpdateLocked_ = locked;
}

bool App::selfUpdateLocked() const {
    std::lock_guard<std::mutex> lock(mu_);
    return selfUpdateLocked_;
}

void App::emitProgress(const Progress& record) const {
    if (auto* ctx = ctx_.load()) ctx->emitEventText("game:progress", toJsonText(record));
}

}  // namespace launcher
