#pragma once
// A GameEnv over an HTTP client, a cancellation slot, a configuration record
// and a progress recorder of its own, and over temporary folders:
// "<root>/game" is the game folder, "<root>/data" the user data folder.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/http_client.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "game/game_env.h"
#include "launcher/app_config.h"
#include "launcher/cancel_slot.h"
#include "launcher/progress.h"
#include "platform/process.h"

namespace game::testing {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Keeps every "game:progress" record as the pages receive it (the record's
// JSON text, parsed), from any thread.
class RecordingContext {
public:
    virtual ~RecordingContext() = default;
    virtual void emitEvent(const std::string& name, const core::Json& payload) {
        if (name != "game:progress") return;
        std::lock_guard<std::mutex> lock(mu_);
        records_.push_back(payload);
    }

    std::vector<core::Json> records() const {
        std::lock_guard<std::mutex> lock(mu_);
        return records_;
    }
    std::vector<core::Json> phase(const std::string& name) const {
        std::vector<core::Json> out;
        for (const auto& r : records())
            if (r.value("phase", "") == name) out.push_back(r);
        return out;
    }

private:
    mutable std::mutex mu_;
    std::vector<core::Json> records_;
};

// What the running launcher hands a GameEnv: the one client, the slot, the
// configuration record, and progress records sent to a recorder.
class RigLauncher {
public:
    core::HttpClient& http() { return *client_; }
    launcher::CancelSlot& cancelSlot() { return slot_; }
    void beginOperation() { (void)slot_.beginOperation(); }
    core::CancelToken beginOperationContext() { return slot_.beginOperation(); }
    void cancelCurrent() { slot_.cancelCurrent(); }

    launcher::AppConfig currentConfig() const {
        std::lock_guard<std::mutex> lock(mu_);
        return config_;
    }
    void setConfig(const launcher::AppConfig& config) {
        std::lock_guard<std::mutex> lock(mu_);
        config_ = config;
    }

    void setContext(RecordingContext* ctx) {
        std::lock_guard<std::mutex> lock(mu_);
        ctx_ = ctx;
    }
    void emitProgress(const launcher::Progress& p) const {
        RecordingContext* ctx;
        {
            std::lock_guard<std::mutex> lock(mu_);
            ctx = ctx_;
        }
        if (!ctx) return;
        if (auto payload = core::parseJson(launcher::toJsonText(p))) ctx->emitEvent("game:progress", *payload);
    }

private:
    std::unique_ptr<core::HttpClient> client_ = core::makeHttpClient();
    launcher::CancelSlot slot_;
    mutable std::mutex mu_;
    launcher::AppConfig config_;
    RecordingContext* ctx_ = nullptr;
};

struct GameRig {
    TempDir root{"tavrin-game-test-"};
    RigLauncher app;
    RecordingContext ctx;
    GameEnv env;

    GameRig() {
        std::filesystem::create_directories(gameDir());
        app.setContext(&ctx);
        env.http = &app.http();
        env.cancel = &app.cancelSlot();
        env.progress = [this](const launcher::Progress& p) { app.emitProgress(p); };
        env.currentConfig = [this] { return app.currentConfig(); };
        env.syncConfig = [this] { return app.currentConfig(); };
        env.gameDir = [this] { return gameDir(); };
        env.userDataDir = [this] { return root / "data"; };
        env.sevenZip = [] {
            auto found = platform::findProgram("7zz");
            return found ? *found : std::filesystem::path();
        };
    }
    std::filesystem::path gameDir() const { return root / "game"; }
    std::filesystem::path stagingDir() const { return root / "data" / "temp"; }

    template <class F>
    void configure(F change) {
        launcher::AppConfig c = app.currentConfig();
        change(c);
        app.setConfig(c);
    }
};

}  // namespace game::testing
