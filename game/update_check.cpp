#include "game/update_check.h"

#include <chrono>

#include "core/parallel_for.h"
#include "core/path_text.h"
#include "core/text.h"
#include "manifest/accepted_version.h"
#include "manifest/clean_path.h"
#include "manifest/manifest_reader.h"
#include "manifest/sha256_file.h"
#include "manifest/update_signature.h"
#include "platform/folder_stat.h"

namespace fs = std::filesystem;

namespace game {

core::Result<UpdateList> fetchUpdateList(core::HttpClient& http, const std::string& host,
                                         const core::CancelToken& token) {
    for (const char* suffix : {"/list.pak", "/data/list.pak"}) {
        core::HttpRequest request;
        request.method = "GET";
        request.url = host + suffix;
        auto response = http.send(request, token);
        if (!response) {
            if (token.cancelled()) return response.error();
            continue;
        }
        if (response->status < 400 && !core::isBlank(response->body))
            return UpdateList{std::move(response->body), request.url};
    }
    return core::Error("không tải được list.pak");
}

core::Status checkSignedManifest(const GameEnv& env, const UpdateList& list) {
    core::HttpRequest request;
    request.method = "GET";
    request.url = list.listUrl + ".sig";
    auto response = env.http->send(request, core::CancelToken::background());
    std::string signature = response && response->status < 400 ? response->body : std::string();

    const fs::path versionFile = env.userDataDir() / "list.pak.version";
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    auto version = checkManifestSignature({env.updatePublicKey, now, readAcceptedVersion(versionFile)}, signature,
                                          list.text);
    if (!version) return version.error();
    if (*version > readAcceptedVersion(versionFile)) {
        if (auto err = recordAcceptedVersion(versionFile, *version))
            return core::Error("không ghi được phiên bản list.pak đã nhận", *err);
    }
    return std::nullopt;
}

namespace {

// The hash-checked entries that carry a hash, hashed up front on all cores
// (the check then reads their results in manifest order). Only these files
// are read; memory follows the hash-check list, not the manifest.
class PrehashedFiles {
public:
    PrehashedFiles(std::string_view manifest, const std::set<std::string>& hashChecked, const fs::path& root) {
        if (hashChecked.empty()) return;
        UpdateManifestCursor cursor(manifest);
        int64_t ordinal = 0;
        for (UpdateItem item; cursor.next(item); ++ordinal)
            if (!item.Hash.empty() && hashChecked.count(item.RelPath))
                files_.push_back(File{ordinal, joinClean(root, item.RelPath), {}});
        core::parallelFor(files_.size(), [&](size_t i) {
            auto hash = sha256File(files_[i].path);
            if (hash) files_[i].hash = std::move(*hash);  // empty when the file could not be read
            return true;
        });
    }

    // The hash of the entry at `ordinal` ("" when unreadable); ordinals are
    // asked for in ascending order.
    const std::string& hashOf(int64_t ordinal) {
        while (next_ < files_.size() && files_[next_].ordinal < ordinal) ++next_;
        static const std::string none;
        return next_ < files_.size() && files_[next_].ordinal == ordinal ? files_[next_].hash : none;
    }

private:
    struct File {
        int64_t ordinal;
        fs::path path;
        std::string hash;
    };
    std::vector<File> files_;
    size_t next_ = 0;
};

// joinClean(root, rel) for the cursor's paths, which come cleaned (plain
// names that never climb): joined to the cleaned root they need no cleaning.
std::string localPathOf(const std::string& cleanRoot, const std::string& rel) {
    if (cleanRoot == ".") return rel;
    std::string path;
    path.reserve(cleanRoot.size() + 1 + rel.size());
    path += cleanRoot;
    if (cleanRoot != "/") path += '/';
    path += rel;
    return path;
}

// Why `item` needs downloading, or "" when the local file is current.
// `hash` is the local file's, computed beforehand for hash-checked entries.
// Entries outside the hash-check set only need to exist as a file: they are
// queried through `folders`, which keeps each folder open between entries.
const char* staleReason(const UpdateItem& item, const std::string& cleanRoot, bool hashChecked,
                        const std::string& hash, platform::FolderStat& folders) {
    const std::string localPath = localPathOf(cleanRoot, item.RelPath);
    if (!hashChecked) return folders.kindOf(localPath) == platform::PathKind::other ? "" : "missing";
    const fs::path local(localPath);
    std::error_code ec;
    auto st = fs::status(local, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return "missing";
    if (!item.Hash.empty()) return hash.empty() || !core::iequals(hash, item.Hash) ? "hash" : "";
    if (item.Size > 0) {
        auto size = fs::file_size(local, ec);
        if (ec || static_cast<int64_t>(size) != item.Size) return "size";
    }
    return "";
}

int64_t countItems(std::string_view manifest) {
    int64_t n = 0;
    UpdateManifestCursor cursor(manifest);
    while (cursor.skip()) ++n;
    return n;
}

}  // namespace

core::Json checkUpdates(const GameEnv& env) {
    launcher::AppConfig config = env.syncConfig();
    if (core::isBlank(config.GameUpdateHost))
        return core::Json{{"updates", core::Json::array()}, {"message", "Chưa cấu hình update host"}, {"host", ""}};
    std::string host = core::trimRight(config.GameUpdateHost, '/');

    auto list = fetchUpdateList(*env.http, host);
    if (!list) {
        return core::Json{{"updates", core::Json::array()},
                          {"message", "Không tải được list.pak: " + list.error().text()},
                          {"host", host}};
    }
    if (!env.updatePublicKey.empty()) {
        if (auto err = checkSignedManifest(env, *list))
            return core::Json{{"updates", core::Json::array()},
                              {"message", "Không tải được list.pak: " + err->text()},
                              {"host", host}};
    }
    // The manifest is read line by line twice (once to count, once to
    // check) rather than held a second time as parsed entries.
    std::set<std::string> hashChecked = parseUpdateHashFiles(config.GameUpdateHashFiles);
    fs::path root = env.gameDir();
    const int64_t total = countItems(list->text);
    PrehashedFiles prehashed(list->text, hashChecked, root);

    core::Json updates = core::Json::array();
    int64_t checked = 0;
    const std::string cleanRoot = cleanPath(root.string());
    platform::FolderStat folders;
    UpdateManifestCursor cursor(list->text);
    for (UpdateItem item; cursor.next(item);) {
        bool inSet = !hashChecked.empty() && hashChecked.count(item.RelPath) > 0;
        const std::string& hash = inSet && !item.Hash.empty() ? prehashed.hashOf(checked) : std::string();
        const char* reason = staleReason(item, cleanRoot, inSet, hash, folders);
        if (*reason)
            updates.push_back(
                core::Json{{"relPath", item.RelPath}, {"hash", item.Hash}, {"size", item.Size}, {"reason", reason}});
        ++checked;
        env.emit({.phase = "check", .percent = checked * 100 / total, .total = total, .checked = checked});
    }
    bool upToDate = updates.empty();
    return core::Json{{"updates", std::move(updates)},
                      {"host", host},
                      {"listUrl", list->listUrl},
                      {"localRoot", core::pathToUtf8(root)},
                      {"total", total},
                      {"checked", checked},
                      {"upToDate", upToDate}};
}

}  // namespace game
