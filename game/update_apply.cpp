#include "game/update_apply.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "core/file_error.h"
#include "core/path_text.h"
#include "core/text.h"
#include "game/config_values.h"
#include "game/delta/update_file_fetcher.h"
#include "game/download.h"
#include "game/file_ops.h"
#include "manifest/clean_path.h"
#include "manifest/update_paths.h"

namespace fs = std::filesystem;

namespace game {

namespace {

const core::Json* field(const core::Json& item, const char* key) {
    if (!item.is_object()) return nullptr;
    auto it = item.find(key);
    return it == item.end() ? nullptr : &*it;
}

bool isCancellation(const core::Error& err) { return err.text().find(core::kCanceledText) != std::string::npos; }

}  // namespace

namespace {

// One update run: what every file needs, and the step that brings one file
// in. The step is the same whether files go one at a time or several at once.
class UpdateRun {
public:
    UpdateRun(const GameEnv& env, const launcher::AppConfig& config, core::CancelToken operation, int64_t n)
        : env_(env),
          operation_(std::move(operation)),
          host_(core::trimRight(config.GameUpdateHost, '/')),
          root_(env.gameDir()),
          staging_(env.stagingDir()),
          fetcher_(env, host_, operation_, configFlagEnabled(config.GameUpdateFineEdges)),
          mirrors_(mirrorList(config.GameUpdateMirrors)),
          n_(n) {}

