#pragma once
// Shared pieces of the benchmark programs: timing, shell commands, the
// process's memory figures and benchmark data under the temporary folder.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "game/game_env.h"
#include "launcher/app.h"
#include "launcher/shell/event_hub.h"
#include "launcher/shell/shell.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace bench {

namespace fs = std::filesystem;

inline double seconds(const std::function<void()>& fn) {
    auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of `runs` timings: the least disturbed by other work on the machine.
inline double best(int runs, const std::function<void()>& fn) {
    double t = 1e300;
    for (int i = 0; i < runs; ++i) t = std::min(t, seconds(fn));
    return t;
}

// Runs `command` through /bin/sh; exits the program when it fails.
inline void sh(const std::string& command) {
    auto run = platform::runProcess("/bin/sh", {"-c", command}, core::CancelToken());
    if (run.error) {
        std::fprintf(stderr, "command failed: %s\n%s: %s\n", command.c_str(), run.error->text().c_str(),
                     run.output.c_str());
        std::exit(1);
    }
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
inline int64_t statusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoll(core::trim(line.substr(key.size() + 1)));
    return -1;
}

// Resets the peak resident size to the current one.
inline void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A folder under the temporary folder, removed with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name) {
        path_ = platform::tempDir() / ("tavrin-bench-" + name + "-" +
                                       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Fills `size` bytes of incompressible data (xorshift) into `file`.
inline void writeNoise(const fs::path& file, uint64_t size, uint64_t seed) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::vector<uint64_t> block(1 << 15);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    while (size > 0) {
        for (auto& w : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            w = x;
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(size, block.size() * sizeof(uint64_t)));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        size -= n;
    }
}

// A shell context that delivers events as the page transport does: each
// payload serialised into an event frame and queued on an event hub, from
// which a stream thread of its own reads (the socket write left out).
class SerialisingContext : public shell::Context {
public:
    SerialisingContext() : listener_(hub_.subscribe()), reader_([this] { read(); }) {}
    ~SerialisingContext() override {
        hub_.closeAll();
        reader_.join();
    }
    void setTitle(const std::string&) override {}
    void emitEvent(const std::string& name, const core::Json& payload) override {
        emitEventText(name, core::dumpJson(payload));
    }
    void emitEventText(const std::string& name, const std::string& payloadJson) override {
        if (auto frame = shell::formatEventFrameText(name, payloadJson)) {
            emitted_ += frame->size();
            hub_.emit(*frame);
        }
        // Parallel update runs emit from several threads at once.
        std::lock_guard<std::mutex> lock(timesMu_);
        ++events_;
        times_.push_back(std::chrono::steady_clock::now());
    }
    void runScript(const std::string&) override {}
    void quit() override {}
    uint64_t events() const {
        std::lock_guard<std::mutex> lock(timesMu_);
        return events_;
    }
    // Waits until the stream thread has read every frame emitted so far;
    // exits the program when the stream was dropped (frames lost).
    void waitDelivered() {
        std::unique_lock<std::mutex> lock(mu_);
        if (!cv_.wait_for(lock, std::chrono::seconds(60), [&] { return read_ == emitted_ || dropped_; }) || dropped_) {
            std::fprintf(stderr, "event stream dropped: %llu of %llu bytes read\n",
                         static_cast<unsigned long long>(read_), static_cast<unsigned long long>(emitted_));
            std::exit(1);
        }
    }
    // Shortest time between two records, the last record left out (it
    // reports completion whenever that comes). Call between runs.
    double shortestGapMs() const {
        std::lock_guard<std::mutex> lock(timesMu_);
        double gap = 1e300;
        for (size_t i = 1; i + 1 < times_.size(); ++i)
            gap = std::min(gap, std::chrono::duration<double, std::milli>(times_[i] - times_[i - 1]).count());
        return gap;
    }
    void clearTimes() {
        std::lock_guard<std::mutex> lock(timesMu_);
        times_.clear();
    }

private:
    void read() {
        while (auto frames = listener_->next(std::chrono::milliseconds(1000))) {
            std::lock_guard<std::mutex> lock(mu_);
            read_ += frames->size();
            cv_.notify_all();
        }
        std::lock_guard<std::mutex> lock(mu_);
        dropped_ = true;
        cv_.notify_all();
    }

    shell::EventHub hub_;
    std::shared_ptr<shell::EventHub::Listener> listener_;
    std::mutex mu_;
    std::condition_variable cv_;
    uint64_t read_ = 0;  // guarded by mu_
    bool dropped_ = false;
    std::atomic<uint64_t> emitted_{0};
    std::thread reader_;
    mutable std::mutex timesMu_;
    std::vector<std::chrono::steady_clock::time_point> times_;  // guarded by timesMu_
    uint64_t events_ = 0;                                        // guarded by timesMu_
};

// The game operations' environment over `app`, with the game folder read
// from `*root` on each use and the user data folder `dataDir`.
inline game::GameEnv gameEnv(launcher::App& app, const fs::path* root, const fs::path& dataDir) {
    game::GameEnv env;
    env.http = &app.http();
    env.cancel = &app.cancelSlot();
    env.progress = [&app](const launcher::Progress& p) { app.emitProgress(p); };
    env.currentConfig = [&app] { return app.currentConfig(); };
    env.syncConfig = [&app] { return app.currentConfig(); };
    env.gameDir = [root] { return *root; };
    env.userDataDir = [dataDir] { return dataDir; };
    env.sevenZip = [] { return fs::path(); };
    return env;
}

}  // namespace bench
