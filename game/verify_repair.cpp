#include "game/verify_repair.h"

#include <atomic>
#include <mutex>

#include "core/parallel_for.h"
#include "core/text.h"
#include "game/update_apply.h"
#include "game/update_check.h"
#include "manifest/clean_path.h"
#include "manifest/manifest_reader.h"
#include "manifest/sha256_file.h"
#include "manifest/update_paths.h"

namespace fs = std::filesystem;

namespace game {

namespace {

// Why the local copy of `item` needs downloading, or "" when it is intact.
const char* damage(const UpdateItem& item, const fs::path& local) {
    std::error_code ec;
    auto st = fs::status(local, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return "missing";
    if (!item.Hash.empty()) {
        auto hash = sha256File(local);
        return !hash || !core::iequals(*hash, item.Hash) ? "hash" : "";
    }
    if (item.Size > 0) {
        auto size = fs::file_size(local, ec);
        if (ec || static_cast<int64_t>(size) != item.Size) return "size";
    }
    return "";
}

}  // namespace

core::Result<core::Json> verifyRepair(const GameEnv& env) {
    launcher::AppConfig config = env.syncConfig();
    if (core::isBlank(config.GameUpdateHost)) return core::Error("Chưa cấu hình update host");
    core::CancelToken operation = env.cancel->beginOperation();
    const std::string host = core::trimRight(config.GameUpdateHost, '/');

    auto list = fetchUpdateList(*env.http, host, operation);
    if (auto err = operation.err()) return *err;
    if (!list) return core::Error("Không tải được list.pak: " + list.error().text());
    if (!env.updatePublicKey.empty())
        if (auto err = checkSignedManifest(env, *list)) return core::Error("Không tải được list.pak: " + err->text());

    const std::vector<UpdateItem> items = parseUpdateManifest(list->text);
    const fs::path root = env.gameDir();
    const int64_t total = static_cast<int64_t>(items.size());
    std::vector<const char*> reasons(items.size(), "");
    std::mutex mu;
    int64_t checked = 0;
    // Files are hashed on every core; the records count them as they end.
    core::parallelFor(items.size(), [&](size_t i) {
        if (operation.cancelled()) return false;
        reasons[i] = damage(items[i], joinClean(root, items[i].RelPath));
        std::lock_guard lock(mu);
        ++checked;
        env.emit({.phase = "check",
                  .percent = checked * 100 / total,
                  .message = "Đang kiểm tra file " + std::to_string(checked) + "/" + std::to_string(total),
                  .total = total,
                  .checked = checked});
        return true;
    });
    if (auto err = operation.err()) return *err;

    core::Json damaged = core::Json::array();
    core::Json toFetch = core::Json::array();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!*reasons[i]) continue;
        damaged.push_back(core::Json{{"relPath", items[i].RelPath}, {"reason", reasons[i]}});
        toFetch.push_back(core::Json{{"relPath", items[i].RelPath}, {"hash", items[i].Hash}, {"size", items[i].Size}});
    }
    core::Json answer{{"ok", true}, {"checked", total}, {"damaged", damaged}, {"repaired", 0},
                      {"failed", core::Json::array()}};
    if (damaged.empty()) {
        env.emit({.phase = "done", .percent = 100, .message = "Tất cả file đều nguyên vẹn"});
        return answer;
    }
    auto run = applyUpdateItems(env, config, toFetch, operation);
    if (!run) return run.error();
    answer["repaired"] = (*run)["updated"];
    answer["failed"] = (*run)["failed"];
    return answer;
}

}  // namespace game