    // Brings one file in (its path already cleaned into `rel`), after
    // announcing it with `done` files finished. Answers the file's failure
    // text, nothing on success, or the run's cancellation as an error.
    core::Result<std::optional<std::string>> file(int64_t done, const std::string& rel,
                                                  const std::string& hash) {
        env_.emit({.phase = "download",
                   .percent = done * 100 / n_,
                   .message = "Đang tải " + rel,
                   .total = n_,
                   .done = done,
                   .file = rel});
        std::string url = host_ + "/" + escapeUpdateURLPath(rel) + "?v=" + std::to_string(unixMillis());
        std::string stagedName = core::replaceAll(core::replaceAll(rel, "/", "_"), "\\", "_") + ".part";
        fs::path staged = staging_ / core::pathFromUtf8(stagedName);
        if (auto err = operation_.err()) return *err;

        std::error_code ignored;
        std::string got;  // the staged file's hash, taken while it was written
        auto err = fetcher_.fetch(rel, hash, joinClean(root_, rel), url, staged, hash.empty() ? nullptr : &got);
        // The manifest came from the primary host: a mirror can only serve
        // bytes that pass the same hash check.
        for (size_t m = 0; err && m < mirrors_.size() && triesNextMirror(*err); ++m) {
            env_.emit({.phase = "download",
                       .percent = done * 100 / n_,
                       .message = "Đang tải " + rel + " từ " + mirrorLabel(m, mirrors_[m]),
                       .total = n_,
                       .done = done,
                       .file = rel});
            const std::string mirrored = mirrors_[m] + "/" + escapeUpdateURLPath(rel);
            err = downloadFile(env_, mirrored + "?v=" + std::to_string(unixMillis()), staged, operation_,
                               hash.empty() ? nullptr : &got, mirrored);
        }
        if (err) {
            // A stopped download ends the run; any other failure is this
            // file's alone.
            if (isCancellation(*err)) return *err;
            return std::optional<std::string>(err->text());
        }
        if (!hash.empty() && !core::iequals(got, hash)) {
            fs::remove(staged, ignored);
            return std::optional<std::string>("Hash mismatch");
        }
        fs::path target = joinClean(root_, rel);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            fs::remove(staged, ignored);
            return std::optional<std::string>(core::fileError("mkdir", target.parent_path(), ec).text());
        }
        if (auto moveErr = moveOrCopyFile(staged, target)) {
            fs::remove(staged, ignored);
            return std::optional<std::string>(moveErr->text());
        }
        return std::optional<std::string>();
    }

private:
    const GameEnv& env_;
    core::CancelToken operation_;
    std::string host_;
    fs::path root_;
    fs::path staging_;
    delta::UpdateFileFetcher fetcher_;
    std::vector<std::string> mirrors_;
    int64_t n_;
};

// How many update files download at once: the operator's figure from 1 to
// 8; anything else is 1, one after another.
size_t parallelFiles(const launcher::AppConfig& config) {
    const std::string text = core::trim(config.GameUpdateParallel);
    if (text.size() != 1 || text[0] < '1' || text[0] > '8') return 1;
    return static_cast<size_t>(text[0] - '0');
}

struct Failure {
    std::string relPath, error;
};

// Runs the files on `workers` threads, each taking the next index. Two
// items for the same path never run at once, and the later one starts after
// the earlier ended, so the later one's file stays (as one after another).
// "done" counts the files finished when a file starts. A cancellation stops
// every transfer (all are steps of the one operation) and is the answer.
core::Status runInParallel(UpdateRun& run, const std::vector<std::optional<std::string>>& paths,
                           const std::vector<std::string>& hashes, size_t workers,
                           std::vector<std::optional<Failure>>& failures) {
    std::mutex mu;
    std::condition_variable freed;
    std::set<std::string> inFlight;
    size_t next = 0;
    int64_t finished = 0;
    std::optional<core::Error> stop;
    auto worker = [&] {
        for (;;) {
            size_t i;
            int64_t done;
            {
                std::unique_lock lock(mu);
                if (stop || next >= paths.size()) return;
                i = next++;
                if (paths[i]) {
                    freed.wait(lock, [&] { return stop || !inFlight.count(*paths[i]); });
                    if (stop) return;
                    inFlight.insert(*paths[i]);
                }
                done = finished;
            }
            std::optional<core::Error> cancelled;
            if (paths[i]) {
                auto r = run.file(done, *paths[i], hashes[i]);
                if (!r) cancelled = r.error();
                else if (*r) failures[i] = Failure{*paths[i], **r};
            }
            std::lock_guard lock(mu);
            if (paths[i]) inFlight.erase(*paths[i]);
            ++finished;
            if (cancelled && !stop) stop = cancelled;
            freed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    return stop;
}

}  // namespace

core::Result<core::Json> applyUpdates(const GameEnv& env, const core::Json& items) {
    launcher::AppConfig config = env.syncConfig();
    if (core::isBlank(config.GameUpdateHost)) return core::Error("Chưa cấu hình update host");
    if (!items.is_null() && !items.is_array()) return core::Error("ApplyUpdates: danh sách cập nhật không hợp lệ");
    core::CancelToken operation = env.cancel->beginOperation();
    return applyUpdateItems(env, config, items, operation);
}

core::Result<core::Json> applyUpdateItems(const GameEnv& env, const launcher::AppConfig& config,
                                          const core::Json& items, const core::CancelToken& operation) {
    std::error_code ignored;
    fs::create_directories(env.stagingDir(), ignored);

    const int64_t n = items.is_array() ? static_cast<int64_t>(items.size()) : 0;
    UpdateRun run(env, config, operation, n);
    // Refused paths fail at once, without a request; the rest keep their
    // place so that failures stay in input order.
    std::vector<std::optional<std::string>> paths(static_cast<size_t>(n));
    std::vector<std::string> hashes(static_cast<size_t>(n));
    std::vector<std::optional<Failure>> failures(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const core::Json& item = items[static_cast<size_t>(i)];
        std::string rawPath = defaultText(field(item, "relPath"));
        auto rel = cleanUpdateRelPath(rawPath);
        if (!rel) {
            failures[size_t(i)] = Failure{rawPath, rel.error().text()};
            continue;
        }
        paths[size_t(i)] = *rel;
        hashes[size_t(i)] = core::toUpper(defaultText(field(item, "hash")));
    }

    const size_t workers = std::min<size_t>(parallelFiles(config), std::max<size_t>(1, size_t(n)));
    if (workers > 1) {
        if (auto err = runInParallel(run, paths, hashes, workers, failures)) return *err;
    } else {
        for (int64_t i = 0; i < n; ++i) {
            if (!paths[size_t(i)]) continue;
            auto r = run.file(i, *paths[size_t(i)], hashes[size_t(i)]);
            if (!r) return r.error();
            if (*r) failures[size_t(i)] = Failure{*paths[size_t(i)], **r};
        }
    }

    core::Json failed = core::Json::array();
    for (const auto& f : failures)
        if (f) failed.push_back(core::Json{{"relPath", f->relPath}, {"error", f->error}});
    env.emit({.phase = "done", .percent = 100, .message = "Cập nhật hoàn tất!"});
    return core::Json{{"ok", true}, {"updated", n - static_cast<int64_t>(failed.size())}, {"failed", std::move(failed)}};
}

core::Json cancelUpdate(launcher::CancelSlot& slot) {
    slot.cancelCurrent();
    return core::Json{{"ok", true}, {"message", "Đã gửi lệnh dừng cập nhật"}};
}

}  // namespace game
