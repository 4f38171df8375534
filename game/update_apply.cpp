#include "game/update_apply.h"

#include "core/file_error.h"
#include "core/path_text.h"
#include "core/text.h"
#include "game/config_values.h"
#include "game/delta/update_file_fetcher.h"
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

core::Result<core::Json> applyUpdates(const GameEnv& env, const core::Json& items) {
    launcher::AppConfig config = env.syncConfig();
    if (core::isBlank(config.GameUpdateHost)) return core::Error("Chưa cấu hình update host");
    if (!items.is_null() && !items.is_array()) return core::Error("ApplyUpdates: danh sách cập nhật không hợp lệ");

    core::CancelToken operation = env.cancel->beginOperation();

    std::string host = core::trimRight(config.GameUpdateHost, '/');
    fs::path root = env.gameDir();
    fs::path staging = env.stagingDir();
    std::error_code ignored;
    fs::create_directories(staging, ignored);

    delta::UpdateFileFetcher fetcher(env, host, operation);
    core::Json failed = core::Json::array();
    auto addFailure = [&failed](const std::string& relPath, const std::string& error) {
        failed.push_back(core::Json{{"relPath", relPath}, {"error", error}});
    };
    const int64_t n = items.is_array() ? static_cast<int64_t>(items.size()) : 0;
    for (int64_t i = 0; i < n; ++i) {
        const core::Json& item = items[static_cast<size_t>(i)];
        std::string rawPath = defaultText(field(item, "relPath"));
        auto rel = cleanUpdateRelPath(rawPath);
        if (!rel) {
            addFailure(rawPath, rel.error().text());
            continue;
        }
        std::string hash = core::toUpper(defaultText(field(item, "hash")));
        env.emit({.phase = "download",
                  .percent = i * 100 / n,
                  .message = "Đang tải " + *rel,
                  .total = n,
                  .done = i,
                  .file = *rel});
        std::string url = host + "/" + escapeUpdateURLPath(*rel) + "?v=" + std::to_string(unixMillis());
        std::string stagedName = core::replaceAll(core::replaceAll(*rel, "/", "_"), "\\", "_") + ".part";
        fs::path staged = staging / core::pathFromUtf8(stagedName);
        if (auto err = operation.err()) return *err;

        std::string got;  // the staged file's hash, taken while it was written
        auto err = fetcher.fetch(*rel, hash, joinClean(root, *rel), url, staged, hash.empty() ? nullptr : &got);
        if (err) {
            // A stopped download ends the run; any other failure is this
            // file's alone.
            if (isCancellation(*err)) return *err;
            addFailure(*rel, err->text());
            continue;
        }
        if (!hash.empty()) {
            if (!core::iequals(got, hash)) {
                addFailure(*rel, "Hash mismatch");
                fs::remove(staged, ignored);
                continue;
            }
        }
        fs::path target = joinClean(root, *rel);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            addFailure(*rel, core::fileError("mkdir", target.parent_path(), ec).text());
            fs::remove(staged, ignored);
            continue;
        }
        if (auto moveErr = moveOrCopyFile(staged, target)) {
            addFailure(*rel, moveErr->text());
            fs::remove(staged, ignored);
            continue;
        }
    }
    env.emit({.phase = "done", .percent = 100, .message = "Cập nhật hoàn tất!"});
    return core::Json{{"ok", true}, {"updated", n - static_cast<int64_t>(failed.size())}, {"failed", std::move(failed)}};
}

core::Json cancelUpdate(launcher::CancelSlot& slot) {
    slot.cancelCurrent();
    return core::Json{{"ok", true}, {"message", "Đã gửi lệnh dừng cập nhật"}};
}

}  // namespace game
